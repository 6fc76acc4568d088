// Turns a parsed .rc into the C++ table the Linux layer serves resources from (kernel/ResourceTable.h).
#pragma once
#include <string>
#include <vector>

#include "rc/RcModel.h"

namespace rc {

// Finds every file resource (in the folder of the .rc, then `searchFolders`) and writes the table's source
// into `cpp`. Files are embedded with the assembler's .incbin, so large textures cost no compile time.
// `dependencies` receives the files read. False with `error` when a file is missing or malformed.
bool EmitTable(const Model& model, const std::string& rcPath, const std::vector<std::string>& searchFolders,
               std::string& cpp, std::vector<std::string>& dependencies, std::string& error);

// A C++ string literal holding `bytes` exactly.
std::string CppStringLiteral(const std::string& bytes);

}  // namespace rc
