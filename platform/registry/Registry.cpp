// The registry of the Linux layer: HKEY_CURRENT_USER only, kept in $XDG_CONFIG_HOME/orvanel/user.reg
// (default ~/.config/orvanel/user.reg) in the text format of Windows .reg files. Every change rewrites the
// file atomically (a temporary file beside it, then rename); a symbolic link is written through, beside the
// file it names. The file is read when first needed and again whenever it changed on disk. A damaged file
// never stops us: a line that cannot be read is skipped, and the rest still reads. A store that cannot be
// read in full (unreadable, larger than 16 MB, not a regular file) reads as far as it can and is never
// replaced: every change then fails with the reason. A failed change leaves the store as it was. Other
// hives have nothing in them.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "registry/RegistryFormat.h"

namespace {

using plat::registry::Hive;
using plat::registry::ValueData;

constexpr LONG kErrorKeyDeleted = 1018;
constexpr size_t kMaxFileSize = 16u << 20;  // a larger file is not ours: read only its start, never replace it
constexpr int kMaxLinks = 40;               // as the kernel follows them

struct FileSignature {
    int error = ENOENT;  // of stat; 0 when the file is there
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};  // a chmod changes only this

    bool operator==(const FileSignature& o) const {
        return error == o.error && device == o.device && inode == o.inode && mode == o.mode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct OpenKey {
    std::string path;  // lower case, components joined by '\', "" for the hive's root
    REGSAM access;
};

struct Store {
    std::mutex lock;
    std::string filePath;  // the file the hive was read from
    FileSignature signature;
    bool loaded = false;
    LONG refusal = ERROR_SUCCESS;  // why the file read last may not be replaced
    Hive hive;
    std::map<uintptr_t, OpenKey> handles;
    uintptr_t nextHandle = 0x2000;
};

Store& TheStore() {
    static Store* store = new Store;  // never destroyed: threads may still use it while the process exits
    return *store;
}

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;  // a relative value is to be ignored
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config";
}

std::string StoreFolder() { return ConfigHome() + "/orvanel"; }
std::string StoreFile() { return StoreFolder() + "/user.reg"; }

FileSignature SignatureOf(const std::string& path) {
    FileSignature s;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        s.error = errno;
        return s;
    }
    s.error = 0;
    s.device = info.st_dev;
    s.inode = info.st_ino;
    s.mode = info.st_mode;
    s.size = info.st_size;
    s.modified = info.st_mtim;
    s.changed = info.st_ctim;
    return s;
}

// The Win32 code for what a file operation's errno says; `otherwise` for the rest.
LONG ErrorOf(int error, LONG otherwise) {
    switch (error) {
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EISDIR: return ERROR_BAD_FILE_TYPE;
    default: return otherwise;
    }
}

struct StoreText {
    std::string text;
    LONG refusal = ERROR_SUCCESS;
};

// Reads the store without ever blocking: only a regular file is opened, and never waited on.
StoreText ReadStore(const std::string& path, const FileSignature& signature) {
    StoreText got;
    if (signature.error != 0) {
        // No file (or no folder) yet is an empty store; anything else keeps us from knowing what it holds.
        if (signature.error != ENOENT && signature.error != ENOTDIR) got.refusal = ErrorOf(signature.error, ERROR_CANTREAD);
        return got;
    }
    if (!S_ISREG(signature.mode)) {
        got.refusal = ERROR_BAD_FILE_TYPE;
        return got;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        got.refusal = ErrorOf(errno, ERROR_CANTREAD);
        return got;
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        got.refusal = ERROR_BAD_FILE_TYPE;
        return got;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            got.refusal = ErrorOf(errno, ERROR_CANTREAD);
            break;
        }
        if (n == 0) break;
        got.text.append(buffer, static_cast<size_t>(n));
        if (got.text.size() > kMaxFileSize) {
            got.text.resize(kMaxFileSize);
            got.refusal = ERROR_FILE_TOO_LARGE;
            break;
        }
    }
    close(fd);
    return got;
}

// Reads the file again when it is not the one read last or it changed since.
void Refresh(Store& store) {
    const std::string path = StoreFile();
    const FileSignature now = SignatureOf(path);
    if (store.loaded && path == store.filePath && now == store.signature) return;
    const StoreText got = ReadStore(path, now);
    store.hive = plat::registry::ParseRegFile(got.text);
    store.refusal = got.refusal;
    store.filePath = path;
    store.signature = now;
    store.loaded = true;
}

