// Seam between platform/kernel (LoadLibraryA, GetProcAddress, FreeLibrary) and the folders that provide
// built-in modules (user provides "USER32" with the multi-monitor functions). Tests register their own
// modules the same way (the Windows 9x password modules, optional libraries).
#pragma once
#include <windows.h>

#include <cstddef>

namespace plat {

// A function as an export; the detour through void (*)() keeps -Wcast-function-type quiet.
template <typename Function>
FARPROC AsFarProc(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

struct ModuleExport {
    const char* name;
    FARPROC proc;
};

// Adds a module (or more exports to one already there). Names compare case-insensitively, a name without
// an extension means ".DLL", and a path before the name is ignored, as LoadLibraryA does. The module stays
// loadable until unregistered. A folder that provides a module calls this from a static initialiser in a
// file the program links anyway (one with functions the program calls directly), or before first use.
void RegisterBuiltinModule(const char* name, const ModuleExport* exports, size_t count);

// Removes a module; its handles stop working (GetProcAddress and FreeLibrary fail on them).
void UnregisterBuiltinModule(const char* name);

// The program's own module handle (what GetModuleHandleA(NULL) and WinMain's instance are).
HINSTANCE ProgramInstance();

}  // namespace plat
