// A stand-in for DirectInput 8 that tests feed poll by poll: while an InputFakeBackend lives,
// DirectInput8Create hands out its objects, whose keyboard and mouse answer with the states, read results
// and acquire results the test sets. The "hardware" outlives the program's device objects, so a test can
// hold a key across the deletion of one input object and the making of the next.
#pragma once
#include <windows.h>
#include <dinput.h>

#include <cstring>
#include <deque>

namespace inputfake {

class FakeDevice final : public IDirectInputDevice8A {
public:
    explicit FakeDevice(bool keyboard) : keyboard(keyboard) {}
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;
    virtual ~FakeDevice() = default;

    // ---- What the test sets ----
    BYTE keys[256] = {};
    DIMOUSESTATE2 mouseState = {};       // movement is handed out once, then reads as 0
    HRESULT readResult = DI_OK;          // answer of GetDeviceState
    HRESULT setDataFormatResult = DI_OK;
    std::deque<HRESULT> acquireResults;  // answers of the next Acquire calls, then DI_OK

    // ---- What the test reads ----
    int acquireCalls = 0;
    int unacquireCalls = 0;
    int reads = 0;
    ULONG refs = 0;  // references the program holds
    const DIDATAFORMAT* format = nullptr;
    HWND window = nullptr;
    DWORD level = 0;

    void Hold(int dik, bool held = true) { keys[dik & 0xFF] = held ? 0x80 : 0; }
    void Move(LONG dx, LONG dy, LONG wheel = 0) {
        mouseState.lX += dx;
        mouseState.lY += dy;
        mouseState.lZ += wheel;
    }
    void Button(int button, bool held) { mouseState.rgbButtons[button & 7] = held ? 0x80 : 0; }
    // Nothing held, every answer a success; the counts and references stay.
    void Reset() {
        std::memset(keys, 0, sizeof(keys));
        mouseState = {};
        readResult = DI_OK;
        setDataFormatResult = DI_OK;
        acquireResults.clear();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return refs ? --refs : 0; }
    HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID, LPDIPROPHEADER) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID, LPCDIPROPHEADER) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE Acquire() override;
    HRESULT STDMETHODCALLTYPE Unacquire() override {
        ++unacquireCalls;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override;
    HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
        return DIERR_NOTBUFFERED;
    }
    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT f) override {
        format = f;
        return setDataFormatResult;
    }
    HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND w, DWORD flags) override {
        window = w;
        level = flags;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEA) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOA, REFGUID) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE Poll() override { return DI_NOEFFECT; }
    HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA) override { return DIERR_UNSUPPORTED; }

private:
    const bool keyboard;
};

class InputFakeBackend {
public:
    InputFakeBackend();
    ~InputFakeBackend();
    InputFakeBackend(const InputFakeBackend&) = delete;
    InputFakeBackend& operator=(const InputFakeBackend&) = delete;

    // Answers of DirectInput8Create and of CreateDevice per device.
    HRESULT createResult = DI_OK;
    HRESULT keyboardCreateResult = DI_OK;
    HRESULT mouseCreateResult = DI_OK;

    FakeDevice keyboard{true};
    FakeDevice mouse{false};
    // DirectInput objects handed out and not yet released.
    int liveObjects = 0;
};

}  // namespace inputfake
