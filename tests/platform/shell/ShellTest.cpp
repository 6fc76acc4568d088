// The shell layer: the "open" verb over a stand-in xdg-open that records its arguments, the process handle
// it hands back, and the desktop folder from the XDG user directories.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/PrivateHome.h"

namespace {

namespace fs = std::filesystem;

// SHELLEXECUTEINFOA as the SDK lays it out on x64.
static_assert(sizeof(SHELLEXECUTEINFOA) == 112);
// Each offset follows from the fields before it. The two 4-byte fields cbSize and fMask and five
// 8-byte pointers fill 48 bytes, so nShow sits at 48. Four bytes of padding after it put hInstApp
// on the next multiple of 8, at 56.
static_assert(offsetof(SHELLEXECUTEINFOA, nShow) == 48 && offsetof(SHELLEXECUTEINFOA, hInstApp) == 56);
static_assert(offsetof(SHELLEXECUTEINFOA, dwHotKey) == 88 && offsetof(SHELLEXECUTEINFOA, hProcess) == 104);
static_assert(SEE_MASK_NOCLOSEPROCESS == 0x40 && SEE_MASK_NO_CONSOLE == 0x8000 && CSIDL_DESKTOPDIRECTORY == 0x10);

// Each test gets its own home directory, and the opener script with its record lies under it. PATH
// is process-wide, so it is saved before a test changes it and put back afterwards.
class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.Made());
        folder = home.home.string();
        // The value is copied because a later setenv may invalidate the pointer that getenv
        // returned. An unset PATH is kept as an empty string.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }
    // A stand-in xdg-open first on PATH: it writes one line per argument, then sleeps `seconds`.
    void InstallOpener(double seconds = 0) {
        fs::create_directories(folder + "/bin");
        std::ofstream script(folder + "/bin/xdg-open");
        // The arguments go to args.tmp, and the mv then makes the finished file appear as args in
        // one step, so a reader polling for args cannot see half a record. The sleep comes after
        // the mv: the record is readable while the process still runs. "$@" keeps every argument
        // whole, so an address split in two would give two lines.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << folder << "/args.tmp\"\nmv \""
               << folder << "/args.tmp\" \"" << folder << "/args\"\nsleep " << seconds << "\n";
        // Closing flushes the text and gives up the write handle; Linux will not execute a file
        // that is still open for writing.
        script.close();
        fs::permissions(folder + "/bin/xdg-open", fs::perms::owner_all);
        setenv("PATH", (folder + "/bin:" + oldPath).c_str(), 1);
    }
    std::vector<std::string> RecordedArguments() {
        // Waits at most 200 times 25 ms, which is 5 seconds. If the file never appears, the stream
        // below fails to open and the result is an empty list, so the caller's comparison fails
        // instead of hanging.
        for (int i = 0; i < 200 && !fs::exists(folder + "/args"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::ifstream in(folder + "/args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The struct starts zeroed, so a null hProcess after a call was not left over from here. Only
    // the pointer `file` is stored: the caller's string must outlive the request.
    static SHELLEXECUTEINFOA Open(const char* file, ULONG mask = SEE_MASK_NOCLOSEPROCESS) {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = mask;
        info.lpVerb = "open";
        info.lpFile = file;
        info.nShow = SW_SHOW;
        return info;
    }
    std::string Desktop() {
        char path[MAX_PATH] = {};
        // EXPECT is used because ASSERT needs a function returning void. If the call fails without
        // writing, the zeroed buffer gives an empty string.
        EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
        return path;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Desktop() is called. Opening it also drops what the previous case wrote.
    void WriteUserDirs(const std::string& text) { std::ofstream(home.config / "user-dirs.dirs") << text; }

    orv::test::PrivateHome home;  // the home, also the folder of the stand-in's files
    std::string folder, oldPath;
};

TEST_F(ShellTest, OpenPassesTheAddressAsOneArgumentWithoutAShell) {
    InstallOpener();
    // Shell syntax in the address must reach xdg-open untouched and run nothing.
    const std::string address = "https://www.example.test/screen_savers/?a=1&b=$(touch " + folder +
                                "/pwned);`touch " + folder + "/pwned2` 'x' \"y\"";
    SHELLEXECUTEINFOA info = Open(address.c_str());
    ASSERT_TRUE(ShellExecuteExA(&info));
    // By the ShellExecute convention a value above 32 means success and smaller values are error
    // codes.
    EXPECT_GT(reinterpret_cast<uintptr_t>(info.hInstApp), 32u);
    ASSERT_NE(info.hProcess, nullptr);
    // The script must have ended before the checks below: its record is then complete, and a
    // missing "pwned" file is not merely one that has not been made yet.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_EQ(RecordedArguments(), std::vector<std::string>{address});
    EXPECT_FALSE(fs::exists(folder + "/pwned"));
    EXPECT_FALSE(fs::exists(folder + "/pwned2"));
}

TEST_F(ShellTest, TheProcessHandleSignalsOnlyWhenTheProgramEnds) {
    InstallOpener(1.0);
    SHELLEXECUTEINFOA info = Open("https://www.example.test/");
    ASSERT_TRUE(ShellExecuteExA(&info));
    ASSERT_NE(info.hProcess, nullptr);
    // The 200 ms the settings dialog waits run out while the opener still runs.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 200), static_cast<DWORD>(WAIT_TIMEOUT));
    // The 10 seconds are only an upper limit; the wait should return when the rest of the script's
    // one-second sleep is over.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    // Without SEE_MASK_NOCLOSEPROCESS there is no handle to keep, but the opener still runs.
    fs::remove(folder + "/args");
    SHELLEXECUTEINFOA plain = Open("https://www.example.test/", 0);
    ASSERT_TRUE(ShellExecuteExA(&plain));
    EXPECT_EQ(plain.hProcess, nullptr);
    // RecordedArguments only looks for an existing file, so the first run's record had to be
    // removed above or it would pass for this one.
    EXPECT_EQ(RecordedArguments(), std::vector<std::string>{"https://www.example.test/"});
}

TEST_F(ShellTest, RefusedRequests) {
    // With a working opener in place, the refusals that follow come from the request itself and
    // not from a missing program.
    InstallOpener();
    SHELLEXECUTEINFOA info = Open("https://www.example.test/");
    info.lpVerb = "print";
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(info.hProcess, nullptr);
    info = Open(nullptr);
    EXPECT_FALSE(ShellExecuteExA(&info));
    info = Open("https://www.example.test/");
    info.cbSize = 12;
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(ShellExecuteExA(nullptr));
    // No opener on PATH at all.
    setenv("PATH", (folder + "/nothing-here").c_str(), 1);
    info = Open("https://www.example.test/");
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_LE(reinterpret_cast<uintptr_t>(info.hInstApp), 32u);
    EXPECT_EQ(info.hProcess, nullptr);
}

TEST_F(ShellTest, DesktopFolderFromTheUserDirectories) {
    const std::string& homePath = folder;
    fs::create_directories(homePath + "/Schreibtisch");
    fs::create_directories(folder + "/elsewhere");
    // The expected order is: the configured folder if its line is valid and the folder exists,
    // then an existing Desktop under the home, then the home itself. Schreibtisch exists in each
    // case, so the relative path is turned down for its form and not for a missing folder. A
    // trailing slash is dropped from the result.
    const struct {
        const char* what;
        std::string userDirs;
        bool makeDesktop;
        std::string expected;
    } cases[] = {
        {"relative to HOME", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", false, homePath + "/Schreibtisch"},
        {"absolute, with comments and blanks", "# comment\n  XDG_DESKTOP_DIR = \"" + folder + "/elsewhere/\"\n", false,
         folder + "/elsewhere"},
        {"the last valid line wins", "XDG_DESKTOP_DIR=\"" + folder + "/elsewhere\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         false, homePath + "/Schreibtisch"},
        {"a folder that does not exist", "XDG_DESKTOP_DIR=\"$HOME/Gone\"\n", true, homePath + "/Desktop"},
        {"relative paths are not valid", "XDG_DESKTOP_DIR=\"Schreibtisch\"\n", false, homePath},
        {"no desktop at all", "", false, homePath},
        {"garbage", std::string("\x01\x02XDG_DESKTOP_DIR=\"$HOME/Schreib", 29), false, homePath},
    };
    for (const auto& c : cases) {
        std::error_code ignored;
        // The "Gone" case creates Desktop; left in place, it would change the answer of the cases
        // after it, which expect the bare home.
        fs::remove_all(homePath + "/Desktop", ignored);
        if (c.makeDesktop) fs::create_directories(homePath + "/Desktop");
        WriteUserDirs(c.userDirs);
        EXPECT_EQ(Desktop(), c.expected) << c.what;
    }
    char path[MAX_PATH] = {};
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x7777, FALSE));
}

}  // namespace
