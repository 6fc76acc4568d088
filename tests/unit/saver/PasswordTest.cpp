// The Windows 9x password check before a full-screen stop, and the password change mode, through the
// kernel layer's module and version hooks.
#include <gtest/gtest.h>

#include "ShellProbe.h"
#include "internal/module_table.h"
#include "kernel/KernelTestHooks.h"

namespace {

// The fake is a plain function without a context argument, so it reports through these globals.
// They outlive each test, and a test that checks verifyCalls must set it to 0 first.
int verifyCalls = 0;
BOOL verifyAnswer = FALSE;
HWND verifyOwner = nullptr;

BOOL WINAPI FakeVerifyScreenSavePwd(HWND owner) {
    ++verifyCalls;
    verifyOwner = owner;
    return verifyAnswer;
}

int changeCalls = 0;
std::string changeProvider;
HWND changeParent = nullptr;

// Records the provider and parent it was given and returns 0, the Win32 code for success.
DWORD WINAPI FakePwdChangePasswordA(LPCSTR provider, HWND parent, DWORD, LPVOID) {
    ++changeCalls;
    changeProvider = provider;
    changeParent = parent;
    return 0;
}

// Going through void (*)() avoids the compiler's warning about casting between unlike function
// types. The module table stores the result as a FARPROC, and it must be cast back to its real
// type before it is called.
template <typename Function>
FARPROC AsProc(Function function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// Creates the key, or opens it if it exists, and stores the value. The value stays in the registry
// after the test, so each test that depends on it writes its own.
void SetUsePassword(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
    RegCloseKey(key);
}

struct PasswordCase {
    const char* name;
    bool windows9x;
    DWORD usePassword;
    bool moduleThere;
    bool exportThere;
    BOOL answer;
    bool asks;   // the password dialog is shown
    bool quits;  // the saver ends
};

// The registered module and the reported Windows version are shared by the whole process, so they
// are undone after each test.
class PasswordPath : public testing::TestWithParam<PasswordCase> {
protected:
    void TearDown() override {
        plat::UnregisterBuiltinModule("PASSWORD.CPL");
        plat::test::SetReportWindows9x(false);
        DrainThreadQueue();
    }
};

TEST_P(PasswordPath, StopAsksWhenItMust) {
    const PasswordCase& c = GetParam();
    verifyCalls = 0;
    verifyAnswer = c.answer;
    plat::test::SetReportWindows9x(c.windows9x);
    SetUsePassword(c.usePassword);
    if (c.moduleThere) {
        // With exportThere false the module is registered with an empty export list: the library
        // loads, but looking up VerifyScreenSavePwd fails.
        const plat::ModuleExport exports[] = {{"VerifyScreenSavePwd", AsProc(FakeVerifyScreenSavePwd)}};
        plat::RegisterBuiltinModule("PASSWORD.CPL", c.exportThere ? exports : nullptr, c.exportThere ? 1 : 0);
    }
    ShellProbe shell;
    shell.mode = ModeFullScreen;
    shell.mainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x4242));
    // The version, registry value and module must be set up before this call, which decides from
    // them whether there is a check to run.
    shell.PreparePasswordCheck();
    // Both fields start at nonzero values so that the reset after a refusal can be seen.
    shell.quitRequested = 1;
    shell.mouseMoveCount = 4;

    shell.RequestStop();

    EXPECT_EQ(verifyCalls, c.asks ? 1 : 0) << c.name;
    EXPECT_EQ(shell.quits, c.quits ? 1 : 0) << c.name;
    // The flag must be back at 0 whatever the outcome, because input cannot stop the saver while
    // it is set.
    EXPECT_EQ(shell.checkingPassword, 0) << c.name;
    if (c.asks) {
        EXPECT_EQ(verifyOwner, shell.mainWindow) << c.name;
    }
    if (!c.quits) {
        // A refused password cancels the stop and starts the mouse count again.
        EXPECT_EQ(shell.quitRequested, 0) << c.name;
        EXPECT_EQ(shell.mouseMoveCount, 0) << c.name;
    } else {
        // The library goes with the quit.
        EXPECT_EQ(shell.passwordLibrary, nullptr) << c.name;
    }
}

