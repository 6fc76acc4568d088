// OverlayCaptureDevice: a device for the screenshot tests, a RecordingDevice that answers the calls a
// screenshot makes of the front buffer itself: the capture surface it hands out keeps rows wider than the
// image (a pitch of its own, its padding filled with a marker byte), GetFrontBufferData fills that surface
// with a known pattern, and each step can be made to fail. The surface makes its memory only when it is
// first locked, so a test can ask for a display mode larger than any memory.
#pragma once
#include <d3d9.h>

#include <vector>

#include "support/RecordingDevice.h"

namespace orv::test {

class OverlayCaptureDevice;

class OverlayCaptureSurface final : public IDirect3DSurface9 {
public:
    OverlayCaptureSurface(OverlayCaptureDevice* device, UINT width, UINT height, D3DFORMAT format);
    ~OverlayCaptureSurface();
    OverlayCaptureSurface(const OverlayCaptureSurface&) = delete;
    OverlayCaptureSurface& operator=(const OverlayCaptureSurface&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;
    STDMETHOD(SetPrivateData)(REFGUID, CONST void*, DWORD, DWORD) override { return S_OK; }
    STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return D3DERR_NOTFOUND; }
    STDMETHOD(FreePrivateData)(REFGUID) override { return S_OK; }
    STDMETHOD_(DWORD, SetPriority)(DWORD) override { return 0; }
    STDMETHOD_(DWORD, GetPriority)() override { return 0; }
    STDMETHOD_(void, PreLoad)() override {}
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_SURFACE; }
    STDMETHOD(GetContainer)(REFIID riid, void** ppContainer) override;
    STDMETHOD(GetDesc)(D3DSURFACE_DESC* pDesc) override;
    STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect, DWORD Flags) override;
    STDMETHOD(UnlockRect)() override;
    STDMETHOD(GetDC)(HDC* phdc) override;
    STDMETHOD(ReleaseDC)(HDC) override { return D3DERR_INVALIDCALL; }

    // Writes the device's pattern into the surface (GetFrontBufferData).
    void Capture() { captured = true; }

    D3DSURFACE_DESC desc{};
    UINT pitch = 0;
    bool locked = false;
    bool captured = false;
    DWORD lockFlags = 0;

private:
    OverlayCaptureDevice* device;
    ULONG refs = 1;
    std::vector<BYTE> bits;
};

class OverlayCaptureDevice final : public RecordingDevice {
public:
    // The byte of channel c (0 blue, 1 green, 2 red, 3 alpha) at (x, y) of the captured front buffer.
    static BYTE PatternByte(UINT x, UINT y, int channel);
    // The byte that fills a surface row past its pixels.
    static constexpr BYTE kPitchPadding = 0xEE;

    // A device whose display mode (displayMode, also the screen's size) is width x height.
    OverlayCaptureDevice(UINT width, UINT height);

    UINT extraPitch = 12;             // bytes a surface row holds past the image's row
    HRESULT creationFailure = S_OK;   // GetCreationParameters
    HRESULT surfaceFailure = S_OK;    // CreateOffscreenPlainSurface
    HRESULT frontBufferFailure = S_OK;  // GetFrontBufferData
    HRESULT lockFailure = S_OK;       // the surface's LockRect
    int liveSurfaces = 0;             // capture surfaces not released yet
    int lockedSurfaces = 0;           // capture surfaces locked now
    D3DPOOL lastPool = D3DPOOL_DEFAULT;
    D3DFORMAT lastFormat = D3DFMT_UNKNOWN;
    UINT lastWidth = 0;
    UINT lastHeight = 0;

    // The calls a screenshot makes of the front buffer; every other call is the recording device's.
    STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    STDMETHOD(GetFrontBufferData)(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
    STDMETHOD(CreateOffscreenPlainSurface)
    (UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface,
     HANDLE* pSharedHandle) override;
};

}  // namespace orv::test
