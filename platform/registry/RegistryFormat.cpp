/*
 * Turns .reg text into an in-memory hive of keys and values and back again, with helpers that look
 * up and edit that hive. ParseRegFile first brings the text to 8-bit form and joins wrapped lines,
 * then sends each section through SplitPath and CreateKeyPath and each value through ParseData and
 * SetValue. FormatRegFile walks the same map in key order and picks for each value a form that
 * ParseData reads back to the same type and bytes. Keys are found by lower-case path, so
 * CreateKeyPath and LowerPath must build that path in the same way.
 */
#include "registry/RegistryFormat.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace plat::registry {
namespace {

const char kHeader[] = "Windows Registry Editor Version 5.00";
const char kRoot[] = "HKEY_CURRENT_USER";

std::string Lower(std::string s) {
    // The inner cast matters: tolower is undefined for negative values other than EOF, and bytes
    // of UTF-8 text are negative where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t' || s[begin] == '\r')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
    return s.substr(begin, end - begin);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A file saved by a Windows editor is UTF-16 with a byte-order mark; we keep text as 8-bit (UTF-8).
std::string FromUtf16(const std::string& text) {
    std::string out;
    // Starts at 2 to skip the byte-order mark and takes the low byte of each unit first. An odd
    // byte left at the end is dropped.
    for (size_t i = 2; i + 1 < text.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(text[i]) | (static_cast<unsigned char>(text[i + 1]) << 8);
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            // Two-byte form: unit 0x00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit < 0xE000) {
            // Surrogates are not paired up, so a character outside the 16-bit range becomes two
            // question marks, one for each half.
            out += '?';
        } else {
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

// Reads a quoted string at text[position] ('"'); the position ends after the closing quote.
bool ReadQuoted(const std::string& text, size_t& position, std::string& out) {
    if (position >= text.size() || text[position] != '"') return false;
    ++position;
    out.clear();
    while (position < text.size()) {
        const char c = text[position];
        if (c == '"') {
            ++position;
            return true;
        }
        if (c == '\\' && position + 1 < text.size() && (text[position + 1] == '\\' || text[position + 1] == '"')) {
            out += text[position + 1];
            position += 2;
            continue;
        }
        out += c;
        ++position;
    }
    // The text ended before a closing quote. The output already holds what was read, so callers
    // must drop it on false.
    return false;
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes) {
    const std::string all = Trim(text);
    // No bytes at all is valid: "hex:" alone stands for a value with zero-length data.
    if (all.empty()) return true;
    size_t start = 0;
    for (;;) {
        const size_t comma = all.find(',', start);
        const std::string item = Trim(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // One or two digits are accepted, so "a" reads as 0x0a. An empty item is refused, which
        // also rejects a trailing comma or two commas in a row.
        if (item.empty() || item.size() > 2) return false;
        int value = 0;
        for (char c : item) {
            const int d = HexDigit(c);
            if (d < 0) return false;
            value = value * 16 + d;
        }
        bytes.push_back(static_cast<uint8_t>(value));
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
    // The size is checked before the pointer is moved, so a position near or at the end of the
    // text is never read past.
    const size_t n = std::strlen(prefix);
    return text.size() >= at + n && strncasecmp(text.c_str() + at, prefix, n) == 0;
}

// The data after '=': "text", dword:, hex: or hex(N):. False when it is none of them, well formed.
bool ParseData(const std::string& text, DWORD& type, std::vector<uint8_t>& bytes) {
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p < text.size() && text[p] == '"') {
        std::string value;
        // Only blanks may follow the closing quote; other trailing text makes the whole value
        // unreadable.
        if (!ReadQuoted(text, p, value) || !Trim(text.substr(p)).empty()) return false;
        type = REG_SZ;
        bytes.assign(value.begin(), value.end());
        // The stored data includes the terminating zero, which IsPlainString requires before it
        // lets the value be written as quoted text again.
        bytes.push_back(0);
        return true;
    }
    if (StartsWithNoCase(text, p, "dword:")) {
        const std::string digits = Trim(text.substr(p + 6));
        // At most eight hex digits, so the sum below cannot overflow 32 bits.
        if (digits.empty() || digits.size() > 8) return false;
        uint32_t value = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) return false;
            value = value * 16 + static_cast<uint32_t>(d);
        }
        type = REG_DWORD;
        // Stored low byte first: dword:0000000a becomes 0a 00 00 00. FormatRegFile puts the number
        // together in the same order.
        bytes = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                 static_cast<uint8_t>(value >> 24)};
        return true;
    }
    if (StartsWithNoCase(text, p, "hex:")) {
        // The type is set before the bytes are read, so after a false return both outputs may be
        // partly filled and must not be used.
        type = REG_BINARY;
        return ParseHexBytes(text.substr(p + 4), bytes);
    }
    if (StartsWithNoCase(text, p, "hex(")) {
        const size_t close = text.find("):", p + 4);
        // The type number needs one to eight hex digits between the brackets, which keeps it
        // within 32 bits.
        if (close == std::string::npos || close == p + 4 || close - (p + 4) > 8) return false;
        uint32_t value = 0;
        for (size_t i = p + 4; i < close; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0) return false;
            value = value * 16 + static_cast<uint32_t>(d);
        }
        type = value;
        return ParseHexBytes(text.substr(close + 2), bytes);
    }
    return false;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// A REG_SZ that is exactly a line of text and its terminating zero is written as "text"; any other data
// (embedded zeros, line breaks, padding) keeps its bytes exactly in the hex(1) form.
bool IsPlainString(const ValueData& value) {
    if (value.type != REG_SZ || value.bytes.empty() || value.bytes.back() != 0) return false;
    for (size_t i = 0; i + 1 < value.bytes.size(); ++i) {
        const uint8_t c = value.bytes[i];
        if (c == 0 || c == '\n' || c == '\r') return false;
    }
    return true;
}

void AppendHex(std::string& line, const std::vector<uint8_t>& bytes) {
    // Counts from the text already on the line, so a long name leaves room for fewer bytes. After
    // `"a"=hex:`, 8 wide, 23 bytes bring the width to 8 + 69 = 77 and the line wraps; each later
    // line starts at 2 and takes 25 bytes.
    size_t width = line.size();
    for (size_t i = 0; i < bytes.size(); ++i) {
        char item[4];
        std::snprintf(item, sizeof item, "%02x", bytes[i]);
        line += item;
        width += 2;
        if (i + 1 < bytes.size()) {
            line += ',';
            ++width;
            if (width > 76) {  // wrapped as Windows editors wrap long binary values
                // The comma stays before the backslash and the next line is indented. ParseRegFile
                // needs both: it joins only indented lines, and the bytes must still be separated
                // once joined.
                line += "\\\n  ";
                width = 2;
            }
        }
    }
}

}  // namespace

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is <= so that a trailing backslash yields a final empty part, and an empty path
    // yields one empty part. ParseRegFile relies on this to refuse paths with empty names.
    while (start <= path.size()) {
        const size_t slash = path.find('\\', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

std::string LowerPath(const std::vector<std::string>& parts) {
    std::string path;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) path += '\\';
        path += Lower(parts[i]);
    }
    return path;
}

bool CreateKeyPath(Hive& hive, const std::vector<std::string>& parts) {
    std::string lower;
    std::string display;
    bool created = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) {
            lower += '\\';
            display += '\\';
        }
        lower += Lower(parts[i]);
        auto it = hive.keys.find(lower);
        if (it == hive.keys.end()) {
            display += parts[i];
            // A new key takes its parent's existing spelling and adds its own: with "Software"
            // present, creating SOFTWARE\Foo stores "Software\Foo".
            hive.keys[lower].displayPath = display;
            created = true;
        } else {
            display = it->second.displayPath;
            // Reset at every level, so the result speaks for the last part only. With no parts
            // nothing is created and the result is false.
            created = false;
        }
    }
    return created;
}

