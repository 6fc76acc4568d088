// The module table behind LoadLibraryA: only modules the layer (or a test) registered can be loaded.
// Also the version the layer reports.
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "internal/module_table.h"
#include "kernel/KernelTestHooks.h"

namespace {

// Answers module calls from a table in memory instead of loading library files.
// RegisterBuiltinModule fills the table, LoadLibraryA and GetModuleHandleA look modules up by
// name, and GetProcAddress and FreeLibrary find them again by handle. Names pass through Normalise
// both when stored and when looked up, so the two sides must keep using it. The table's lock is
// held around each of these accesses. The program itself has a handle of its own outside the
// table, and the file name and version calls do not use the table at all.
struct Module {
    std::string name;
    std::map<std::string, FARPROC> exports;
    long loadCount = 0;
};

struct ModuleTable {
    std::mutex lock;
    // Keyed by the normalised name; the handle is the address of the Module.
    std::map<std::string, std::unique_ptr<Module>> modules;
};

// The static is built once, on first use, even with several threads calling, so modules can be
// registered during static initialisation. It is never deleted and stays usable while the process
// exits.
ModuleTable& Table() {
    static ModuleTable* table = [] {
        auto* t = new ModuleTable;
        // USER32 always exists on Windows; its exports arrive when platform/user registers them.
        auto user32 = std::make_unique<Module>();
        user32->name = "USER32.DLL";
        // Moving the pointer does not move the Module, so the name used for the key stays valid
        // during the call.
        t->modules.emplace(user32->name, std::move(user32));
        return t;
    }();
    return *table;
}

// Upper case, without a leading path; no extension means ".DLL", a trailing dot means no extension.
std::string Normalise(const char* name) {
    std::string s(name);
    const size_t slash = s.find_last_of("\\/");
    // The path has to go before the extension test, or a dot in a folder name would keep ".DLL"
    // from being added.
    if (slash != std::string::npos) s.erase(0, slash + 1);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    } else if (s.find('.') == std::string::npos) {
        s += ".DLL";
    }
    return s;
}

// Compares addresses and never dereferences the handle, so a value that matches no module simply
// gives null.
Module* FindByHandle(ModuleTable& table, HMODULE handle) {
    for (auto& [key, module] : table.modules) {
        if (reinterpret_cast<HMODULE>(module.get()) == handle) return module.get();
    }
    return nullptr;
}

std::atomic<bool> g_windows9x{false};

// Only the address of this object matters: it is a unique, non-null handle that cannot equal that
// of a live Module in the table.
struct ProgramModuleTag {
    int unused;
} g_programModule;

}  // namespace

namespace plat {

void RegisterBuiltinModule(const char* name, const ModuleExport* exports, size_t count) {
    if (name == nullptr) return;
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const std::string key = Normalise(name);
    // An existing module, such as the initial USER32, keeps its address and thus its handle. New
    // exports are merged in, and one with a known name replaces the old entry.
    auto& slot = table.modules[key];
    if (!slot) {
        slot = std::make_unique<Module>();
        slot->name = key;
    }
    for (size_t i = 0; i < count; ++i) {
        if (exports[i].name != nullptr) slot->exports[exports[i].name] = exports[i].proc;
    }
}

void UnregisterBuiltinModule(const char* name) {
    if (name == nullptr) return;
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Removes the module whatever its loadCount; an unknown name changes nothing.
    table.modules.erase(Normalise(name));
}

HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(&g_programModule); }

}  // namespace plat

namespace plat::test {
void SetReportWindows9x(bool windows9x) { g_windows9x = windows9x; }
}  // namespace plat::test

extern "C" {

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.modules.find(Normalise(fileName));
    if (it == table.modules.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The count is bookkeeping only: reaching 0 in FreeLibrary does not remove the module.
    ++it->second->loadCount;
    return reinterpret_cast<HMODULE>(it->second.get());
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* found = FindByHandle(table, module);
    if (found == nullptr) {
        // The program's own handle is valid but has no exports here, so the procedure is what is
        // missing; for an unknown handle it is the module.
        SetLastError(module == plat::ProgramInstance() ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // This test must come before the lookup, which would otherwise read a small integer as a
    // string pointer.
    if (procName == nullptr || IS_INTRESOURCE(procName)) {  // exports by ordinal are not provided
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Export names are matched exactly, including case, unlike module names.
    auto it = found->exports.find(procName);
    if (it == found->exports.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return it->second;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* found = FindByHandle(table, module);
    if (found == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // GetModuleHandleA hands out handles without counting them, so the count may already be 0
    // here; the call still succeeds.
    if (found->loadCount > 0) --found->loadCount;
    return TRUE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName == nullptr) return plat::ProgramInstance();
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.modules.find(Normalise(moduleName));
    if (it == table.modules.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(it->second.get());
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (module != nullptr && module != plat::ProgramInstance()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    char path[4096];
    // readlink adds no terminator, so only the first `length` bytes of path may be used.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        fileName[0] = '\0';
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const DWORD needed = static_cast<DWORD>(length);
    // A 10-character path needs a size of 11. With size 10, nine characters and the terminator are
    // written and 10 is returned; with size 11 the result is also 10, but below the size, which is
    // how a caller tells them apart.
    if (needed >= size) {  // truncated and terminated; the answer is the buffer size
        std::memcpy(fileName, path, size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path, needed);
    fileName[needed] = '\0';
    return needed;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    // A larger structure is accepted too, but only the fields of the basic one are filled in.
    if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    if (g_windows9x) {  // Windows 98 Second Edition
        info->dwMajorVersion = 4;
        info->dwMinorVersion = 10;
        info->dwBuildNumber = 0x040A08AE;  // 9x: version in the high word, build 2222 in the low
        info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
        std::strcpy(info->szCSDVersion, " A ");
    } else {  // Windows XP
        info->dwMajorVersion = 5;
        info->dwMinorVersion = 1;
        info->dwBuildNumber = 2600;
        info->dwPlatformId = VER_PLATFORM_WIN32_NT;
        std::strcpy(info->szCSDVersion, "Service Pack 3");
    }
    return TRUE;
}

}  // extern "C"
