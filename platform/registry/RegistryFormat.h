// The registry's keys and values in memory, and their .reg text form ("Windows Registry Editor Version 5.00",
// [HKEY_CURRENT_USER\Key\Path] sections, "name"="text", "name"=dword:0000000a, "name"=hex:01,02 and
// "name"=hex(N):.. for other types). Reading never fails: a line it cannot read is left out.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat::registry {

struct ValueData {
    std::string name;  // as first written; "" is the key's default value
    DWORD type = REG_NONE;
    std::vector<uint8_t> bytes;
};

struct KeyData {
    std::string displayPath;  // the path as first written, below HKEY_CURRENT_USER
    std::vector<ValueData> values;
};

struct Hive {
    std::map<std::string, KeyData> keys;  // by lower-case path; every ancestor of a key is a key too
};

std::vector<std::string> SplitPath(const std::string& path);
std::string LowerPath(const std::vector<std::string>& parts);

// Creates the key and its missing ancestors; true when the key itself is new.
bool CreateKeyPath(Hive& hive, const std::vector<std::string>& parts);
bool HasSubKeys(const Hive& hive, const std::string& lowerPath);

// Value names compare without case.
const ValueData* FindValue(const KeyData& key, const std::string& name);
void SetValue(KeyData& key, const std::string& name, DWORD type, std::vector<uint8_t> bytes);
bool DeleteValue(KeyData& key, const std::string& name);

Hive ParseRegFile(const std::string& text);
std::string FormatRegFile(const Hive& hive);

}  // namespace plat::registry
