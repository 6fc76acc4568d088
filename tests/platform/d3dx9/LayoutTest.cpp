// The D3DX texture structures and constants keep their documented layouts and values.
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <cstddef>

// Callers exchange these as raw memory and plain numbers, so a moved field or changed value would
// still compile and fail only at run time.
TEST(D3dxTexLayout, StructuresAndConstantsAsDocumented) {
    EXPECT_EQ(sizeof(D3DXIMAGE_INFO), 28u);
    // Four 4-byte fields come first, hence 16; the resource type then separates this field from
    // the file format at 24.
    EXPECT_EQ(offsetof(D3DXIMAGE_INFO, Format), 16u);
    EXPECT_EQ(offsetof(D3DXIMAGE_INFO, ImageFileFormat), 24u);
    EXPECT_EQ(sizeof(D3DXRTS_DESC), 20u);
    EXPECT_EQ(offsetof(D3DXRTS_DESC, DepthStencilFormat), 16u);
    EXPECT_EQ(D3DX_DEFAULT, 0xFFFFFFFFu);
    EXPECT_EQ(D3DX_DEFAULT_NONPOW2, 0xFFFFFFFEu);
    EXPECT_EQ(D3DX_FROM_FILE, 0xFFFFFFFDu);
    EXPECT_EQ(DWORD(D3DFMT_FROM_FILE), 0xFFFFFFFDu);
    EXPECT_EQ(D3DX_FILTER_NONE, 1);
    EXPECT_EQ(D3DX_FILTER_BOX, 5);
    EXPECT_EQ(D3DXERR_INVALIDDATA, HRESULT(0x88760B59));
    EXPECT_EQ(D3DXIFF_PNG, 3);
    EXPECT_EQ(D3DXIFF_DDS, 4);
}
