/*
 * Simulates the front-buffer side of a Direct3D 9 device for screenshot code. The device hands out
 * scratch surfaces that report back through its public counters, so a test can see leaks and
 * missing unlocks. A screenshot runs in order: CreateOffscreenPlainSurface, GetFrontBufferData,
 * which only sets a flag on the surface, then LockRect, which builds the bytes the caller reads.
 * The surface keeps a plain pointer to the device, so the device must outlive it.
 */
#include "support/OverlayCaptureDevice.h"

#include <cstring>

namespace orv::test {

OverlayCaptureSurface::OverlayCaptureSurface(OverlayCaptureDevice* device, UINT width, UINT height,
                                             D3DFORMAT format)
    : device(device) {
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Pool = D3DPOOL_SCRATCH;
    desc.Width = width;
    desc.Height = height;
    // Fixed at creation from the extraPitch of that moment: with 640 pixels and 12 extra bytes a
    // row takes 2572 bytes.
    pitch = width * 4 + device->extraPitch;
    ++device->liveSurfaces;
}

OverlayCaptureSurface::~OverlayCaptureSurface() { --device->liveSurfaces; }

HRESULT OverlayCaptureSurface::QueryInterface(REFIID, void** object) {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
}

ULONG OverlayCaptureSurface::Release() {
    const ULONG left = --refs;
    if (left == 0) {
        // A surface released while still locked gives back its lock count here, since UnlockRect
        // can no longer do it.
        if (locked) --device->lockedSurfaces;
        delete this;
    }
    return left;
}

HRESULT OverlayCaptureSurface::GetDevice(IDirect3DDevice9** ppDevice) {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = device;
    return S_OK;
}

HRESULT OverlayCaptureSurface::GetContainer(REFIID, void** ppContainer) {
    if (ppContainer) *ppContainer = nullptr;
    return E_NOINTERFACE;
}

HRESULT OverlayCaptureSurface::GetDesc(D3DSURFACE_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = desc;
    return S_OK;
}

HRESULT OverlayCaptureSurface::LockRect(D3DLOCKED_RECT* pLockedRect, CONST RECT*, DWORD Flags) {
    if (FAILED(device->lockFailure)) return device->lockFailure;
    if (!pLockedRect || locked) return D3DERR_INVALIDCALL;
    // The contents are built once, so Capture has to come before the first lock for the pattern to
    // appear; without it the pixels stay zero.
    if (bits.empty()) {
        bits.assign(size_t(pitch) * desc.Height, 0);
        for (UINT y = 0; y < desc.Height; ++y) {
            BYTE* row = bits.data() + size_t(y) * pitch;
            std::memset(row + size_t(desc.Width) * 4, OverlayCaptureDevice::kPitchPadding, pitch - desc.Width * 4);
            if (!captured) continue;
            for (UINT x = 0; x < desc.Width; ++x) {
                for (int c = 0; c < 4; ++c) row[x * 4 + c] = OverlayCaptureDevice::PatternByte(x, y, c);
            }
        }
    }
    lockFlags = Flags;
    pLockedRect->Pitch = INT(pitch);
    pLockedRect->pBits = bits.data();
    locked = true;
    ++device->lockedSurfaces;
    return S_OK;
}

HRESULT OverlayCaptureSurface::UnlockRect() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    --device->lockedSurfaces;
    return S_OK;
}

HRESULT OverlayCaptureSurface::GetDC(HDC* phdc) {
    if (phdc) *phdc = nullptr;
    return D3DERR_NOTAVAILABLE;
}

// The cast wraps at 256. At (3, 2) blue, green and red are 23, 10 and 3; at (40, 0) blue is 280 -
// 256 = 24.
BYTE OverlayCaptureDevice::PatternByte(UINT x, UINT y, int channel) {
    switch (channel) {
    case 0: return BYTE(x * 7 + y);
    case 1: return BYTE(x + y * 3 + 1);
    case 2: return BYTE((x ^ y) + 2);
    default: return 0xAA;
    }
}

OverlayCaptureDevice::OverlayCaptureDevice(UINT width, UINT height) {
    displayMode.Width = width;
    displayMode.Height = height;
    displayMode.RefreshRate = 60;
    displayMode.Format = D3DFMT_X8R8G8B8;
}

HRESULT OverlayCaptureDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) {
    if (FAILED(creationFailure)) return creationFailure;
    return RecordingDevice::GetCreationParameters(pParameters);
}

HRESULT OverlayCaptureDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
    if (FAILED(frontBufferFailure)) return frontBufferFailure;
    // The cast refuses null and surfaces of another class, which have no Capture.
    auto* surface = dynamic_cast<OverlayCaptureSurface*>(pDestSurface);
    if (iSwapChain != 0 || surface == nullptr) return D3DERR_INVALIDCALL;
    surface->Capture();
    return S_OK;
}

HRESULT OverlayCaptureDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                          IDirect3DSurface9** ppSurface, HANDLE*) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    // Stored before the failure checks, so a refused request can be examined too.
    lastWidth = Width;
    lastHeight = Height;
    lastFormat = Format;
    lastPool = Pool;
    if (FAILED(surfaceFailure)) return surfaceFailure;
    if (Width == 0 || Height == 0) return D3DERR_INVALIDCALL;
    *ppSurface = new OverlayCaptureSurface(this, Width, Height, Format);
    return S_OK;
}

}  // namespace orv::test
