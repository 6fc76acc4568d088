// The constants the SDK headers give an .rc file, by header: what `#include <windows.h>` and its kin define
// for the resource compiler. Values are the documented ones.
#pragma once
#include <cstdint>
#include <string>

namespace rc {

struct BuiltinSymbol {
    const char* name;
    int64_t value;
    const char* text;  // a string constant (class names) when not null
};

// The symbols of the SDK header `header` (file name only, any case); false when the compiler does not know
// the header. `count` receives the number of symbols.
bool BuiltinHeaderSymbols(const std::string& header, const BuiltinSymbol** symbols, size_t* count,
                          const char** alsoIncludes);

}  // namespace rc
