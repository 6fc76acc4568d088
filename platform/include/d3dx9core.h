// d3dx9core.h of the Linux layer: the D3DX constants and error codes the texture functions share, and
// ID3DXRenderToSurface (platform/d3dx9/RenderToSurface.cpp). Fonts, sprites and buffers are left out: the
// program does not use them.
#pragma once
#include "d3d9.h"

// Size, level and format arguments that ask D3DX to choose (on Windows these come with d3dx9.h, which
// includes this header before the texture functions).
#ifndef D3DX_DEFAULT
#define D3DX_DEFAULT ((UINT)-1)
#endif
#ifndef D3DX_DEFAULT_NONPOW2
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#endif
#ifndef D3DX_FROM_FILE
#define D3DX_FROM_FILE ((UINT)-3)
#endif
#ifndef D3DFMT_FROM_FILE
#define D3DFMT_FROM_FILE ((D3DFORMAT)-3)
#endif

// D3DX error codes: facility 0x876, codes from 2900.
#ifndef D3DXERR_INVALIDDATA
#define D3DXERR_CANNOTMODIFYINDEXBUFFER ((HRESULT)0x88760B54L)
#define D3DXERR_INVALIDMESH ((HRESULT)0x88760B55L)
#define D3DXERR_CANNOTATTRSORT ((HRESULT)0x88760B56L)
#define D3DXERR_SKINNINGNOTSUPPORTED ((HRESULT)0x88760B57L)
#define D3DXERR_TOOMANYINFLUENCES ((HRESULT)0x88760B58L)
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59L)
#define D3DXERR_LOADEDMESHASNODATA ((HRESULT)0x88760B5AL)
#define D3DXERR_DUPLICATENAMEDFRAGMENT ((HRESULT)0x88760B5BL)
#define D3DXERR_CANNOTREMOVELASTITEM ((HRESULT)0x88760B5CL)
#endif

typedef struct _D3DXRTS_DESC {
    UINT Width;
    UINT Height;
    D3DFORMAT Format;
    BOOL DepthStencil;
    D3DFORMAT DepthStencilFormat;
} D3DXRTS_DESC, *LPD3DXRTS_DESC;

// Renders into a surface between BeginScene and EndScene: the device's render target, depth buffer and
// viewport are switched to the surface's and put back afterwards. A surface that is not a render target
// is drawn through a render target of its size and copied into at EndScene.
interface ID3DXRenderToSurface : public IUnknown {
    STDMETHOD(GetDevice)(LPDIRECT3DDEVICE9* ppDevice) PURE;
    STDMETHOD(GetDesc)(D3DXRTS_DESC* pDesc) PURE;
    STDMETHOD(BeginScene)(LPDIRECT3DSURFACE9 pSurface, CONST D3DVIEWPORT9* pViewport) PURE;
    STDMETHOD(EndScene)(DWORD MipFilter) PURE;
    STDMETHOD(OnLostDevice)() PURE;
    STDMETHOD(OnResetDevice)() PURE;

protected:
    ~ID3DXRenderToSurface() = default;
};
typedef ID3DXRenderToSurface* LPD3DXRENDERTOSURFACE;

STDAPI D3DXCreateRenderToSurface(LPDIRECT3DDEVICE9 pDevice, UINT Width, UINT Height, D3DFORMAT Format,
                                 BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                 LPD3DXRENDERTOSURFACE* ppRenderToSurface);
