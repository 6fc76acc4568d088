/*
 * Moves DWORD values through the ANSI registry calls and folds the statuses of several writes into
 * one.
 */
#include "base/RegistryValues.h"

bool ReadDword(HKEY key, const char* name, DWORD* value) {
    DWORD type = 0, data = 0, size = sizeof(data);
    // size goes in as the capacity and comes back as the stored length, hence its check.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(data)) {
        return false;
    }
    *value = data;
    return true;
}

LONG WriteDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

void KeepFirstFailure(LONG* first, LONG status) {
    if (*first == ERROR_SUCCESS) *first = status;
}
