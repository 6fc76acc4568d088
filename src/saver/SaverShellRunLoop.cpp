// The run loop of the preview, full-screen and test modes: one pass of drawing over every screen device
// whenever no message waits, the lost-device protocol, stop requests with the Windows 9x password check,
// and the way out that releases every screen device.
#include "base/AppTimer.h"
#include "base/Ownership.h"
#include "saver/SaverShell.h"
#include "sound/SoundSystem.h"

namespace {

// Past this much app time every pass asks to stop.
constexpr float AppTimeLimit = 99999.9921875f;

// How long a turn that drew nothing waits for a message: one step of the error box's animation, thirty a
// second. A saver left on for hours must not spin a core to show a screen that hardly changes.
constexpr DWORD IdleStepMilliseconds = 33;

void WaitForMessageOrNextStep() {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, IdleStepMilliseconds, QS_ALLINPUT);
}

template <typename Function>
Function Export(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

void SaverShell::PreparePasswordCheck() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    isWindows9x = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    if (mode != ModeFullScreen || !isWindows9x) {
        return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    DWORD usePassword = 0;
    DWORD size = sizeof(usePassword);
    const LSTATUS status = RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(&usePassword), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || usePassword == 0) {
        return;
    }
    passwordLibrary = LoadLibraryA("PASSWORD.CPL");
    if (passwordLibrary != nullptr) {
        verifyPassword = Export<VerifyPasswordFunction>(passwordLibrary, "VerifyScreenSavePwd");
    }
}

HRESULT SaverShell::RunLoop() {
    // Without any window nothing could be shown, and nothing could ever stop the loop.
    if (mainWindow == nullptr) {
        if (mode == ModePreview) {
            return S_OK;
        }
        return errorPending && FAILED(errorCode) ? errorCode : E_FAIL;
    }
    PreparePasswordCheck();

    AppTimer(TimerStart);
    if (!errorPending) {
        const HRESULT hr = OneTimeSetup();
        if (FAILED(hr)) {
            FreePasswordLibrary();
            return hr;
        }
        OpenScreens();
    }
    if (mode == ModeFullScreen) {
        BOOL previous = FALSE;
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0);
    }
    theSoundSystem = new SoundSystem();
    theSoundSystem->Init(mainWindow);
    theSoundSystem->StartNotifyThread();

    MSG message;
    while (!quitRequested) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (errorPending) {
            AnimateErrorBoxes();
            WaitForMessageOrNextStep();
        } else {
            DrawAllScreens();
            // Every monitor left black: nothing was drawn.
            if (screenCount == 0) {
                WaitForMessageOrNextStep();
            }
        }
        if (ExitActionDown() || quitRequested) {
            quitRequested = 1;
            RequestStop();
        }
    }
    // The preview ignores stop requests, so a set quit flag leaves the loop without Quit having run.
    if (!quitDone) {
        ReleaseScreens();
        FreePasswordLibrary();
    }
    return S_OK;
}

