// The command line main builds from argv: a Windows parser must get the same arguments back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/CommandLine.h"
#include "kernel/KernelTestHooks.h"

namespace {

// The argument rules of the Microsoft C runtime (2n backslashes + quote: n backslashes and a quote toggles;
// 2n+1 backslashes + quote: n backslashes and a literal quote), used as the oracle.
std::vector<std::string> ParseLikeWindows(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    // Program name: up to the next quote when quoted, else up to a blank; no escapes.
    std::string name;
    if (i < line.size() && line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') name += line[i++];
        // Steps over the closing quote; a name whose quote is never closed simply runs to the end
        // of the line.
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') name += line[i++];
    }
    // The name is pushed even when empty, so the result has at least one element.
    out.push_back(name);
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // Two backslashes and a quote give one backslash and toggle quoting; three give
                // one backslash and a literal quote.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, '\\');
                // After a run of backslashes the next character may be a blank that ends the
                // argument, so it is tested again before it is taken.
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
            }
        }
        // An argument of just two quotes arrives here empty and is still kept, which is how empty
        // arguments survive the round trip.
        out.push_back(arg);
    }
    return out;
}

struct QuoteCase {
    std::string argument;
    std::string quoted;
};

// Quotes are added for blanks, tabs, embedded quotes and the empty argument. A backslash is
// doubled only where a quote follows it: the last one in "C:\my dir\" would otherwise escape the
// closing quote, while "C:\dir\" needs no quotes and stays as it is. Two backslashes before a
// literal quote become 2 * 2 + 1 = 5.
TEST(CommandLine, ArgumentsAreQuotedAsWindowsExpects) {
    const QuoteCase cases[] = {
        {"/s", "/s"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::QuoteArgument(c.argument), c.quoted) << c.argument;
}

// Checks the round trip rather than the exact text, so the quoting style may change as long as the
// parser above recovers each argument.
TEST(CommandLine, WindowsParserGetsTheArgumentsBack) {
    const std::vector<std::vector<std::string>> cases = {
        {"/usr/bin/orvanel", "/s"},
        {"/opt/my apps/orvanel", "/p", "12345"},
        {"orvanel", "", "x"},
        {"orvanel", "with space", "quote\"inside", "trailing\\", "both \\\"x\\\" \\"},
        {"orvanel", "\\\\server\\share", "a\\\\\\\"b"},
    };
    for (const auto& arguments : cases) {
        const std::string line = plat::BuildCommandLine(arguments);
        EXPECT_EQ(ParseLikeWindows(line), arguments) << line;
    }
}

// The offset skips the name, its quotes and the blanks after it: 17 + 3 = 20 in the second case.
// With no arguments it must equal the line's length, since substr throws for anything larger.
TEST(CommandLine, WinMainGetsTheTextAfterTheProgramName) {
    struct Case {
        std::string line;
        std::string arguments;
    };
    const Case cases[] = {
        {"orvanel /s", "/s"},
        {"\"/my dir/orvanel\"   /p 42", "/p 42"},
        {"orvanel", ""},
        {"orvanel\t/c:1234", "/c:1234"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line.substr(plat::ArgumentsOffset(c.line)), c.arguments) << c.line;
}

TEST(CommandLine, GetCommandLineAnswersWhatMainSet) {
    std::string program = "/x y/orvanel";
    std::string a = "/p";
    std::string b = "77";
    // The array has no null pointer at its end, so the count of 3 is what bounds it.
    char* argv[] = {program.data(), a.data(), b.data()};
    char* arguments = plat::SetProgramCommandLine(3, argv);
    EXPECT_STREQ(GetCommandLineA(), "\"/x y/orvanel\" /p 77");
    EXPECT_STREQ(arguments, "/p 77");
    plat::test::SetCommandLine({"orvanel", "/s"});
    EXPECT_STREQ(GetCommandLineA(), "orvanel /s");
}

}  // namespace
