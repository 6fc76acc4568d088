// The run loop's ways out: the quit flag, the exit action, and no window at all.
#include <gtest/gtest.h>

#include "ShellProbe.h"
#include "base/AppTimer.h"
#include "kernel/KernelTestHooks.h"
#include "sound/SoundSystem.h"

namespace {

// Sets the quit flag, or holds the exit action, once a few frames were drawn.
class StoppingProbe : public ShellProbe {
public:
    HRESULT RunScreenFrame() override {
        ShellProbe::RunScreenFrame();
        if (framesOfUnit.size() == 3) {
            soundDuringRun = theSoundSystem != nullptr;
            if (holdExit) {
                exitHeld = true;
            } else {
                quitRequested = 1;
            }
        }
        return S_OK;
    }
    bool holdExit = false;
    bool soundDuringRun = false;
};

class RunLoop : public testing::Test {
protected:
    void TearDown() override {
        if (host) DestroyWindow(host);
        DrainThreadQueue();
    }
    // Opens the shell's windows and Direct3D as Start does, for `mode`.
    void Open(StoppingProbe& shell, int mode) {
        shell.mode = mode;
        shell.EnumerateMonitors();
        if (mode == ModePreview) {
            // The preview lives inside a window of its host.
            WNDCLASSA hostClass = {};
            hostClass.lpfnWndProc = DefWindowProcA;
            hostClass.hInstance = GetModuleHandleA(nullptr);
            hostClass.lpszClassName = "ShellTestHost";
            RegisterClassA(&hostClass);
            host = CreateWindowExA(0, "ShellTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(host, nullptr);
            shell.parentWindow = host;
        }
        ASSERT_EQ(shell.OpenWindows(), S_OK);
        shell.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(shell.direct3d, nullptr);
        ASSERT_EQ(shell.SurveyAdapters(), S_OK);
    }
    HWND host = nullptr;
};

TEST_F(RunLoop, PreviewEndedByTheQuitFlagStillReleasesItsScreensAndTheSound) {
    StoppingProbe shell;
    Open(shell, ModePreview);
    EXPECT_EQ(shell.RunLoop(), S_OK);
    EXPECT_TRUE(shell.soundDuringRun);
    EXPECT_EQ(theSoundSystem, nullptr);
    EXPECT_EQ(shell.screenCount, 0u);
    EXPECT_EQ(shell.created, 1);
    EXPECT_EQ(shell.destroyed, 1);
    EXPECT_EQ(shell.lost, 1);
    EXPECT_EQ(shell.direct3d, nullptr);
}

TEST_F(RunLoop, ExitActionStopsTheTestWindow) {
    StoppingProbe shell;
    shell.holdExit = true;
    Open(shell, ModeTest);
    EXPECT_EQ(shell.RunLoop(), S_OK);
    EXPECT_EQ(shell.quits, 1);
    EXPECT_EQ(shell.quitRequested, 1);
    EXPECT_EQ(theSoundSystem, nullptr);
    EXPECT_EQ(shell.screenCount, 0u);
    DestroyWindow(shell.mainWindow);
}

TEST_F(RunLoop, WithoutAnyWindowItDoesNotLoop) {
    {
        // "/p" without a parent: nothing to show and nobody to tell.
        StoppingProbe shell;
        shell.mode = ModePreview;
        shell.RecordError(E_FAIL);
        EXPECT_EQ(shell.RunLoop(), S_OK);
        EXPECT_EQ(theSoundSystem, nullptr);
    }
    {
        // Full screen without a monitor to cover: the failure goes to the message box.
        StoppingProbe shell;
        shell.mode = ModeFullScreen;
        shell.RecordError((HRESULT)0x82000003L);
        EXPECT_EQ(shell.RunLoop(), (HRESULT)0x82000003L);
    }
}

// Keeps the app and frame times of the first frames, then quits.
class TimeRecordingProbe : public StoppingProbe {
public:
    HRESULT RunScreenFrame() override {
        if (times.size() < kFrames) times.push_back({appTime, frameTime});
        if (times.size() == kFrames) quitRequested = 1;
        return S_OK;
    }
    static constexpr size_t kFrames = 8;
    std::vector<std::pair<float, float>> times;
};

TEST_F(RunLoop, UnderTheTestClockARunGivesTheSameTimesWhateverTheLoad) {
    std::vector<std::pair<float, float>> runs[2];
    for (auto& run : runs) {
        plat::test::SetFixedClockStep("20");
        AppTimerUseClock(nullptr);
        TimeRecordingProbe shell;
        Open(shell, ModeTest);
        EXPECT_EQ(shell.RunLoop(), S_OK);
        DestroyWindow(shell.mainWindow);
        DrainThreadQueue();
        run = shell.times;
        // A busy machine between the runs changes nothing.
        Sleep(50);
    }
    plat::test::SetFixedClockStep(nullptr);
    AppTimerUseClock(nullptr);
    ASSERT_EQ(runs[0].size(), TimeRecordingProbe::kFrames);
    EXPECT_EQ(runs[0], runs[1]);
    for (size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_NEAR(runs[0][i].first, 0.02f * static_cast<float>(i), 1e-5f) << "app time of frame " << i;
        EXPECT_NEAR(runs[0][i].second, i == 0 ? 0.0f : 0.02f, 1e-5f) << "frame time of frame " << i;
    }
}

}  // namespace
