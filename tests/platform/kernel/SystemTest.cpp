// Modules, version, clocks, rand, COM counting, file search and the string helpers.
#include <mmsystem.h>
#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "internal/module_table.h"
#include "kernel/KernelTestHooks.h"

namespace {

// Runs Windows calls and compares their results with fixed values, several of them as tables of
// cases. Registered modules, the reported Windows version and the missing-counter switch outlive a
// single call, so a test that changes one puts it back at its end. The file search tests share a
// fixture that builds a sample folder before each test and deletes it afterwards. FakeVerify is
// never run here: it lends an address that GetProcAddress must hand back.
BOOL WINAPI FakeVerify(HWND) { return TRUE; }

TEST(Modules, RegisteredModulesLoadByAnySpellingOfTheirName) {
    const plat::ModuleExport exports[] = {{"VerifyScreenSavePwd", plat::AsFarProc(&FakeVerify)}};
    plat::RegisterBuiltinModule("PASSWORD.CPL", exports, 1);
    for (const char* name : {"PASSWORD.CPL", "password.cpl", "C:\\Windows\\System\\Password.Cpl"}) {
        HMODULE module = LoadLibraryA(name);
        ASSERT_NE(module, nullptr) << name;
        EXPECT_EQ(GetProcAddress(module, "VerifyScreenSavePwd"), plat::AsFarProc(&FakeVerify));
        EXPECT_EQ(GetProcAddress(module, "verifyscreensavepwd"), nullptr);  // export names keep their case
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        EXPECT_TRUE(FreeLibrary(module));
    }
    EXPECT_EQ(LoadLibraryA("PASSWORD"), nullptr);  // no extension means .DLL
    // The .DLL default applies to registration too: "MPR" loads as "mpr.dll" and is removed as
    // "MPR.DLL". A module without exports is allowed.
    plat::RegisterBuiltinModule("MPR", nullptr, 0);
    HMODULE mpr = LoadLibraryA("mpr.dll");
    EXPECT_NE(mpr, nullptr);
    plat::UnregisterBuiltinModule("PASSWORD.CPL");
    plat::UnregisterBuiltinModule("MPR.DLL");
    EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // This handle was never freed, so the refusal shows that unregistering a module ends its open
    // handles.
    EXPECT_FALSE(FreeLibrary(mpr));
}

TEST(Modules, User32IsAlwaysThere) {
    HMODULE a = LoadLibraryA("USER32");
    HMODULE b = LoadLibraryA("user32.dll");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetModuleHandleA("USER32.DLL"), a);
    // Two loads need two frees, although both gave the same handle; GetModuleHandleA adds no
    // reference.
    FreeLibrary(a);
    FreeLibrary(b);
    // A null name means the program itself, which must not share a handle with user32.
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(GetModuleHandleA(nullptr), a);
}

TEST(Version, NtUnlessATestAsksFor9x) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    plat::test::SetReportWindows9x(true);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    EXPECT_EQ(info.dwMajorVersion, 4u);
    plat::test::SetReportWindows9x(false);
    // The size field tells the call which structure it was given, so one byte short must be
    // refused.
    info.dwOSVersionInfoSize = sizeof info - 1;
    EXPECT_FALSE(GetVersionExA(&info));
}

TEST(Clocks, CounterIsMonotonicAndCanBeMissing) {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER a{};
    LARGE_INTEGER b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    const DWORD ticks = GetTickCount();
    const DWORD mm = timeGetTime();
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    // The frequency is in counts per second, so a fiftieth of it is 20 ms: 20,000 counts at 1 MHz.
    EXPECT_GE(b.QuadPart - a.QuadPart, frequency.QuadPart / 50);  // at least the 20 ms slept
    // Unsigned subtraction survives a wrap of the counter: 0x0000000A - 0xFFFFFFF6 is still 20.
    EXPECT_GE(GetTickCount() - ticks, 20u);
    EXPECT_GE(timeGetTime() - mm, 20u);

    plat::test::SetNoPerformanceCounter(true);
    EXPECT_FALSE(QueryPerformanceFrequency(&frequency));
    // The variable held a positive frequency from the first query, so zero proves that the failing
    // call overwrote it.
    EXPECT_EQ(frequency.QuadPart, 0);
    EXPECT_FALSE(QueryPerformanceCounter(&a));
    plat::test::SetNoPerformanceCounter(false);
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
}

