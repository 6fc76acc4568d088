// The program's own texture resources fill every resource-texture slot: 22 DDS images and the glyph atlas,
// whose PNG data becomes a 512 x 512 texture.
#include <gtest/gtest.h>

#include "AppFixture.h"

namespace orv::test {
namespace {

class AppProgramResources : public AppFixture {};

TEST_F(AppProgramResources, EverySlotGetsItsTexture) {
    AttachDevices(1);
    OpenScreens();
    for (int slot = 0; slot < kBuiltinTextureCount; ++slot) {
        ASSERT_NE(app->builtinTextures[slot], nullptr) << slot;
        IDirect3DTexture9* texture = app->builtinTextures[slot]->texture;
        ASSERT_NE(texture, nullptr) << "resource " << kBuiltinTextureResources[slot];
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        // Power-of-two sizes, one level, in the managed pool.
        EXPECT_EQ(desc.Width & (desc.Width - 1), 0u) << slot;
        EXPECT_EQ(desc.Height & (desc.Height - 1), 0u) << slot;
        EXPECT_EQ(texture->GetLevelCount(), 1u) << slot;
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED) << slot;
        if (slot == 13) {
            EXPECT_EQ(desc.Width, 512u);
            EXPECT_EQ(desc.Height, 512u);
        }
    }
}

}  // namespace
}  // namespace orv::test
