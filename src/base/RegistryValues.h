// Reading and writing the registry values the settings are stored in.
#pragma once
#include <windows.h>

// A REG_DWORD value of the key: true, with `value` set, when it exists with that type and size; anything else
// leaves `value` as it is.
bool ReadDword(HKEY key, const char* name, DWORD* value);

// Writes a REG_DWORD value; the registry's status.
LONG WriteDword(HKEY key, const char* name, DWORD value);

// Keeps the first failure of a series of writes in `first`.
void KeepFirstFailure(LONG* first, LONG status);
