// FindFirstFileA / FindNextFileA / FindClose over opendir: Windows patterns ("texture\\*.png"), either
// slash, `*` and `?` matched case-insensitively against the name part. Matches come sorted by name, so a
// search gives the same order on every machine.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/KernelState.h"

using namespace plat::kernel;

namespace {

// Serves Windows file searches from a snapshot: FindFirstFileA reads the whole folder, keeps and
// sorts the matches, and puts them in the shared handle table as a Search. FindNextFileA only
// moves a cursor through that list, so later changes in the folder do not show up, and FindClose
// drops the table entry. The folder is read before the kernel lock is taken; the handle table and
// the cursor are touched only under it. GetFileAttributesA needs no search and shares just the
// path conversion and the attribute mapping.
struct Search final : Object {
    Search() : Object(Kind::Search) {}
    std::vector<WIN32_FIND_DATAA> results;
    size_t next = 0;
};

// tolower is undefined for negative values other than EOF, so bytes above 127 have to pass through
// unsigned char.
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool Match(const char* pattern, const char* name) {
    // Iterative wildcard match with one backtrack point, linear in practice.
    const char* star = nullptr;
    // Where in the name the text after the last star is currently being tried.
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern != '\0' && Fold(*pattern) == Fold(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            // On a mismatch the last star swallows one more character and the rest is tried again.
            // With "*.png" and "a.b.png" the first dot matches, 'b' fails against 'p', and the
            // star grows until it covers "a.b".
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // The name is used up here. Trailing stars can match nothing, but any other pattern character
    // left means the name is too short, as with "a?" and "a".
    return *pattern == '\0';
}

// "*.*" matches every name, and "name.*" also matches "name" without an extension, as on Windows.
bool MatchWindows(const std::string& pattern, const char* name) {
    if (pattern == "*.*") return true;
    if (Match(pattern.c_str(), name)) return true;
    // "readme.*" is cut to "readme" and tried again, but only for names without a dot; the first
    // Match has already decided the others.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && std::strchr(name, '.') == nullptr) {
        return Match(pattern.substr(0, pattern.size() - 2).c_str(), name);
    }
    return false;
}

// The constant is the number of seconds from 1601 to 1970, so a Unix time of 0 becomes
// 116444736000000000 ticks.
FILETIME ToFileTime(const timespec& t) {
    // 100-nanosecond intervals since 1601-01-01.
    const uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
                           static_cast<uint64_t>(t.tv_nsec) / 100u;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD AttributesOf(const struct stat& info, const std::string& path) {
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Read-only means that this process may not write to the path, whatever the reason; the mode
    // bits alone are not consulted.
    if (access(path.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

std::string ToLinuxPath(const char* windowsPath) {
    std::string path(windowsPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void Fill(WIN32_FIND_DATAA* out, const WIN32_FIND_DATAA& from) { std::memcpy(out, &from, sizeof from); }

}  // namespace

extern "C" {

HANDLE WINAPI FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA data) {
    if (fileName == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = ToLinuxPath(fileName);
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in a slash names no pattern and fails instead of listing the folder.
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<Search>();
    while (const dirent* entry = readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        // cFileName has room for MAX_PATH bytes with the terminator. Skipping longer names keeps
        // the copy below within bounds.
        if (length >= MAX_PATH || !MatchWindows(pattern, entry->d_name)) continue;
        const std::string full = folder + "/" + entry->d_name;
        struct stat info {};
        if (stat(full.c_str(), &info) != 0) continue;  // a dangling link or a file that just went away
        WIN32_FIND_DATAA found{};
        found.dwFileAttributes = AttributesOf(info, full);
        // This stat structure carries no creation time, so the modification time stands in for it.
        found.ftCreationTime = ToFileTime(info.st_mtim);
        found.ftLastAccessTime = ToFileTime(info.st_atim);
        found.ftLastWriteTime = ToFileTime(info.st_mtim);
        const uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
        found.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        found.nFileSizeLow = static_cast<DWORD>(size);
        std::memcpy(found.cFileName, entry->d_name, length + 1);
        search->results.push_back(found);
    }
    closedir(dir);
    if (search->results.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Linux allows "A.png" and "a.png" side by side. The strcmp tie-break fixes their order, which
    // would otherwise depend on how readdir returned them.
    std::sort(search->results.begin(), search->results.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a.cFileName, b.cFileName) < 0 ||
               (strcasecmp(a.cFileName, b.cFileName) == 0 && std::strcmp(a.cFileName, b.cFileName) < 0);
    });
    Fill(data, search->results[0]);
    // Entry 0 has just been handed out, so FindNextFileA continues with entry 1.
    search->next = 1;
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    return AddHandle(state, std::move(search));
}

BOOL WINAPI FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    auto object = FindHandle(state, handle);
    // Events and threads share this handle table, so the kind must be checked before the cast to
    // Search.
    if (!object || object->kind != Object::Kind::Search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& search = static_cast<Search&>(*object);
    // The cursor stays at the end, so further calls keep reporting ERROR_NO_MORE_FILES.
    if (search.next >= search.results.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(data, search.results[search.next++]);
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE handle) {
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    auto object = FindHandle(state, handle);
    if (!object || object->kind != Object::Kind::Search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    state.handles.erase(handle);
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR fileName) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string path = ToLinuxPath(fileName);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // ENOENT becomes "file not found"; other failures, such as a plain file used as a folder,
        // become "path not found".
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(info, path);
}

}  // extern "C"
