/*
 * Replaces the DirectInput factory while a backend lives, so that the program gets fake objects
 * driven by the test. Create reaches the backend through the shared `current` pointer and makes a
 * FakeDirectInput, whose CreateDevice hands out the backend's own keyboard or mouse. These devices
 * are members of the backend, so the program must let go of its objects before the backend is
 * destroyed.
 */
#include "support/InputFakeBackend.h"

#include <cstring>

#include "dinput/TestHooks.h"

namespace inputfake {
namespace {

// Set by the constructor and cleared by the destructor, so only one backend may live at a time.
InputFakeBackend* current = nullptr;

class FakeDirectInput final : public IDirectInput8A {
public:
    explicit FakeDirectInput(InputFakeBackend& backend) : backend(backend) { ++backend.liveObjects; }
    virtual ~FakeDirectInput() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs;
        if (left == 0) {
            // Counted down before the delete, because the backend is reached through a member of
            // this object. The result sits in `left` for the same reason.
            --backend.liveObjects;
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN) override {
        *out = nullptr;
        // Any id other than the system keyboard is answered with the mouse.
        const bool isKeyboard = guid == GUID_SysKeyboard;
        const HRESULT hr = isKeyboard ? backend.keyboardCreateResult : backend.mouseCreateResult;
        if (FAILED(hr)) return hr;
        FakeDevice& device = isKeyboard ? backend.keyboard : backend.mouse;
        // The caller receives one reference. Releasing it only lowers the count and deletes
        // nothing, so held keys survive until the next CreateDevice.
        device.AddRef();
        *out = &device;
        return DI_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumDevices(DWORD, LPDIENUMDEVICESCALLBACKA, LPVOID, DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID) override { return DI_OK; }
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, LPCSTR, LPGUID) override { return DIERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID,
                                                     DWORD) override {
        return DIERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD,
                                               LPVOID) override {
        return DIERR_UNSUPPORTED;
    }

private:
    InputFakeBackend& backend;
    ULONG refs = 1;
};

HRESULT Create(HINSTANCE, DWORD, REFIID, LPVOID* out, LPUNKNOWN) {
    *out = nullptr;
    // On failure the caller's pointer stays null, as cleared above.
    if (!current) return DIERR_GENERIC;
    if (FAILED(current->createResult)) return current->createResult;
    *out = static_cast<IDirectInput8A*>(new FakeDirectInput(*current));
    return DI_OK;
}

}  // namespace

HRESULT FakeDevice::QueryInterface(REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// Uses up one queued answer per call and succeeds once the queue is empty. With a single failure
// queued, the first call fails and the second returns DI_OK; both are counted.
HRESULT FakeDevice::Acquire() {
    ++acquireCalls;
    if (acquireResults.empty()) return DI_OK;
    HRESULT hr = acquireResults.front();
    acquireResults.pop_front();
    return hr;
}

HRESULT FakeDevice::GetDeviceState(DWORD size, LPVOID data) {
    ++reads;
    if (FAILED(readResult)) {
        // A failing read may leave anything behind; the program must not trust it.
        std::memset(data, 0xA5, size);
        return readResult;
    }
    if (keyboard) {
        // Copies the smaller of the two sizes, so a short buffer is not overrun and the rest of a
        // longer one stays as it was.
        std::memcpy(data, keys, size < sizeof(keys) ? size : sizeof(keys));
        return DI_OK;
    }
    // A caller using the smaller DIMOUSESTATE asks for 16 bytes and gets the three axes and the
    // first four buttons, which both structures begin with.
    std::memcpy(data, &mouseState, size < sizeof(mouseState) ? size : sizeof(mouseState));
    // Movement is relative, so it is spent by a successful read: moves of 5 and 3 read as 8, then
    // 0. Buttons stay held, and a failed read keeps the movement for the next one.
    mouseState.lX = mouseState.lY = mouseState.lZ = 0;
    return DI_OK;
}

InputFakeBackend::InputFakeBackend() {
    // Set before the factory is registered, so Create finds a backend from its first call; the
    // destructor undoes the two in reverse order.
    current = this;
    plat::dinput::SetDirectInputFactory(&Create);
}

InputFakeBackend::~InputFakeBackend() {
    plat::dinput::SetDirectInputFactory(nullptr);
    current = nullptr;
}

}  // namespace inputfake
