// RenderStateManager: applies RenderStateRecords to the application's current device and fills them with
// the application's and the effects' defaults; and the six state blocks the application records on every
// device restore.
#pragma once
#include <d3d9.h>

#include "base/RenderStateRecord.h"

class RenderStateManager {
public:
    // currentDevice points at the application's current-device slot, read on every apply, so a record
    // goes to whichever screen device is current at the time.
    explicit RenderStateManager(IDirect3DDevice9* const* currentDevice);
    virtual ~RenderStateManager() = default;

    // Some thirty device calls in a fixed order; their results are not checked.
    void ApplyRenderStates(const RenderStateRecord& record) const;
    static void FillAppDefaults(RenderStateRecord* record);
    static void FillEffectDefaults(RenderStateRecord* record);

private:
    IDirect3DDevice9* const* currentDevice;
};

constexpr int kAppStateBlockCount = 6;

// Records the application's six state blocks into blocks (recorded in the order 0, 1, 3, 4, 5, 2). Returns
// the first failing device code; the blocks recorded until then stay in the array for the release.
HRESULT RecordAppStateBlocks(IDirect3DDevice9* device, IDirect3DStateBlock9* blocks[kAppStateBlockCount]);
// Releases every block and clears its slot.
void ReleaseAppStateBlocks(IDirect3DStateBlock9* blocks[kAppStateBlockCount]);
