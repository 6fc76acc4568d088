// Textures made from the program's "DDS" resources: the slot table, a loaded image, and what a missing or
// damaged resource gives.
#include <gtest/gtest.h>

#include <set>

#include <d3dx9.h>

#include "scene/ResourceTexture.h"
#include "support/AppResources.h"
#include "support/RecordingDevice.h"

namespace {

using orv::test::MakeDds32;
using orv::test::RecordingDevice;
using orv::test::StagedResources;

// Each test stages its resources and installs them before it loads anything. The texture limits
// leave room for the sizes used here.
class ResourceTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.caps.MaxTextureWidth = 4096;
        device.caps.MaxTextureHeight = 4096;
    }
    RecordingDevice device;
    StagedResources resources;
};

TEST_F(ResourceTextureTest, SlotsNameTheTwentyThreeLoadedResources) {
    // A set drops duplicates, so the equal size below shows that no resource is listed twice.
    const std::set<int> ids(kBuiltinTextureResources, kBuiltinTextureResources + kBuiltinTextureCount);
    EXPECT_EQ(ids.size(), size_t(kBuiltinTextureCount));
    // Slots do not follow the order of the ids: slot 10 holds 134 and slot 11 holds 133. Code that
    // uses a slot number depends on this order.
    EXPECT_EQ(kBuiltinTextureResources[10], 134);
    EXPECT_EQ(kBuiltinTextureResources[11], 133);
    EXPECT_EQ(kBuiltinTextureResources[13], 156);
    for (int unloaded : {102, 103, 104, 105}) EXPECT_EQ(ids.count(unloaded), 0u) << unloaded;
}

TEST_F(ResourceTextureTest, ADdsResourceBecomesAManagedTextureOfItsSize) {
    // Width and height differ so that swapping them would show. The colour is half-transparent red
    // in ARGB order.
    resources.AddDds(114, MakeDds32(16, 8, 0x80FF0000));
    resources.Install();
    ResourceTexture holder(114, &device);
    EXPECT_EQ(holder.resourceId, 114);
    ASSERT_NE(holder.texture, nullptr);
    D3DSURFACE_DESC desc = {};
    holder.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // One level only: no smaller mip levels are generated, though a 16 by 8 image could have five.
    EXPECT_EQ(holder.texture->GetLevelCount(), 1u);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(holder.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), 0x80FF0000u);
    holder.texture->UnlockRect(0);
    holder.ReleaseTexture();
    EXPECT_EQ(holder.texture, nullptr);
    // The holder still exists here, so ReleaseTexture itself must have dropped the last reference.
    EXPECT_EQ(device.LiveObjects(), 0);
}

TEST_F(ResourceTextureTest, WhatYieldsNoTextureLeavesTheHolderEmpty) {
    std::vector<BYTE> damaged = MakeDds32(4, 4, 0);
    // A DDS file starts with 128 bytes of magic and header, so 100 bytes cannot describe an image.
    damaged.resize(100);  // cut inside the header
    resources.AddDds(117, damaged);
    resources.Install();
    struct Case {
        int id;
        HRESULT hr;
    };
    const Case cases[] = {
        {118, E_FAIL},  // no such resource
        {117, D3DXERR_INVALIDDATA},
        {0, E_FAIL},
    };
    for (const Case& c : cases) {
        // A non-null marker, never dereferenced, which shows that the load writes null itself when
        // it fails.
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(LoadResourceTexture(&device, c.id, &texture), c.hr) << c.id;
        EXPECT_EQ(texture, nullptr) << c.id;
        // A constructor returns no HRESULT, so a null texture is how the holder reports the same
        // failure.
        ResourceTexture holder(c.id, &device);
        EXPECT_EQ(holder.texture, nullptr) << c.id;
    }
}

TEST_F(ResourceTextureTest, AFailedTextureCreationIsPassedOn) {
    resources.AddDds(114, MakeDds32(4, 4, 0));
    resources.Install();
    // The resource itself is valid, so the error can only come from the device, and it has to
    // reach the caller unchanged.
    device.FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(LoadResourceTexture(&device, 114, &texture), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
}

}  // namespace
