// The saver's mode and parent window from its command line.
#include "saver/SaverShell.h"

namespace {

// Reads the decimal number at `text`; zero when it does not fit a 32-bit window number.
UINT_PTR ReadWindowNumber(const char* text) {
    unsigned long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<unsigned>(*text - '0');
        if (value > 0xFFFFFFFFull) {
            return 0;
        }
    }
    return static_cast<UINT_PTR>(value);
}

}  // namespace

SaverMode SaverShell::ReadCommandLine(const char* commandLine) {
    parentWindow = nullptr;
    if (commandLine == nullptr) {
        return ModeSettings;
    }
    const char* p = commandLine;
    // The program name, quoted or up to the first blank.
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') {
            ++p;
        }
        if (*p == '"') {
            ++p;
        }
    } else {
        while (*p != '\0' && *p != ' ') {
            ++p;
        }
        if (*p == ' ') {
            ++p;
        }
    }
    while (*p != '\0' && *p != '/' && *p != '-') {
        ++p;
    }
    if (*p == '\0') {
        return ModeSettings;
    }
    ++p;
    SaverMode result;
    switch (*p) {
    case 'a':
    case 'A':
        result = ModePasswordChange;
        break;
    case 'c':
    case 'C':
        result = ModeSettings;
        break;
    case 'p':
    case 'P':
        result = ModePreview;
        break;
    case 't':
    case 'T':
        result = ModeTest;
        break;
    default:
        return ModeFullScreen;
    }
    if (result != ModeTest) {
        ++p;
        while (*p != '\0' && (*p < '0' || *p > '9')) {
            ++p;
        }
        if (*p != '\0') {
            parentWindow = reinterpret_cast<HWND>(ReadWindowNumber(p));
        }
    }
    return result;
}
