#include "app/SaverApp.h"

#include <cstdlib>

SaverApp* theApp = nullptr;

namespace {

// String-table resource of the window and message-box title.
constexpr UINT WindowTitleString = 1;

}  // namespace

SaverApp::SaverApp() {
    theApp = this;
    std::srand(0);
    lstrcpynA(registryKeyPath, "Software\\QEL\\ORVANEL", sizeof(registryKeyPath));
    LoadStringA(GetModuleHandleA(nullptr), WindowTitleString, windowTitle, sizeof(windowTitle));
    useDepthBuffer = 1;
}

SaverApp::~SaverApp() {
    if (theApp == this) {
        theApp = nullptr;
    }
}

HRESULT SaverApp::RunScreenFrame() {
    if (device == nullptr) {
        return S_OK;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) {
        device->EndScene();
    }
    return S_OK;
}
