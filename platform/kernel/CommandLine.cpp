// Command line building and GetCommandLineA.
#include "kernel/CommandLine.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "kernel/KernelTestHooks.h"

namespace {

// Turns an argument list into one Windows-style command line and keeps that text in a single
// process-wide string. The text comes from main's arguments, from a test's list or, when nothing
// was stored before the first query, from /proc/self/cmdline. All three routes pass through
// BuildCommandLine and then Store, which relies on its caller holding g_lock. ArgumentsOffset
// splits the finished line again, so it has to agree with how BuildCommandLine quotes the program
// name.
std::mutex g_lock;
std::string* g_commandLine = nullptr;  // never freed: GetCommandLineA's answer lives as long as the process

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The kernel ends each argument with a zero byte, so "game\0-w\0" gives "game" and "-w". Two zeros
// in a row keep an empty argument, and an unreadable file gives an empty list.
std::vector<std::string> ArgumentsOfThisProcess() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\0', start);
        arguments.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

void Store(const std::string& line) {
    if (g_commandLine == nullptr) {
        g_commandLine = new std::string(line);
    } else {
        *g_commandLine = line;
    }
}

}  // namespace

namespace plat {

std::string QuoteArgument(const std::string& argument) {
    // An empty argument must be quoted, or it would vanish among the blanks.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // A parser halves the backslashes before a quote, and the odd one left escapes it: one
            // backslash and a quote become three backslashes and a quote.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // Without the doubling, an argument ending in a backslash would escape its own closing quote.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string BuildCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    if (!arguments.empty()) {
        // The program name is read up to the next quote, without escapes: quotes inside it cannot be kept.
        std::string name;
        for (char c : arguments[0]) {
            if (c != '"') name += c;
        }
        const bool quote = name.empty() || name.find_first_of(" \t") != std::string::npos;
        line = quote ? "\"" + name + "\"" : name;
    }
    for (size_t i = 1; i < arguments.size(); ++i) {
        line += ' ';
        line += QuoteArgument(arguments[i]);
    }
    return line;
}

// For `"my game" -w` the closing quote is at 8, the blank at 9 and the result is 10. With no
// arguments the result is the line's length, which points at the terminator.
size_t ArgumentsOffset(const std::string& commandLine) {
    size_t i = 0;
    if (i < commandLine.size() && commandLine[i] == '"') {
        ++i;
        while (i < commandLine.size() && commandLine[i] != '"') ++i;
        if (i < commandLine.size()) ++i;
    } else {
        while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
    }
    while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
    return i;
}

char* SetProgramCommandLine(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    std::lock_guard<std::mutex> guard(g_lock);
    Store(BuildCommandLine(arguments));
    return g_commandLine->data() + ArgumentsOffset(*g_commandLine);
}

}  // namespace plat

namespace plat::test {
void SetCommandLine(const std::vector<std::string>& arguments) {
    std::lock_guard<std::mutex> guard(g_lock);
    Store(plat::BuildCommandLine(arguments));
}
}  // namespace plat::test

extern "C" LPSTR WINAPI GetCommandLineA(void) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_commandLine == nullptr) Store(plat::BuildCommandLine(ArgumentsOfThisProcess()));
    return g_commandLine->data();
}
