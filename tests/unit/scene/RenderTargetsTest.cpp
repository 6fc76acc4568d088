// The render-target set: made in order on restore, stopping at the first failure, and emptied on loss.
#include <gtest/gtest.h>

#include "scene/RenderTargets.h"
#include "support/RecordingDevice.h"

namespace {

using orv::test::RecordingDevice;

// Gives each test a fresh device whose limits allow the textures. The display mode is 16-bit on
// purpose: it tells a target that follows the display from the small textures, which stay 32-bit.
class RenderTargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.caps.MaxTextureWidth = 4096;
        device.caps.MaxTextureHeight = 4096;
        device.displayMode = {1024, 768, 60, D3DFMT_R5G6B5};
    }
    RecordingDevice device;
};

TEST_F(RenderTargetsTest, RestoreMakesTheTargetInTheDisplayFormatAndSmallTexturesIn32Bits) {
    RenderTargets targets(&device);
    ASSERT_EQ(targets.Restore(), S_OK);
    // These stop the test on a null pointer, because the textures are dereferenced below.
    ASSERT_NE(targets.targetTexture, nullptr);
    ASSERT_NE(targets.surface, nullptr);
    ASSERT_NE(targets.renderToSurface, nullptr);
    ASSERT_NE(targets.textureA, nullptr);
    ASSERT_NE(targets.textureB, nullptr);

    D3DSURFACE_DESC desc = {};
    targets.targetTexture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
    // Direct3D 9 requires default-pool resources to be released before a device reset, which is
    // why the set can be emptied and made again.
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    for (IDirect3DTexture9* small : {targets.textureA, targets.textureB}) {
        small->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, 64u);
        EXPECT_EQ(desc.Height, 64u);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    }
    targets.Invalidate();
    EXPECT_EQ(targets.targetTexture, nullptr);
    EXPECT_EQ(targets.surface, nullptr);
    EXPECT_EQ(targets.renderToSurface, nullptr);
    EXPECT_EQ(targets.textureA, nullptr);
    EXPECT_EQ(targets.textureB, nullptr);
    // The holder is still alive here, so it is Invalidate and not the destructor that released
    // everything, the managed textures included.
    EXPECT_EQ(device.LiveObjects(), 0);
}

TEST_F(RenderTargetsTest, RestoreStopsAtTheFirstFailure) {
    // The textures are made in the order target, A, B; the render-to-surface object between target and A.
    struct Case {
        int failingTexture;  // 0 target, 1 A, 2 B
        HRESULT hr;
        bool target, a, b;
    };
    const Case cases[] = {{0, D3DERR_OUTOFVIDEOMEMORY, false, false, false},
                          {1, E_OUTOFMEMORY, true, false, false},
                          {2, D3DERR_INVALIDCALL, true, true, false}};
    for (const Case& c : cases) {
        // A device for each case keeps the call count and the planned failure apart from the other
        // cases.
        RecordingDevice d;
        d.caps = device.caps;
        d.displayMode = device.displayMode;
        // The last argument is the number of CreateTexture calls that succeed first: with 1 the
        // target is made and texture A fails.
        d.FailNext("CreateTexture", c.hr, c.failingTexture);
        RenderTargets targets(&d);
        EXPECT_EQ(targets.Restore(), c.hr) << c.failingTexture;
        EXPECT_EQ(targets.targetTexture != nullptr, c.target) << c.failingTexture;
        EXPECT_EQ(targets.textureA != nullptr, c.a) << c.failingTexture;
        EXPECT_EQ(targets.textureB != nullptr, c.b) << c.failingTexture;
        // With A failing there are two calls, so B was never tried. What was made before the
        // failure stays in the holder.
        EXPECT_EQ(d.CallsOf("CreateTexture").size(), size_t(c.failingTexture + 1));
    }
}

TEST_F(RenderTargetsTest, SmallTexturesThatCannotBe32BitFailTheRestore) {
    device.refusedFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
    RenderTargets targets(&device);
    // A failed HRESULT is negative; the test does not fix which code comes back.
    EXPECT_LT(targets.Restore(), 0);
    EXPECT_EQ(targets.textureA, nullptr);
}

TEST_F(RenderTargetsTest, RestoringAgainOrDeletingLeavesNothingBehind) {
    {
        RenderTargets targets(&device);
        ASSERT_EQ(targets.Restore(), S_OK);
        // Restoring without a loss in between has to release the first set, or its objects would
        // still count at the end.
        ASSERT_EQ(targets.Restore(), S_OK);
        // A restore that fails half-way, then the holder deleted without a loss.
        device.FailNext("CreateTexture", E_OUTOFMEMORY, 1);
        EXPECT_EQ(targets.Restore(), E_OUTOFMEMORY);
    }
    // Counted after the inner scope closes, so the holder's destructor has already released the
    // target left by the failed restore.
    EXPECT_EQ(device.LiveObjects(), 0);
}

}  // namespace