bool HasSubKeys(const Hive& hive, const std::string& lowerPath) {
    // The backslash in the prefix keeps siblings out: for "app" the search is for "app\", which
    // "apple" does not match. As the map is sorted, the first key at or after the prefix decides
    // the answer.
    const std::string prefix = lowerPath + '\\';
    auto it = hive.keys.lower_bound(prefix);
    return it != hive.keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

const ValueData* FindValue(const KeyData& key, const std::string& name) {
    for (const auto& value : key.values) {
        // strcasecmp stops at a zero byte, so the sizes are compared too; otherwise "a" would
        // match a longer name with a zero after the "a". The returned pointer lasts only until the
        // key's values are next added to or erased.
        if (strcasecmp(value.name.c_str(), name.c_str()) == 0 && value.name.size() == name.size()) return &value;
    }
    return nullptr;
}

void SetValue(KeyData& key, const std::string& name, DWORD type, std::vector<uint8_t> bytes) {
    for (auto& value : key.values) {
        if (value.name.size() == name.size() && strcasecmp(value.name.c_str(), name.c_str()) == 0) {
            // An existing value keeps its place and the spelling of its name; only type and data
            // change. When a file repeats a name within a key, the last readable line therefore
            // wins.
            value.type = type;
            value.bytes = std::move(bytes);
            return;
        }
    }
    key.values.push_back(ValueData{name, type, std::move(bytes)});
}

bool DeleteValue(KeyData& key, const std::string& name) {
    for (auto it = key.values.begin(); it != key.values.end(); ++it) {
        if (it->name.size() == name.size() && strcasecmp(it->name.c_str(), name.c_str()) == 0) {
            // Erasing invalidates the iterator, so the function returns at once. Order among the
            // remaining values is kept.
            key.values.erase(it);
            return true;
        }
    }
    return false;
}

Hive ParseRegFile(const std::string& raw) {
    Hive hive;
    std::string text = raw;
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
        text = FromUtf16(text);
    } else if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A value wrapped over several lines ends each with '\' and indents the next.
        if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            std::string& previous = lines.back();
            const std::string trimmed = Trim(previous);
            if (!trimmed.empty() && trimmed.back() == '\\') {
                // The joined line replaces the earlier one in the list, so if it ends in a
                // backslash again the next indented line joins it too. "01,\" followed by "  02"
                // becomes "01,02".
                previous = trimmed.substr(0, trimmed.size() - 1) + Trim(line);
                start = end + 1;
                continue;
            }
        }
        lines.push_back(line);
        start = end + 1;
    }

    KeyData* current = nullptr;
    for (const std::string& rawLine : lines) {
        const std::string line = Trim(rawLine);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // Cleared before the section is checked, so values under a refused section are skipped
            // and don't land in the key before it.
            current = nullptr;
            if (line.back() != ']') continue;
            const std::string inner = line.substr(1, line.size() - 2);
            const size_t slash = inner.find('\\');
            const std::string root = inner.substr(0, slash);
            // Other roots are skipped, and so is the root itself with no path below it. A section
            // starting with "[-" fails here as well, because the minus sign is part of the
            // compared name.
            if (strcasecmp(root.c_str(), kRoot) != 0 || slash == std::string::npos) continue;
            const std::vector<std::string> parts = SplitPath(inner.substr(slash + 1));
            bool valid = true;
            // The limit of 255 counts bytes, so names with multi-byte characters reach it sooner.
            for (const auto& part : parts) valid = valid && !part.empty() && part.size() <= 255;
            if (!valid) continue;
            CreateKeyPath(hive, parts);
            // A repeated section finds the same entry and adds to it. The pointer stays valid
            // because std::map does not move its elements on insertion.
            current = &hive.keys[LowerPath(parts)];
            continue;
        }
        // Lines before the first accepted section, the header among them, end here; the header
        // text is not checked.
        if (current == nullptr) continue;
        std::string name;
        size_t p = 0;
        if (line[0] == '@') {
            p = 1;
        } else if (!ReadQuoted(line, p, name)) {
            continue;
        }
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
        if (p >= line.size() || line[p] != '=') continue;
        DWORD type = REG_NONE;
        std::vector<uint8_t> bytes;
        if (!ParseData(line.substr(p + 1), type, bytes)) continue;
        SetValue(*current, name, type, std::move(bytes));
    }
    return hive;
}