void SaverShell::DrawAllScreens() {
    appTime = AppTimer(TimerAppTime);
    frameTime = AppTimer(TimerElapsedTime);
    if (appTime > AppTimeLimit) {
        quitRequested = 1;
    }
    for (unsigned s = 0; s < screenCount; ++s) {
        SelectUnit(s);
        if (device == nullptr) {
            continue;
        }
        ScreenDevice& screen = screens[s];
        HRESULT hr = device->TestCooperativeLevel();
        if (hr == D3DERR_DEVICELOST) {
            // Nothing is drawn or presented while any unit is lost.
            return;
        }
        if (hr == D3DERR_DEVICENOTRESET) {
            if (windowed && direct3d != nullptr && screen.adapterIndex < adapterCount) {
                direct3d->GetAdapterDisplayMode(screen.adapterIndex, &adapters[screen.adapterIndex]->desktopMode);
            }
            if (screen.objectsRestored) {
                OnDeviceLost();
                screen.objectsRestored = 0;
            }
            if (FAILED(device->Reset(&screen.presentParameters)) || FAILED(OnDeviceRestored())) {
                errorPending = 1;
                continue;
            }
            screen.objectsRestored = 1;
        }
        frameCount += 1;
        RunScreenFrame();
    }
    if (quitRequested) {
        return;
    }
    for (unsigned s = 0; s < screenCount; ++s) {
        SelectUnit(s);
        // A unit whose device could not be made again has nothing to present.
        if (device != nullptr) {
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
}

void SaverShell::ReleaseUnitDevice(ScreenDevice& screen) {
    if (screen.objectsRestored) {
        OnDeviceLost();
        screen.objectsRestored = 0;
    }
    if (screen.objectsCreated) {
        OnDeviceDestroyed();
        screen.objectsCreated = 0;
    }
    SafeRelease(screen.device);
    device = nullptr;
}

void SaverShell::RequestStop() {
    if (!(mode == ModeTest || (mode == ModeFullScreen && !checkingPassword))) {
        return;
    }
    if (mode != ModeFullScreen || !isWindows9x || verifyPassword == nullptr) {
        Quit();
        return;
    }
    // The password dialog needs the desktop: every device goes before it opens.
    for (unsigned s = 0; s < screenCount; ++s) {
        SelectUnit(s);
        ReleaseUnitDevice(screens[s]);
    }
    for (unsigned a = 0; a < adapterCount; ++a) {
        if (adapters[a]->window != nullptr) {
            ShowWindow(adapters[a]->window, SW_RESTORE);
            ShowWindow(adapters[a]->window, SW_SHOWMAXIMIZED);
        }
    }
    checkingPassword = 1;
    const BOOL accepted = verifyPassword(mainWindow);
    checkingPassword = 0;
    if (accepted) {
        screenCount = 0;
        Quit();
        return;
    }
    SetCursor(nullptr);
    mouseMoveCount = 0;
    quitRequested = 0;
    for (unsigned s = 0; s < screenCount; ++s) {
        ScreenDevice& screen = screens[s];
        IDirect3DDevice9* created = nullptr;
        if (direct3d == nullptr ||
            FAILED(direct3d->CreateDevice(screen.adapterIndex, screen.deviceType, mainWindow, screen.behavior,
                                          &screen.presentParameters, &created))) {
            RecordError(ErrorCreateDeviceFailed);
            continue;
        }
        screen.device = created;
        SelectUnit(s);
        if (FAILED(OnDeviceCreated())) {
            RecordError(ErrorNullRefDevice);
            continue;
        }
        screen.objectsCreated = 1;
        if (FAILED(OnDeviceRestored())) {
            RecordError(ErrorNullRefDevice);
            continue;
        }
        screen.objectsRestored = 1;
    }
}

void SaverShell::Quit() {
    // Once is enough: a second stop request or a later WM_DESTROY finds everything released.
    if (quitDone) {
        return;
    }
    quitDone = true;
    if (mode == ModeFullScreen) {
        BOOL previous = FALSE;
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
    }
    ReleaseScreens();
    OnQuit();
    FreePasswordLibrary();
    PostQuitMessage(0);
}

void SaverShell::FreePasswordLibrary() {
    if (passwordLibrary != nullptr) {
        FreeLibrary(passwordLibrary);
        passwordLibrary = nullptr;
    }
    verifyPassword = nullptr;
}

void SaverShell::ReleaseScreens() {
    DrawAllScreens();
    for (unsigned s = 0; s < screenCount; ++s) {
        SelectUnit(s);
        ReleaseUnitDevice(screens[s]);
    }
    DeleteAndNull(theSoundSystem);
    screenCount = 0;
    SafeRelease(direct3d);
}

void SaverShell::RunPasswordChange() {
    HMODULE library = LoadLibraryA("MPR.DLL");
    if (library == nullptr) {
        return;
    }
    ChangePasswordFunction change = Export<ChangePasswordFunction>(library, "PwdChangePasswordA");
    if (change != nullptr) {
        change("SCRSAVE", parentWindow, 0, nullptr);
    }
    FreeLibrary(library);
}
