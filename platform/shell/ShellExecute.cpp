// The shell's "open" verb over xdg-open, started directly with an argument vector (no shell, so nothing in
// the address is ever interpreted), and the special folders from the XDG user directories. The process
// handle ShellExecuteExA hands back is a kernel event that is set when the child ends, so
// WaitForSingleObject and CloseHandle work on it as on a process handle. Not here: other verbs, ID lists,
// class keys, working directories, hot keys.
#include <shellapi.h>
#include <shlobj.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

namespace {

constexpr const char* kOpener = "xdg-open";

// Reaps the child, so no zombie stays behind, and sets `exited` (when given) once it has ended. Handle
// numbers are never reused, so setting an event the caller has closed already does nothing.
void WatchChild(pid_t child, HANDLE exited) {
    std::thread([child, exited] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (exited) SetEvent(exited);
    }).detach();
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// XDG_DESKTOP_DIR from user-dirs.dirs: a line XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path.
std::string XdgDesktopFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string file = (config && *config ? std::string(config) : HomeFolder() + "/.config") + "/user-dirs.dirs";
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return "";
    std::string result;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (std::strncmp(p, "XDG_DESKTOP_DIR", 15) != 0) continue;
        p += 15;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p++ != '=') continue;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p++ != '"') continue;
        std::string value;
        for (; *p && *p != '"'; ++p) {
            if (*p == '\\' && p[1]) ++p;
            value += *p;
        }
        if (*p != '"') continue;
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            value = HomeFolder() + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;  // only "$HOME/..." and absolute paths are valid there
        }
        result = value;  // the last valid line wins
    }
    std::fclose(f);
    return result;
}

bool CopyPath(const std::string& path, LPSTR out) {
    if (path.size() >= MAX_PATH) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

extern "C" {

BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    const bool open = !info->lpVerb || !*info->lpVerb || strcasecmp(info->lpVerb, "open") == 0;
    if (!open) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_NOASSOC));
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    if (!info->lpFile || !*info->lpFile) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_FNF));
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // xdg-open takes exactly one document or address; anything in lpParameters has no place on its line.
    std::vector<char*> argv = {const_cast<char*>(kOpener), const_cast<char*>(info->lpFile), nullptr};
    HANDLE exited = nullptr;
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        exited = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!exited) {
            info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_OOM));
            return FALSE;
        }
    }
    pid_t child = 0;
    const int error = posix_spawnp(&child, kOpener, nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        if (exited) CloseHandle(exited);
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_NOASSOC));
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    WatchChild(child, exited);
    info->hProcess = exited;
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));  // above 32: success
    return TRUE;
}

BOOL WINAPI SHGetSpecialFolderPathA(HWND, LPSTR path, int folder, BOOL create) {
    if (!path) return FALSE;
    path[0] = 0;
    std::string result;
    switch (folder & ~CSIDL_FLAG_CREATE) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: {
        result = XdgDesktopFolder();
        if (!IsDirectory(result) && !(create && !result.empty() && mkdir(result.c_str(), 0755) == 0)) {
            const std::string desktop = HomeFolder() + "/Desktop";
            result = IsDirectory(desktop) ? desktop : HomeFolder();
        }
        break;
    }
    case CSIDL_PERSONAL:
    case CSIDL_PROFILE: result = HomeFolder(); break;
    default: return FALSE;
    }
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return CopyPath(result, path) ? TRUE : FALSE;
}

}  // extern "C"
