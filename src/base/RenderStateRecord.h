// RenderStateRecord: the render, texture-stage and sampler states one drawing object applies before it
// draws, and its 112-byte serial form in the scene data.
#pragma once
#include <d3d9.h>

#include <cstddef>

struct RenderStateRecord {
    BYTE alphaBlendEnable;
    D3DCMPFUNC alphaFunc;
    DWORD alphaRef;
    BYTE alphaTestEnable;
    BYTE clipping;
    D3DCULL cullMode;
    D3DBLEND destBlend;
    D3DFILLMODE fillMode;
    BYTE fogEnable;
    BYTE indexedVertexBlendEnable;
    D3DBLEND srcBlend;
    BYTE stencilEnable;
    D3DVERTEXBLENDFLAGS vertexBlend;
    D3DZBUFFERTYPE zEnable;
    DWORD stage0AlphaArg1;
    DWORD stage0AlphaArg2;
    D3DTEXTUREOP stage0AlphaOp;
    DWORD stage0ColorArg1;
    DWORD stage0ColorArg2;
    D3DTEXTUREOP stage0ColorOp;
    D3DTEXTUREFILTERTYPE sampler0MinFilter;
    D3DTEXTUREFILTERTYPE sampler0MagFilter;
    D3DTEXTUREFILTERTYPE sampler0MipFilter;
    DWORD stage0TexCoordIndex;
    D3DTEXTURETRANSFORMFLAGS stage0TextureTransformFlags;
    D3DTEXTUREOP stage1AlphaOp;
    D3DTEXTUREOP stage1ColorOp;
};

// Serial form: the 27 fields above, in the order above, each as a 32-bit little-endian value (the 8-bit
// flags widened to 32 bits: 0 false, anything else true), followed by 4 reserved bytes written as zero
// and ignored on reading. 27 x 4 + 4 = 112 bytes.
constexpr size_t kRenderStateRecordSerialSize = 112;
constexpr size_t kRenderStateRecordFieldCount = 27;

// Reads a record from exactly kRenderStateRecordSerialSize bytes.
RenderStateRecord ReadRenderStateRecord(const BYTE* bytes);
// Writes a record as kRenderStateRecordSerialSize bytes.
void WriteRenderStateRecord(const RenderStateRecord& record, BYTE* bytes);