LONG MakeFolders(const std::string& folder) {
    std::string partial;
    size_t start = 1;
    for (;;) {
        const size_t slash = folder.find('/', start);
        partial = folder.substr(0, slash);
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return ErrorOf(errno, ERROR_CANTWRITE);
        }
        if (slash == std::string::npos) return ERROR_SUCCESS;
        start = slash + 1;
    }
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (which need not exist yet); the path itself when it is no link.
LONG FollowLinks(std::string path, std::string* target) {
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = path;
            return ERROR_SUCCESS;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) return ErrorOf(errno, ERROR_CANTWRITE);
        link[n] = '\0';
        path = link[0] == '/' ? std::string(link) : FolderOf(path) + "/" + link;
    }
    return ERROR_BAD_FILE_TYPE;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the hive to a temporary file beside the store's file (the file its links end at), then renames it
// over that file, which keeps its permissions. The file read last must have been read in full.
LONG WriteStore(Store& store) {
    if (store.refusal != ERROR_SUCCESS) return store.refusal;
    const std::string folder = StoreFolder();
    const std::string path = folder + "/user.reg";
    LONG error = MakeFolders(folder);
    std::string target;
    if (error == ERROR_SUCCESS) error = FollowLinks(path, &target);
    if (error != ERROR_SUCCESS) return error;
    const FileSignature existing = SignatureOf(target);
    if (existing.error == 0 && !S_ISREG(existing.mode)) return ERROR_BAD_FILE_TYPE;
    std::string temporary = FolderOf(target) + "/.user.reg.XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return ErrorOf(errno, ERROR_CANTWRITE);
    if (existing.error == 0) fchmod(fd, existing.mode & 07777);
    const std::string text = plat::registry::FormatRegFile(store.hive);
    int failure = 0;
    if (!WriteAll(fd, text) || fsync(fd) != 0) failure = errno;
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
    if (failure != 0) {
        unlink(temporary.c_str());
        return ErrorOf(failure, ERROR_CANTWRITE);
    }
    store.filePath = path;
    store.signature = SignatureOf(path);
    return ERROR_SUCCESS;
}

// Makes a change to the hive and saves it; a change that cannot be saved is undone.
template <typename Edit>
LONG Change(Store& store, Edit edit) {
    if (store.refusal != ERROR_SUCCESS) return store.refusal;
    Hive before = store.hive;
    edit();
    const LONG saved = WriteStore(store);
    if (saved != ERROR_SUCCESS) store.hive = std::move(before);
    return saved;
}

bool IsCurrentUser(HKEY key) { return key == HKEY_CURRENT_USER; }

bool IsPredefined(HKEY key) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(key);
    return (value & 0xFFFFFFFF80000000ull) == 0xFFFFFFFF80000000ull && (value & 0x7FFFFFFFull) < 0x100;
}

