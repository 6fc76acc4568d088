// Test hooks of the Direct3D 9 layer: describe the machine the layer reports, make devices lost, make device
// creation fail. Only tests include this header; the program never sees it.
#pragma once
#include <d3d9.h>

#include <string>
#include <vector>

namespace d3d9test {

struct AdapterSpec {
    RECT rect = {0, 0, 1024, 768};  // the monitor's desktop rectangle (its handle comes from the user layer)
    std::string description = "Test adapter";
    D3DFORMAT desktopFormat = D3DFMT_X8R8G8B8;
    UINT refreshRate = 60;  // the desktop mode's, in hertz; presents with D3DPRESENT_INTERVAL_ONE are paced to it
    // Modes per format; empty means the monitor's size and the standard smaller sizes in X8R8G8B8 and R5G6B5.
    std::vector<D3DDISPLAYMODE> modes;
    bool hal = true;
    bool ref = false;
    // Depth formats the adapter accepts; empty means D16, D24X8, D24S8 and D32.
    std::vector<D3DFORMAT> depthFormats;
    // Caps to report instead of the layer's own (the device type and ordinal are filled in).
    bool overrideCaps = false;
    D3DCAPS9 caps = {};
};

// Replaces the machine: one adapter per entry, in order. An empty list goes back to the real monitors.
void DescribeMachine(const std::vector<AdapterSpec>& adapters);

// Makes the device lost (TestCooperativeLevel reports D3DERR_DEVICELOST) until called again with false,
// after which it reports D3DERR_DEVICENOTRESET until Reset.
void SetDeviceLost(IDirect3DDevice9* device, bool lost);

// CreateDevice fails with `result` for every device (the "no working OpenGL driver" case); S_OK clears it.
// The environment variable ORVANEL_D3D_FAIL=1 does the same for the whole process.
void FailAllDevices(HRESULT result);
// CreateDevice fails with `result` for back buffers of this size and format (format D3DFMT_UNKNOWN: any).
void FailMode(UINT width, UINT height, D3DFORMAT format, HRESULT result);
void ClearCreateFailures();

// GL state changes a device has sent (redundant Set calls must not add to it).
unsigned long long GlStateChanges(IDirect3DDevice9* device);

}  // namespace d3d9test
