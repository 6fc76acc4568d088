// The framework object's life: construction, the start that reads the mode and surveys the hardware, and
// the execution of the chosen mode.
#include "saver/SaverShell.h"

#include "base/Ownership.h"

// Carries the framework object from start-up to exit: Start finds the mode, monitors, windows and
// adapters, and Execute must follow it to act on the mode. Start returns S_OK even after a failure
// and leaves the code with RecordError. The adapter records and the Direct3D object belong to this
// object.
SaverShell* theShell = nullptr;

SaverShell::SaverShell() {
    theShell = this;
}

SaverShell::~SaverShell() {
    ReleaseAdapters();
    // A later object may have taken over the pointer, which must then stay.
    if (theShell == this) {
        theShell = nullptr;
    }
}

HRESULT SaverShell::Start(HINSTANCE programInstance) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    instance = programInstance;
    mode = ReadCommandLine(GetCommandLineA());
    EnumerateMonitors();
    if (mode == ModePreview || mode == ModeFullScreen || mode == ModeTest) {
        const HRESULT hr = OpenWindows();
        if (FAILED(hr)) {
            RecordError(hr);
        }
    }
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3d == nullptr) {
        RecordError(ErrorNoDirect3D);
        return S_OK;
    }
    HRESULT hr = OnDirect3DCreated();
    if (SUCCEEDED(hr)) {
        hr = SurveyAdapters();
    }
    if (FAILED(hr)) {
        RecordError(hr);
        return S_OK;
    }
    // The first adapter with a usable device type is enough; OnReady runs once, for that adapter.
    for (unsigned a = 0; a < adapterCount; ++a) {
        if (adapters[a]->hardwareUsable || adapters[a]->softwareUsable) {
            OnReady(static_cast<int>(a));
            SelectUnit(0);
            return S_OK;
        }
    }
    RecordError(ErrorNoCompatibleDevices);
    return S_OK;
}

INT SaverShell::Execute() {
    switch (mode) {
    case ModeSettings:
        // A recorded start-up error replaces the settings dialog.
        if (errorPending) {
            ShowErrorBox(errorCode);
        } else {
            ShowSettings();
        }
        break;
    case ModePasswordChange:
        RunPasswordChange();
        break;
    default: {
        const HRESULT hr = RunLoop();
        if (FAILED(hr)) {
            ShowErrorBox(hr);
        }
        break;
    }
    }
    // The run loop's release may have come first; only what is still held goes.
    ReleaseAdapters();
    return 0;
}

void SaverShell::ReleaseAdapters() {
    for (unsigned a = 0; a < adapterCount; ++a) DeleteAndNull(adapters[a]);
    // The zero count makes a repeated call harmless.
    adapterCount = 0;
    SafeRelease(direct3d);
}
