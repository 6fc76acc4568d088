// The mode and parent window a command line gives.
#include <gtest/gtest.h>

#include "saver/SaverShell.h"

namespace {

struct CommandLineCase {
    const char* commandLine;
    SaverMode mode;
    UINT_PTR parent;
};

class CommandLineRule : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineRule, GivesModeAndParent) {
    const CommandLineCase& c = GetParam();
    SaverShell shell;
    shell.parentWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(77));  // always reset first
    EXPECT_EQ(shell.ReadCommandLine(c.commandLine), c.mode) << c.commandLine;
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(shell.parentWindow), c.parent) << c.commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRule,
    testing::Values(CommandLineCase{"", ModeSettings, 0}, CommandLineCase{"orvanel.scr", ModeSettings, 0},
                    CommandLineCase{"orvanel.scr ", ModeSettings, 0},
                    CommandLineCase{"orvanel.scr /s", ModeFullScreen, 0},
                    CommandLineCase{"orvanel.scr -S", ModeFullScreen, 0},
                    CommandLineCase{"orvanel.scr /x", ModeFullScreen, 0},
                    CommandLineCase{"orvanel.scr /t", ModeTest, 0}, CommandLineCase{"orvanel.scr /T 55", ModeTest, 0},
                    CommandLineCase{"orvanel.scr /c", ModeSettings, 0},
                    CommandLineCase{"orvanel.scr /c:1234", ModeSettings, 1234},
                    CommandLineCase{"orvanel.scr /C 1234", ModeSettings, 1234},
                    CommandLineCase{"orvanel.scr /p 98765", ModePreview, 98765},
                    CommandLineCase{"orvanel.scr /P", ModePreview, 0},
                    CommandLineCase{"orvanel.scr /a 42", ModePasswordChange, 42},
                    CommandLineCase{"orvanel.scr -a", ModePasswordChange, 0},
                    // A minus inside a quoted program name is part of the name; one after it is a switch.
                    CommandLineCase{"\"C:\\my-savers\\orvanel.scr\"", ModeSettings, 0},
                    CommandLineCase{"\"C:\\my-savers\\orvanel.scr\" -t", ModeTest, 0},
                    CommandLineCase{"\"/usr/bin/orvanel\" /p 29360129", ModePreview, 29360129},
                    // An unquoted name ends at the first blank.
                    CommandLineCase{"orvanel-x /p 7", ModePreview, 7},
                    CommandLineCase{"\"unterminated /p 3", ModeSettings, 0},
                    // A number too large for a window handle gives no parent.
                    CommandLineCase{"orvanel.scr /p 99999999999999999999999", ModePreview, 0},
                    CommandLineCase{"orvanel.scr /p 4294967295", ModePreview, 4294967295u}));

TEST(CommandLine, NullTextIsSettings) {
    SaverShell shell;
    EXPECT_EQ(shell.ReadCommandLine(nullptr), ModeSettings);
    EXPECT_EQ(shell.parentWindow, nullptr);
}

}  // namespace
