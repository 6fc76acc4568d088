// Resources: the program's string table as compiled from orvanel.rc, and a test table for the rest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/KernelTestHooks.h"
#include "kernel/ResourceTable.h"

namespace {

// Checks string, raw and dialog lookups through the Windows resource calls and the layer's own
// dialog finder. The plain tests read the program's compiled strings, while the fixture swaps in a
// small table for the length of one test. Lookups then go from a type and name to a handle, and
// from that handle to the size and bytes of the record. The table in effect is shared state, so
// the fixture has to put it back after each test.
TEST(Resources, ProgramStringsLoadFromTheCompiledTable) {
    char buffer[256];
    HINSTANCE self = GetModuleHandleA(nullptr);
    ASSERT_EQ(LoadStringA(self, 1, buffer, sizeof buffer), 16);
    EXPECT_STREQ(buffer, "Orvanel [QEL 3D]");
    for (UINT id = 2100; id <= 2112; ++id) EXPECT_GT(LoadStringA(self, id, buffer, sizeof buffer), 0) << id;
    for (UINT id = 2200; id <= 2212; ++id) EXPECT_GT(LoadStringA(self, id, buffer, sizeof buffer), 0) << id;
    ASSERT_GT(LoadStringA(nullptr, 2101, buffer, sizeof buffer), 0);  // a null module is the program
    EXPECT_STREQ(buffer, "Direct3D 9.0 could not be initialized.  Please install the latest version of DirectX.");
}

TEST(Resources, LoadStringTruncatesAndFailsAsDocumented) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(nullptr, 1, buffer, 5), 4);  // at most size - 1 characters and a zero
    EXPECT_STREQ(buffer, "Orva");
    // Four characters and the zero fill indexes 0 to 4, so index 5 must keep its fill.
    EXPECT_EQ(buffer[5], 'x');
    // A size of 1 has room for the zero only: the buffer is emptied and the count is 0, the same
    // return as for a missing id.
    EXPECT_EQ(LoadStringA(nullptr, 1, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");

    std::memset(buffer, 'x', sizeof buffer);
    SetLastError(0);
    EXPECT_EQ(LoadStringA(nullptr, 2113, buffer, sizeof buffer), 0);  // missing id
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

    // Refilled because the call before left a zero in front; with size 0 not even the terminator
    // may be written.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(nullptr, 1, buffer, 0), 0);  // the ANSI function cannot hand out a pointer
    EXPECT_EQ(buffer[0], 'x');
}

const unsigned char kWave[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0};
const unsigned char kTexture[] = {0x89, 'P', 'N', 'G'};
// Each record gives its type, then its name, as either a string or a number with a null string.
// The last record claims 2 of the 4 texture bytes, so a reported size must come from the record.
const plat::RawResource kRaw[] = {
    {{"WAV", 0}, {nullptr, 127}, kWave, sizeof kWave},
    {{"DDS", 0}, {nullptr, 114}, kTexture, sizeof kTexture},
    {{nullptr, 2}, {"LOGO", 0}, kTexture, 2},
};
// The length after each text leaves out the terminating zero.
const plat::StringResource kStrings[] = {{5, "five", 4}, {9, "nine", 4}};
const plat::DialogControl kControls[] = {
    {"BUTTON", "OK", -1, 1, 10, 20, 50, 14, 0x50010001u, 0, 0},
};
const plat::DialogTemplate kDialogs[] = {
    {{nullptr, 106}, true, "Title", 0x80C800C0u, 0, 0, 0, 100, 50, "MS Shell Dlg", 8, 400, 0, 1, nullptr, nullptr,
     kControls, 1},
};
// The counts 3, 2 and 1 are written by hand and must change along with the arrays.
const plat::ResourceTable kTable = {kRaw, 3, kStrings, 2, kDialogs, 1};

class TestTable : public ::testing::Test {
protected:
    void SetUp() override { plat::test::SetResourceTable(&kTable); }
    // Null puts the program's own table back in effect.
    void TearDown() override { plat::test::SetResourceTable(nullptr); }
};

// Names may be numbers, decimal text after "#", or strings compared without case: "logo" finds
// "LOGO". RT_BITMAP is the numeric type 2, which matches the record stored with a null type
// string.
TEST_F(TestTable, FindResourceByTypeNameAndId) {
    HMODULE self = GetModuleHandleA(nullptr);
    struct Case {
        LPCSTR name;
        LPCSTR type;
        const unsigned char* data;
        DWORD size;
    };
    const Case cases[] = {
        {MAKEINTRESOURCEA(127), "WAV", kWave, sizeof kWave},
        {MAKEINTRESOURCEA(127), "wav", kWave, sizeof kWave},  // type names compare without case
        {"#114", "DDS", kTexture, sizeof kTexture},
        {"logo", RT_BITMAP, kTexture, 2},
    };
    for (const auto& c : cases) {
        HRSRC found = FindResourceA(self, c.name, c.type);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(SizeofResource(self, found), c.size);
        HGLOBAL loaded = LoadResource(self, found);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(LockResource(loaded), static_cast<const void*>(c.data));
    }
}

TEST_F(TestTable, MissingResourcesSayWhatIsMissing) {
    SetLastError(0);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(128), "WAV"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(127), "MP3"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // 114 exists as a name under "DDS" but not as a numeric type, so the two must not be mixed up.
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(114), MAKEINTRESOURCEA(114)), nullptr);
    int other = 0;
    EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&other)), 0u);  // not one of ours
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST_F(TestTable, StringsAndDialogsComeFromTheTableInEffect) {
    char buffer[16];
    EXPECT_EQ(LoadStringA(nullptr, 9, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "nine");
    // Id 1 exists in the program's table, so a 0 here shows that the test table replaces it and is
    // not merged with it.
    EXPECT_EQ(LoadStringA(nullptr, 1, buffer, sizeof buffer), 0);
    const plat::DialogTemplate* dialog = plat::FindDialogTemplate(nullptr, MAKEINTRESOURCEA(106));
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, "Title");
    ASSERT_EQ(dialog->controlCount, 1u);
    EXPECT_EQ(dialog->controls[0].id, 1);
    EXPECT_EQ(plat::FindDialogTemplate(nullptr, MAKEINTRESOURCEA(200)), nullptr);
}

}  // namespace