// Only the first two rows reach the password function. The other four carry the answer FALSE and
// still quit, which shows that the function was not asked.
INSTANTIATE_TEST_SUITE_P(
    Table, PasswordPath,
    testing::Values(PasswordCase{"accepted", true, 1, true, true, TRUE, true, true},
                    PasswordCase{"refused", true, 1, true, true, FALSE, true, false},
                    PasswordCase{"no password set", true, 0, true, true, FALSE, false, true},
                    PasswordCase{"NT family", false, 1, true, true, FALSE, false, true},
                    PasswordCase{"no PASSWORD.CPL", true, 1, false, false, FALSE, false, true},
                    PasswordCase{"no VerifyScreenSavePwd", true, 1, true, false, FALSE, false, true}),
    [](const testing::TestParamInfo<PasswordCase>& param) {
        // GoogleTest allows only letters, digits and underscores in these names, so "no
        // PASSWORD.CPL" becomes "no_PASSWORD_CPL".
        std::string name = param.param.name;
        for (char& ch : name) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Uses the parameterized fixture only for its cleanup. It has no case of its own, so it must not
// call GetParam.
TEST_F(PasswordPath, FailedOneTimeSetupStillFreesThePasswordLibrary) {
    plat::test::SetReportWindows9x(true);
    SetUsePassword(1);
    const plat::ModuleExport exports[] = {{"VerifyScreenSavePwd", AsProc(FakeVerifyScreenSavePwd)}};
    plat::RegisterBuiltinModule("PASSWORD.CPL", exports, 1);
    ShellProbe shell;
    shell.mode = ModeFullScreen;
    shell.mainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x4242));
    shell.setupResult = E_OUTOFMEMORY;

    EXPECT_EQ(shell.RunLoop(), E_OUTOFMEMORY);
    EXPECT_EQ(shell.passwordLibrary, nullptr);
    // The function pointer leads into the library, so it has to be cleared together with it.
    EXPECT_EQ(shell.verifyPassword, nullptr);
}

TEST(PasswordPathTestWindow, TestWindowNeverAsks) {
    verifyCalls = 0;
    ShellProbe shell;
    shell.mode = ModeTest;
    // Version and check are set as if a password were required, which leaves the mode as the only
    // reason not to ask.
    shell.isWindows9x = 1;
    shell.verifyPassword = FakeVerifyScreenSavePwd;
    shell.RequestStop();
    EXPECT_EQ(verifyCalls, 0);
    EXPECT_EQ(shell.quits, 1);
    DrainThreadQueue();
}

TEST(PasswordChange, CallsTheProviderWithTheParentWindow) {
    const plat::ModuleExport exports[] = {{"PwdChangePasswordA", AsProc(FakePwdChangePasswordA)}};
    plat::RegisterBuiltinModule("MPR.DLL", exports, 1);
    changeCalls = 0;
    SaverShell shell;
    // The number after /a is the parent window handle in decimal, and it must reach the provider
    // unchanged as 31337.
    shell.ReadCommandLine("orvanel.scr /a 31337");
    shell.RunPasswordChange();
    EXPECT_EQ(changeCalls, 1);
    EXPECT_EQ(changeProvider, "SCRSAVE");
    EXPECT_EQ(changeParent, reinterpret_cast<HWND>(static_cast<UINT_PTR>(31337)));
    plat::UnregisterBuiltinModule("MPR.DLL");
}

TEST(PasswordChange, MissingLibraryOrExportIsSilent) {
    changeCalls = 0;
    SaverShell shell;
    // The first run finds no registered module, and the second finds one without the export.
    // Neither may reach the fake.
    shell.RunPasswordChange();
    plat::RegisterBuiltinModule("MPR.DLL", nullptr, 0);
    shell.RunPasswordChange();
    plat::UnregisterBuiltinModule("MPR.DLL");
    EXPECT_EQ(changeCalls, 0);
}

}  // namespace
