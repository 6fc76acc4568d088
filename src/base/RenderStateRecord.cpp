#include "base/RenderStateRecord.h"

namespace {

DWORD ReadLe32(const BYTE* p) {
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

void WriteLe32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}

// One visitor walks the fields in serial order for both directions, so reader and writer cannot drift.
template <class Visit>
void ForEachField(RenderStateRecord& r, Visit&& visit) {
    visit(r.alphaBlendEnable);
    visit(r.alphaFunc);
    visit(r.alphaRef);
    visit(r.alphaTestEnable);
    visit(r.clipping);
    visit(r.cullMode);
    visit(r.destBlend);
    visit(r.fillMode);
    visit(r.fogEnable);
    visit(r.indexedVertexBlendEnable);
    visit(r.srcBlend);
    visit(r.stencilEnable);
    visit(r.vertexBlend);
    visit(r.zEnable);
    visit(r.stage0AlphaArg1);
    visit(r.stage0AlphaArg2);
    visit(r.stage0AlphaOp);
    visit(r.stage0ColorArg1);
    visit(r.stage0ColorArg2);
    visit(r.stage0ColorOp);
    visit(r.sampler0MinFilter);
    visit(r.sampler0MagFilter);
    visit(r.sampler0MipFilter);
    visit(r.stage0TexCoordIndex);
    visit(r.stage0TextureTransformFlags);
    visit(r.stage1AlphaOp);
    visit(r.stage1ColorOp);
}

// The Direct3D enumerations span 0 to 0x7FFFFFFF; a larger stored value (which no state takes) is read as
// that largest value rather than forced into an enumeration that cannot hold it.
template <class T>
void Assign(T& field, DWORD value) {
    field = static_cast<T>(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
}

void Assign(BYTE& field, DWORD value) { field = value != 0 ? 1 : 0; }

}  // namespace

RenderStateRecord ReadRenderStateRecord(const BYTE* bytes) {
    RenderStateRecord record{};
    const BYTE* p = bytes;
    ForEachField(record, [&p](auto& field) {
        Assign(field, ReadLe32(p));
        p += 4;
    });
    return record;
}

void WriteRenderStateRecord(const RenderStateRecord& record, BYTE* bytes) {
    RenderStateRecord copy = record;
    BYTE* p = bytes;
    ForEachField(copy, [&p](auto& field) {
        WriteLe32(p, static_cast<DWORD>(field));
        p += 4;
    });
    for (size_t i = kRenderStateRecordFieldCount * 4; i < kRenderStateRecordSerialSize; ++i) bytes[i] = 0;
}
