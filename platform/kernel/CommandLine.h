// The Windows command line of the program, built from argv with the quoting Windows programs expect, so
// that a parser following the Windows rules gets the same arguments back.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Quotes one argument (not the program name) when it is empty or holds a space, tab or quote, doubling the
// backslashes that precede a quote or the closing quote.
std::string QuoteArgument(const std::string& argument);

// The whole command line: the program name (quoted when it holds a space or tab), then each argument.
std::string BuildCommandLine(const std::vector<std::string>& arguments);

// Where the arguments start in a command line: after the program name and the blanks that follow it (what
// WinMain receives as lpCmdLine).
size_t ArgumentsOffset(const std::string& commandLine);

// Sets the program's command line from main's arguments; returns the lpCmdLine to hand to WinMain. The text
// lives for the rest of the process.
char* SetProgramCommandLine(int argc, char** argv);

}  // namespace plat
