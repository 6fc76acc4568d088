// The .rc reader: a small preprocessor (#include, #define of objects, #undef, #if/#ifdef/#ifndef/#elif/#else/
// #endif, #pragma ignored), then the statements STRINGTABLE, LANGUAGE, DIALOG/DIALOGEX, ICON, BITMAP, CURSOR,
// RCDATA and user-defined types. MENU, ACCELERATORS and VERSIONINFO blocks are read and skipped.
// `#include <windows.h>`, `<commctrl.h>`, `<winres.h>` and their kin supply the constants an .rc uses (window,
// dialog and control styles, IDOK, ...) instead of being read.
#pragma once
#include <functional>
#include <string>

#include "rc/RcModel.h"

namespace rc {

// Reads a file the .rc includes: `path` as written and the folder of the including file; returns false when
// not found. `resolved` receives the path used (for messages and dependencies).
using SourceReader =
    std::function<bool(const std::string& path, const std::string& fromFolder, std::string& resolved, std::string& text)>;

// A reader over the file system: the including file's folder first, then `searchFolders` in order.
SourceReader FileSystemReader(std::vector<std::string> searchFolders);

// Parses `text` (the contents of `fileName`); on failure returns false with "file:line: message" in `error`.
bool ParseRc(const std::string& text, const std::string& fileName, const SourceReader& reader, Model& model,
             std::string& error);

}  // namespace rc
