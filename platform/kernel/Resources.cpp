// Resource functions over the compiled resource table. An HRSRC is the address of the table entry; an
// HGLOBAL from LoadResource is the address of its data, so LockResource just hands it back.
#include <strings.h>

#include <atomic>
#include <cstring>

#include "internal/module_table.h"
#include "kernel/KernelTestHooks.h"
#include "kernel/ResourceTable.h"

namespace {

// Finds strings, dialog templates and raw resources in a constant table, which
// ProgramResourceTable chooses anew on each lookup. For raw data the order is FindResourceA, then
// LoadResource and SizeofResource, which turn the handle back into an entry through ToEntry.
// Because ToEntry accepts only addresses within the table in effect, a handle found before
// SetResourceTable switches to another table is refused afterwards. Only LoadStringA copies
// anything; the other lookups return pointers into the table or its data.
constexpr plat::ResourceTable kEmptyTable{nullptr, 0, nullptr, 0, nullptr, 0};
std::atomic<const plat::ResourceTable*> g_testTable{nullptr};

// Null stands for the program itself, as does its own instance handle.
bool IsProgramModule(HINSTANCE module) { return module == nullptr || module == plat::ProgramInstance(); }

bool NameMatches(const plat::ResourceName& stored, LPCSTR wanted) {
    // Must come first: an integer id is not a readable string, and the code below dereferences it.
    if (IS_INTRESOURCE(wanted)) {
        return stored.text == nullptr && stored.id == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wanted));
    }
    // "#123" names an integer id, as FindResource accepts.
    if (wanted[0] == '#') {
        char* end = nullptr;
        const unsigned long id = std::strtoul(wanted + 1, &end, 10);
        // "#" and "#12x" are refused because the digits must exist and reach the end. The id is
        // compared unshortened, so "#65537" does not wrap round to 1.
        return end != wanted + 1 && *end == '\0' && stored.text == nullptr && stored.id == id;
    }
    return stored.text != nullptr && strcasecmp(stored.text, wanted) == 0;
}

const plat::RawResource* ToEntry(HRSRC handle) {
    const plat::ResourceTable& table = plat::ProgramResourceTable();
    const auto* entry = reinterpret_cast<const plat::RawResource*>(handle);
    // The end of the range is exclusive, and an empty table accepts nothing.
    if (table.resources == nullptr || entry < table.resources || entry >= table.resources + table.resourceCount) {
        return nullptr;
    }
    return entry;
}

}  // namespace

namespace plat {

const ResourceTable& ProgramResourceTable() {
    if (const ResourceTable* test = g_testTable.load()) return *test;
    // The symbol is weak, so its address is null when no table is linked. That address must be
    // tested before the pointer is read.
    if (&orvResourceTable != nullptr && orvResourceTable != nullptr) return *orvResourceTable;
    return kEmptyTable;
}

const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCSTR name) {
    if (!IsProgramModule(module) || name == nullptr) return nullptr;
    const ResourceTable& table = ProgramResourceTable();
    for (uint32_t i = 0; i < table.dialogCount; ++i) {
        if (NameMatches(table.dialogs[i].name, name)) return &table.dialogs[i];
    }
    return nullptr;
}

const StringResource* FindStringResource(HINSTANCE module, UINT id) {
    // Stored ids have 16 bits, so a larger one cannot match.
    if (!IsProgramModule(module) || id > 0xFFFF) return nullptr;
    const ResourceTable& table = ProgramResourceTable();
    // Searches for the first entry whose id is not below the wanted one, which needs the strings
    // in ascending order. With ids 10, 20 and 30, looking for 20 stops at index 1; looking for 25
    // stops at index 2, where 30 differs, so the answer is null.
    uint32_t low = 0;
    uint32_t high = table.stringCount;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (table.strings[middle].id < id) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // low equals stringCount when all ids are smaller, so the bound is checked before the entry is
    // read.
    return low < table.stringCount && table.strings[low].id == id ? &table.strings[low] : nullptr;
}

}  // namespace plat

namespace plat::test {
void SetResourceTable(const ResourceTable* table) { g_testTable = table; }
}  // namespace plat::test

extern "C" {

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsProgramModule(module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    const plat::ResourceTable& table = plat::ProgramResourceTable();
    // Remembers whether the type exists at all, so that a wrong name and a wrong type give
    // different errors.
    bool typeSeen = false;
    for (uint32_t i = 0; i < table.resourceCount; ++i) {
        const plat::RawResource& entry = table.resources[i];
        if (!NameMatches(entry.type, type)) continue;
        typeSeen = true;
        // The first matching entry in table order wins.
        if (NameMatches(entry.name, name)) return reinterpret_cast<HRSRC>(const_cast<plat::RawResource*>(&entry));
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    const plat::RawResource* entry = ToEntry(resource);
    if (entry == nullptr || !IsProgramModule(module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The cast only satisfies the return type; the bytes still belong to the constant table and
    // must not be written to.
    return const_cast<unsigned char*>(entry->data);
}

LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
    const plat::RawResource* entry = ToEntry(resource);
    if (entry == nullptr || !IsProgramModule(module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return entry->size;
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }  // obsolete on Win32: nothing to free, answers FALSE

int WINAPI LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferSize) {
    // A size of 0 is not supported by the ANSI function (it would write a pointer into a character buffer):
    // nothing is written and the answer is 0.
    if (buffer == nullptr || bufferSize <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const plat::StringResource* string = plat::FindStringResource(module, id);
    if (string == nullptr) {
        // The caller gets an empty string even if it ignores the result.
        buffer[0] = '\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // One byte is kept for the terminator: a string of 8 in a buffer of 5 copies 4 and returns 4,
    // and a buffer of 1 gets just the terminator. bufferSize is at least 1 here, so the
    // subtraction cannot go negative.
    const size_t copied = string->length < static_cast<uint32_t>(bufferSize - 1) ? string->length
                                                                                : static_cast<size_t>(bufferSize - 1);
    std::memcpy(buffer, string->text, copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

}  // extern "C"