// The key a handle stands for; null with an error when it is not usable.
const OpenKey* Resolve(Store& store, HKEY key, LONG& error) {
    static const OpenKey kRoot{"", KEY_ALL_ACCESS};
    if (IsCurrentUser(key)) return &kRoot;
    auto it = store.handles.find(reinterpret_cast<uintptr_t>(key));
    if (it == store.handles.end()) {
        error = IsPredefined(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
        return nullptr;
    }
    return &it->second;
}

// Joins a key path and a sub-key name; false for a name Windows refuses (a leading backslash, an empty part).
bool JoinPath(const std::string& base, const char* subKey, std::string& lowerPath, std::vector<std::string>& parts) {
    std::string name = subKey != nullptr ? subKey : "";
    if (!name.empty() && name.back() == '\\') name.pop_back();
    if (!name.empty() && name[0] == '\\') return false;
    if (!base.empty()) parts = plat::registry::SplitPath(base);
    if (!name.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t slash = name.find('\\', start);
            std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (part.empty() || part.size() > 255) return false;
            parts.push_back(part);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
    }
    lowerPath = plat::registry::LowerPath(parts);
    return true;
}

HKEY NewHandle(Store& store, const std::string& path, REGSAM access) {
    store.nextHandle += 4;
    store.handles[store.nextHandle] = OpenKey{path, access};
    return reinterpret_cast<HKEY>(store.nextHandle);
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    Refresh(store);
    LONG error = ERROR_SUCCESS;
    const OpenKey* base = Resolve(store, key, error);
    if (base == nullptr) return error;
    if (!base->path.empty() && store.hive.keys.find(base->path) == store.hive.keys.end()) return kErrorKeyDeleted;
    std::string path;
    std::vector<std::string> parts;
    if (!JoinPath(base->path, subKey, path, parts)) return ERROR_BAD_PATHNAME;
    if (!path.empty() && store.hive.keys.find(path) == store.hive.keys.end()) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(store, path, access);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access,
                               const LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    if (result == nullptr || subKey == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    Refresh(store);
    LONG error = ERROR_SUCCESS;
    const OpenKey* base = Resolve(store, key, error);
    if (base == nullptr) return error == ERROR_FILE_NOT_FOUND ? ERROR_ACCESS_DENIED : error;
    if (!base->path.empty() && store.hive.keys.find(base->path) == store.hive.keys.end()) return kErrorKeyDeleted;
    std::string path;
    std::vector<std::string> parts;
    if (!JoinPath(base->path, subKey, path, parts)) return ERROR_BAD_PATHNAME;
    bool created = false;
    if (!path.empty() && store.hive.keys.find(path) == store.hive.keys.end()) {
        const LONG saved = Change(store, [&] { created = plat::registry::CreateKeyPath(store.hive, parts); });
        if (saved != ERROR_SUCCESS) return saved;
    }
    if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(store, path, access);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD dataSize) {
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    Refresh(store);
    LONG error = ERROR_SUCCESS;
    const OpenKey* open = Resolve(store, key, error);
    if (open == nullptr) return error;
    if ((open->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    if (open->path.empty()) return ERROR_FILE_NOT_FOUND;  // the hive's root holds no values here
    auto found = store.hive.keys.find(open->path);
    if (found == store.hive.keys.end()) return kErrorKeyDeleted;
    const ValueData* value = plat::registry::FindValue(found->second, valueName != nullptr ? valueName : "");
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type != nullptr) *type = value->type;
    const DWORD needed = static_cast<DWORD>(value->bytes.size());
    if (data == nullptr) {
        if (dataSize != nullptr) *dataSize = needed;
        return ERROR_SUCCESS;
    }
    if (*dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    if (needed != 0) std::memcpy(data, value->bytes.data(), needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    Refresh(store);
    LONG error = ERROR_SUCCESS;
    const OpenKey* open = Resolve(store, key, error);
    if (open == nullptr) return error == ERROR_FILE_NOT_FOUND ? ERROR_ACCESS_DENIED : error;
    if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    if (open->path.empty()) return ERROR_ACCESS_DENIED;  // nothing is stored at the hive's root
    auto found = store.hive.keys.find(open->path);
    if (found == store.hive.keys.end()) return kErrorKeyDeleted;
    return Change(store, [&] {
        std::vector<uint8_t> bytes(data, data + dataSize);
        plat::registry::SetValue(found->second, valueName != nullptr ? valueName : "", type, std::move(bytes));
    });
}

LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    Refresh(store);
    LONG error = ERROR_SUCCESS;
    const OpenKey* open = Resolve(store, key, error);
    if (open == nullptr) return error;
    if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    auto found = store.hive.keys.find(open->path);
    if (found == store.hive.keys.end()) return open->path.empty() ? ERROR_FILE_NOT_FOUND : kErrorKeyDeleted;
    const char* name = valueName != nullptr ? valueName : "";
    if (plat::registry::FindValue(found->second, name) == nullptr) return ERROR_FILE_NOT_FOUND;
    return Change(store, [&] { plat::registry::DeleteValue(found->second, name); });
}

LSTATUS WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    if (subKey == nullptr || subKey[0] == '\0') return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    Refresh(store);
    LONG error = ERROR_SUCCESS;
    const OpenKey* base = Resolve(store, key, error);
    if (base == nullptr) return error;
    std::string path;
    std::vector<std::string> parts;
    if (!JoinPath(base->path, subKey, path, parts)) return ERROR_BAD_PATHNAME;
    if (store.hive.keys.find(path) == store.hive.keys.end()) return ERROR_FILE_NOT_FOUND;
    if (plat::registry::HasSubKeys(store.hive, path)) return ERROR_ACCESS_DENIED;  // only leaf keys go
    return Change(store, [&] { store.hive.keys.erase(path); });
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
    if (IsPredefined(key)) return ERROR_SUCCESS;
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    return store.handles.erase(reinterpret_cast<uintptr_t>(key)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