TEST(Rand, FollowsTheWindowsRuntimeSequence) {
    struct Case {
        unsigned seed;
        int values[5];
    };
    // The sequence comes from state = state * 214013 + 2531011, returning bits 16 to 30. Seed 1
    // gives 2745024, and 2745024 >> 16 is 41.
    const Case cases[] = {
        {0, {38, 7719, 21238, 2437, 8855}},
        {1, {41, 18467, 6334, 26500, 19169}},
    };
    for (const auto& c : cases) {
        srand(c.seed);
        for (int v : c.values) EXPECT_EQ(rand(), v) << "seed " << c.seed;
    }
    srand(12345);
    // The Windows runtime stays within 15 bits, while a host library's rand() may go far higher.
    for (int i = 0; i < 10000; ++i) {
        const int v = rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(Com, InitialisationIsCounted) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE still counts as a success, so it needs its own CoUninitialize; with only one, the
    // third CoInitialize would answer S_FALSE again.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

class FileSearch : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("orv_find_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(root_ / "texture" / "sub");
        // The names are near misses: ab.png.bak must not match *.png, x22.png must not match
        // x?.png, and B.PNG differs in case. The four bytes of "data" are the size checked later.
        for (const char* name : {"a.png", "B.PNG", "c.jpg", "noext", "ab.png.bak", "x1.png", "x22.png"}) {
            std::ofstream(root_ / "texture" / name) << "data";
        }
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::set<std::string> Find(const std::string& pattern) {
        std::set<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(pattern.c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return names;
        // FindFirstFileA has already filled in the first entry, so it is stored before asking for
        // the next. The set makes the order of the entries irrelevant.
        do {
            names.insert(data.cFileName);
        } while (FindNextFileA(search, &data));
        // Read before FindClose, which may change the last error.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(search));
        return names;
    }

    std::filesystem::path root_;
};

TEST_F(FileSearch, WindowsPatternsMatchWithoutCase) {
    const std::string base = root_.string() + "\\texture\\";
    struct Case {
        const char* pattern;
        std::set<std::string> names;
    };
    // Windows lets a trailing ".*" match a name without a dot, so "noext.*" finds noext and "*.*"
    // finds everything, including the two dot entries.
    const Case cases[] = {
        {"*.png", {"a.png", "B.PNG", "x1.png", "x22.png"}},
        {"x?.png", {"x1.png"}},
        {"*.PnG", {"a.png", "B.PNG", "x1.png", "x22.png"}},
        {"noext.*", {"noext"}},
        {"a*", {"a.png", "ab.png.bak"}},
        {"c.jpg", {"c.jpg"}},
        {"*.*", {".", "..", "a.png", "B.PNG", "c.jpg", "noext", "ab.png.bak", "x1.png", "x22.png", "sub"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Find(base + c.pattern), c.names) << c.pattern;
}

TEST_F(FileSearch, ReportsWhatIsMissingAndDescribesEntries) {
    WIN32_FIND_DATAA data;
    // A folder without a match and a folder that does not exist give different errors.
    EXPECT_EQ(FindFirstFileA((root_.string() + "/texture/*.tga").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA((root_.string() + "/nothere/*.png").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    HANDLE search = FindFirstFileA((root_.string() + "\\texture\\c.jpg").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 4u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(search);
    search = FindFirstFileA((root_.string() + "\\texture\\sub").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // Closing an unknown handle must fail without disturbing the open search, which then closes
    // exactly once.
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x9999))));
    EXPECT_TRUE(FindClose(search));
    EXPECT_FALSE(FindClose(search));
}

TEST(Strings, MulDivRoundsAndGuards) {
    struct Case {
        int a, b, c, result;
    };
    // Halves round away from zero: 5 * 1 / 2 is 2.5 and gives 3, and -2.5 gives -3. A zero divisor
    // or a result beyond int, such as 0x7fffffff * 2, gives -1.
    const Case cases[] = {
        {10, 96, 72, 13}, {-10, 96, 72, -13}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 3, 0, -1}, {0x7fffffff, 2, 1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Strings, CopyNTerminatesWithinTheBuffer) {
    // The filler would show a missing terminator. The count of 4 includes the zero, so three
    // letters are copied.
    char buffer[6] = "zzzzz";
    lstrcpynA(buffer, "abcdefgh", 4);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(lstrlenA(buffer), 3);
    EXPECT_EQ(lstrlenA(nullptr), 0);
}

}  // namespace
