// The text the saver shows for a failure code, from the program's string table.
#include <gtest/gtest.h>

#include <string>

#include "saver/SaverShell.h"

namespace {

// One row of the table: the text expected for a code, and whether ErrorText reports that it found
// the code.
struct ErrorCase {
    HRESULT code;
    const char* text;
    BOOL known;  // the code has a row of its own
};

// The class adds nothing to its base; it gives the parameterized suite its name.
class ErrorTextRule : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTextRule, MapsCodeToText) {
    const ErrorCase& c = GetParam();
    SaverShell shell;
    // The buffer starts with other text, so a code without a row must still overwrite it and not
    // just return FALSE.
    char buffer[512] = "left over";
    EXPECT_EQ(shell.ErrorText(c.code, buffer, sizeof(buffer)), c.known) << std::hex << c.code;
    EXPECT_STREQ(buffer, c.text) << std::hex << c.code;
}

// Fallback text for codes without a row, which ErrorText writes while returning FALSE.
const char Unspecified[] = "There was an unspecified problem with this screen saver.";

// The rows without an entry of their own include S_OK, so even a success code gives the
// unspecified text and FALSE.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorTextRule,
    testing::Values(
        ErrorCase{E_FAIL, Unspecified, FALSE},
        ErrorCase{(HRESULT)0x82000001L,
                  "Direct3D 9.0 could not be initialized.  Please install the latest version of DirectX.", TRUE},
        ErrorCase{(HRESULT)0x82000007L, "Could not initialize the screen saver.", TRUE},
        ErrorCase{(HRESULT)0x8200000eL, "Could not create the Direct3D device.", TRUE},
        ErrorCase{(HRESULT)0x82000003L, "Could not find any compatible Direct3D devices.", TRUE},
        ErrorCase{(HRESULT)0x82000005L, "No hardware-accelerated Direct3D devices were found.", TRUE},
        ErrorCase{(HRESULT)0x82000006L,
                  "This screen saver requires functionality that is not available on your Direct3D hardware "
                  "accelerator.",
                  TRUE},
        ErrorCase{(HRESULT)0x82000009L,
                  "This screen saver requires functionality that is not available on your Direct3D hardware "
                  "accelerator with the current desktop display settings.",
                  TRUE},
        ErrorCase{(HRESULT)0x8200000bL, "Could not load required media.", TRUE},
        ErrorCase{(HRESULT)0x8200000cL, "Could not reset the Direct3D device.", TRUE},
        ErrorCase{(HRESULT)0x8007000eL, "Not enough memory.", TRUE},
        ErrorCase{(HRESULT)0x8876017cL, "Not enough video memory.", TRUE},
        ErrorCase{(HRESULT)0x8200000fL, "No preview available", TRUE},
        // A hook failure has no row of its own.
        ErrorCase{(HRESULT)0x8200000dL, Unspecified, FALSE}, ErrorCase{S_OK, Unspecified, FALSE},
        ErrorCase{(HRESULT)0x88760868L, Unspecified, FALSE}));

// Twelve bytes hold eleven characters and the terminator, so "Could not load required media." is
// cut after the "l" and the result is still a terminated string.
TEST(ErrorText, CutsToTheBuffer) {
    SaverShell shell;
    char buffer[12];
    shell.ErrorText((HRESULT)0x8200000bL, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "Could not l");
}

// The second call replaces the first code, while the flag stays at 1 and does not count errors.
TEST(ErrorText, RecordedErrorKeepsFlagAndLatestCode) {
    SaverShell shell;
    shell.RecordError((HRESULT)0x8200000eL);
    shell.RecordError((HRESULT)0x82000003L);
    EXPECT_EQ(shell.errorPending, 1);
    EXPECT_EQ(shell.errorCode, (HRESULT)0x82000003L);
}

}  // namespace
