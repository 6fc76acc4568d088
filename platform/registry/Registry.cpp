// The registry of the Linux layer: HKEY_CURRENT_USER only, kept in $XDG_CONFIG_HOME/orvanel/user.reg
// (default ~/.config/orvanel/user.reg) in the text format of Windows .reg files. Every change rewrites the
// file atomically (a temporary file in the same folder, then rename). The file is read when first needed and
// again whenever it changed on disk. A damaged file never stops us: a line that cannot be read is skipped,
// and the rest still reads. Other hives have nothing in them.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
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
constexpr size_t kMaxFileSize = 16u << 20;  // a larger file is not ours: read only its start

struct FileSignature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileSignature& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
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
    if (stat(path.c_str(), &info) != 0) return s;
    s.exists = true;
    s.device = info.st_dev;
    s.inode = info.st_ino;
    s.size = info.st_size;
    s.modified = info.st_mtim;
    return s;
}

std::string ReadFile(const std::string& path) {
    std::string data;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return data;
    char buffer[65536];
    while (data.size() < kMaxFileSize) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (data.size() > kMaxFileSize) data.resize(kMaxFileSize);
    return data;
}

// Reads the file again when it is not the one read last or it changed since.
void Refresh(Store& store) {
    const std::string path = StoreFile();
    const FileSignature now = SignatureOf(path);
    if (store.loaded && path == store.filePath && now == store.signature) return;
    store.hive = plat::registry::ParseRegFile(now.exists ? ReadFile(path) : std::string());
    store.filePath = path;
    store.signature = now;
    store.loaded = true;
}

bool MakeFolders(const std::string& folder) {
    std::string partial;
    size_t start = 1;
    for (;;) {
        const size_t slash = folder.find('/', start);
        partial = folder.substr(0, slash);
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the hive to a temporary file beside the store, then renames it over the store.
LONG Save(Store& store) {
    const std::string folder = StoreFolder();
    const std::string path = folder + "/user.reg";
    if (!MakeFolders(folder)) return ERROR_CANTWRITE;
    std::string temporary = folder + "/.user.reg.XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return ERROR_CANTWRITE;
    const std::string text = plat::registry::FormatRegFile(store.hive);
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return ERROR_CANTWRITE;
    }
    store.filePath = path;
    store.signature = SignatureOf(path);
    return ERROR_SUCCESS;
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
    if (!path.empty()) created = plat::registry::CreateKeyPath(store.hive, parts);
    if (created) {
        const LONG saved = Save(store);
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
    std::vector<uint8_t> bytes(data, data + dataSize);
    plat::registry::SetValue(found->second, valueName != nullptr ? valueName : "", type, std::move(bytes));
    return Save(store);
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
    if (!plat::registry::DeleteValue(found->second, valueName != nullptr ? valueName : "")) {
        return ERROR_FILE_NOT_FOUND;
    }
    return Save(store);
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
    store.hive.keys.erase(path);
    return Save(store);
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
    if (IsPredefined(key)) return ERROR_SUCCESS;
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    return store.handles.erase(reinterpret_cast<uintptr_t>(key)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
