// A framework object whose hooks count their calls, for the tests of the shell's rules.
#pragma once
#include <windows.h>

#include <vector>

#include "saver/SaverShell.h"

class ShellProbe : public SaverShell {
public:
    HRESULT OnDeviceCreated() override {
        ++created;
        return createdResult;
    }
    HRESULT OnDeviceRestored() override {
        ++restored;
        return restoredResult;
    }
    HRESULT OnDeviceLost() override {
        ++lost;
        return S_OK;
    }
    HRESULT OnDeviceDestroyed() override {
        ++destroyed;
        return S_OK;
    }
    HRESULT OnQuit() override {
        ++quits;
        return S_OK;
    }
    HRESULT RunScreenFrame() override {
        framesOfUnit.push_back(currentUnit);
        return S_OK;
    }
    HRESULT OnScreenSelected(unsigned unit) override {
        currentUnit = unit;
        return S_OK;
    }
    HRESULT AcceptCreatedDevice(IDirect3DDevice9* created) override {
        ++acceptCalls;
        return acceptsDevices && acceptCalls > devicesToReject ? S_OK : E_FAIL;
    }
    bool ExitActionDown() override { return exitHeld; }
    HRESULT OneTimeSetup() override { return setupResult; }

    int created = 0;
    int restored = 0;
    int lost = 0;
    int destroyed = 0;
    int quits = 0;
    int acceptCalls = 0;
    bool acceptsDevices = true;
    int devicesToReject = 0;  // the first this many created devices are refused
    bool exitHeld = false;
    HRESULT createdResult = S_OK;
    HRESULT restoredResult = S_OK;
    HRESULT setupResult = S_OK;
    unsigned currentUnit = 0;
    std::vector<unsigned> framesOfUnit;
};

// Removes what Quit posted to this thread's queue, so one test's WM_QUIT does not reach the next.
inline void DrainThreadQueue() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}
