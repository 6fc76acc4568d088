// Helpers of the user-layer tests: a window class that records its messages, pumping until something
// arrives, and sending real input with xdotool.
#pragma once
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace usertest {

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Being inline with a local static, this gives one log to all the source files that include the
// header. A new message can move the vector's storage, so a pointer returned by Find holds only
// until the next message or clear.
inline std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

// Records before the default handling runs, so messages sent from inside DefWindowProcA land after
// the one that caused them.
inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Seen{window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

inline const char* RecordingClass() {
    static bool registered = [] {
        WNDCLASSA wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = RecordingProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "UserTestRecorder";
        return RegisterClassA(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return "UserTestRecorder";
}

// Dispatches messages until `done` holds or `seconds` pass.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Checked only once the queue is empty, so one pass may dispatch many messages first.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Catches a condition met during the last sleep, and gives an answer when `seconds` is 0 and
    // the loop never runs.
    return done();
}

inline void PumpFor(double seconds) {
    PumpUntil([] { return false; }, seconds);
}

// Returns the earliest match in arrival order; a null window matches messages of any window.
inline const Seen* Find(UINT message, HWND window = nullptr) {
    for (const Seen& s : Log()) {
        if (s.message == message && (!window || s.window == window)) return &s;
    }
    return nullptr;
}

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

}  // namespace usertest
