// The SDK-named headers keep the Windows sizes and layouts that stored data and the Windows build rely on.
#include <windows.h>
#include <d3d9types.h>
#include <gtest/gtest.h>

// Pins the byte sizes of Windows scalar and Direct3D types and the sign rule of result codes, so
// that a host whose native widths differ, such as an 8-byte long, fails here.
TEST(Layout, ScalarTypesHaveWindowsSizes) {
    EXPECT_EQ(sizeof(DWORD), 4u);
    EXPECT_EQ(sizeof(LONG), 4u);
    EXPECT_EQ(sizeof(WORD), 2u);
    EXPECT_EQ(sizeof(BOOL), 4u);
    EXPECT_EQ(sizeof(HRESULT), 4u);
    EXPECT_EQ(sizeof(WPARAM), sizeof(void*));
    EXPECT_EQ(sizeof(LPARAM), sizeof(void*));
    EXPECT_EQ(sizeof(GUID), 16u);
}

TEST(Layout, StructuresHaveWindowsLayouts) {
    EXPECT_EQ(sizeof(RECT), 16u);
    EXPECT_EQ(sizeof(POINT), 8u);
    EXPECT_EQ(sizeof(LARGE_INTEGER), 8u);
    EXPECT_EQ(sizeof(D3DMATRIX), 64u);
    // Four colours of four floats and one float for power: 4 * 16 + 4 = 68.
    EXPECT_EQ(sizeof(D3DMATERIAL9), 68u);
    EXPECT_EQ(sizeof(D3DVECTOR), 12u);
}

TEST(Layout, FailureCodesTestBySign) {
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(FAILED(E_OUTOFMEMORY));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    // Error 2 sits in the low 16 bits, below facility 7 and the failure bit.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), (HRESULT)0x80070002L);
    EXPECT_EQ(MAKEINTRESOURCEA(151), (LPSTR)(uintptr_t)151);
    EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCEA(151)));
}
