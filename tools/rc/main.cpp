// orv_tool_rc: compiles an .rc file into the C++ resource table of the Linux build.
//   orv_tool_rc [--search DIR]... [--depfile FILE] --output FILE.cpp INPUT.rc
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rc/RcEmitter.h"
#include "rc/RcParser.h"

namespace {

std::string EscapeForDepfile(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// Returns 2, so a wrong command line can be told from a failed compile or write, which gives 1.
int Usage() {
    std::fprintf(stderr, "usage: orv_tool_rc [--search DIR]... [--depfile FILE] --output FILE.cpp INPUT.rc\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> search;
    std::string output;
    std::string depfile;
    std::string input;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option in last place has no value, fails this test and ends in Usage through its
        // leading dash. Repeated --search folders add up in order; for the other two the last
        // value wins.
        if ((arg == "--search" || arg == "--output" || arg == "--depfile") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--search") search.push_back(value);
            if (arg == "--output") output = value;
            if (arg == "--depfile") depfile = value;
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return Usage();
        }
    }
    if (input.empty() || output.empty()) return Usage();
    // Absolute paths: the generated source names its files for the assembler, which runs elsewhere.
    input = std::filesystem::absolute(input).lexically_normal().string();
    for (auto& folder : search) folder = std::filesystem::absolute(folder).lexically_normal().string();

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", input.c_str());
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    rc::Model model;
    std::string error;
    if (!rc::ParseRc(text.str(), input, rc::FileSystemReader(search), model, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string cpp;
    std::vector<std::string> files;
    if (!rc::EmitTable(model, input, search, cpp, files, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The table goes to a neighbouring file first, so a failed write leaves the previous output as
    // it was. The inner block closes the stream, which flushes it, before the rename.
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << cpp;
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", output.c_str());
        return 1;
    }
    // Written last, once the output is in place. The output path is used as it was given, so the
    // rule's target matches the name the build passed; the prerequisites are the files reported by
    // the parser and by the emitter.
    if (!depfile.empty()) {
        std::ofstream dep(depfile, std::ios::trunc);
        dep << EscapeForDepfile(output) << ":";
        for (const auto& f : model.includedFiles) dep << " \\\n  " << EscapeForDepfile(f);
        for (const auto& f : files) dep << " \\\n  " << EscapeForDepfile(f);
        dep << "\n";
    }
    return 0;
}
