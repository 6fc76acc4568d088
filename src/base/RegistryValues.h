// Reading the registry values the settings are stored in.
#pragma once
#include <windows.h>

// A REG_DWORD value of the key: true, with `value` set, when it exists with that type and size; anything else
// leaves `value` as it is.
bool ReadDword(HKEY key, const char* name, DWORD* value);