std::string FormatRegFile(const Hive& hive) {
    std::string out = kHeader;
    out += "\n";
    // Sorted order puts each parent before its children, since a path sorts before any longer path
    // that begins with it.
    for (const auto& [lower, key] : hive.keys) {
        out += "\n[";
        out += kRoot;
        out += '\\';
        out += key.displayPath;
        out += "]\n";
        for (const auto& value : key.values) {
            if (value.name.find_first_of("\r\n") != std::string::npos) continue;  // cannot stand on one line
            std::string line;
            if (value.name.empty()) {
                line = "@=";
            } else {
                line += '"';
                line += Escape(value.name);
                line += "\"=";
            }
            if (IsPlainString(value)) {
                line += '"';
                // Leaves out the terminating zero, which ParseData adds back.
                line += Escape(std::string(value.bytes.begin(), value.bytes.end() - 1));
                line += '"';
            } else if (value.type == REG_DWORD && value.bytes.size() == 4) {
                char digits[16];
                // The top byte is cast before shifting because a value of 0x80 or more would not
                // fit in an int after a shift by 24.
                const uint32_t v = value.bytes[0] | (value.bytes[1] << 8) | (value.bytes[2] << 16) |
                                   (static_cast<uint32_t>(value.bytes[3]) << 24);
                std::snprintf(digits, sizeof digits, "dword:%08x", v);
                line += digits;
            } else {
                if (value.type == REG_BINARY) {
                    line += "hex:";
                } else {
                    char prefix[24];
                    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
                    line += prefix;
                }
                AppendHex(line, value.bytes);
            }
            out += line;
            out += "\n";
        }
    }
    return out;
}

}  // namespace plat::registry
