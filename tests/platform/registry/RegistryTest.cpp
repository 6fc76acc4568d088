// The registry over its .reg file: round trips, size queries, missing keys and values, the file's form and
// its atomic replacement, damaged files, stores that cannot be read in full, failed writes and links.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "registry/RegistryFormat.h"

namespace {

using plat::registry::Hive;

namespace fs = std::filesystem;

// Drives the registry calls against a user.reg file and checks both the answers and the file's
// text. The fixture points XDG_CONFIG_HOME at a folder of its own, and moving that variable to a
// new folder is how a test switches to another store. Tests of damaged input write the file first
// and then read it through the registry calls, so the values can only come from parsing. Tests of
// refused and failed writes run those calls in a forked child without root rights, which reports
// mismatches as text through a pipe. The parent then checks that the folder and the file are
// unchanged.
const char kKeyPath[] = "Software\\QEL\\ORVANEL";

// root_ is the test's own folder and is deleted at the end; home_ is the configuration folder in
// use and always lies below root_. StoreFile() follows home_, so the two change together.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps parallel runs apart, and the counter keeps the tests of one process
        // apart.
        root_ = fs::temp_directory_path() / ("orv_reg_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(root_);
        // The folder "a" is only named, not made, so a test begins without a store and its first
        // write has to create the folders as well.
        UseConfigHome(root_ / "a");
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root_);
    }

    // Changes the environment of the whole process, which a forked child inherits. home_ must be
    // set in the same step, or StoreFile() would look at a different file from the registry.
    void UseConfigHome(const fs::path& home) {
        home_ = home;
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    fs::path StoreFile() const { return home_ / "orvanel" / "user.reg"; }

    std::string FileText() const {
        // Binary mode keeps the line endings as they are on disk. A missing file reads as an empty
        // string.
        std::ifstream in(StoreFile(), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Switches to a fresh configuration folder whose store holds `text`.
    void UseFile(const std::string& text) {
        // The count is kept across calls and tests, so each text gets a path that no earlier text
        // has used.
        static int n = 0;
        std::string folder = "f";
        folder += std::to_string(++n);
        UseConfigHome(root_ / folder);
        fs::create_directories(home_ / "orvanel");
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before any registry call.
        std::ofstream(StoreFile(), std::ios::binary) << text;
    }

    // Opens the key if it exists and creates it otherwise; disposition tells which happened. A
    // failure is recorded without ending the test, and the caller closes the key.
    HKEY Create(REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, access, nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }

    // The value as stored: type and bytes, or the error of the size query.
    LONG Read(HKEY key, const char* name, DWORD* type, std::vector<BYTE>* bytes) {
        // Asks twice: a null buffer yields the size, then a buffer of exactly that size takes the
        // data.
        DWORD size = 0;
        LONG result = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
        if (result != ERROR_SUCCESS) return result;
        // The filler makes bytes that the second call fails to write show up as a difference.
        bytes->assign(size, 0xCD);
        result = RegQueryValueExA(key, name, nullptr, type, bytes->data(), &size);
        EXPECT_EQ(size, bytes->size());
        return result;
    }

    // Opens the key afresh for each read. A missing key and a missing value both come back as
    // ERROR_FILE_NOT_FOUND, so the result alone does not tell them apart.
    LONG ReadFromStore(const char* name, DWORD* type, std::vector<BYTE>* bytes) {
        HKEY key = nullptr;
        const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key);
        if (opened != ERROR_SUCCESS) return opened;
        const LONG result = Read(key, name, type, bytes);
        RegCloseKey(key);
        return result;
    }

    fs::path root_;
    fs::path home_;
};

// With zero set, the terminator is added, since a REG_SZ value counts it in its size: an empty
// string is one byte.
std::vector<BYTE> Bytes(const std::string& s, bool zero = false) {
    std::vector<BYTE> v(s.begin(), s.end());
    if (zero) v.push_back(0);
    return v;
}

// Lowest byte first, as a DWORD is stored: 1024 is 0x400 and becomes 00 04 00 00.
std::vector<BYTE> Dword(DWORD value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

struct StoredValue {
    const char* name;
    DWORD type;
    std::vector<BYTE> bytes;
};

std::vector<StoredValue> SampleValues() {
    std::vector<BYTE> padded = Bytes("hello", true);
    // "hello" and its zero take 6 bytes and the other 250 are zeros, so a string cut at its first
    // zero would come back too short.
    padded.resize(256, 0);
    // The values cover what the text form has to escape or wrap: quotes, backslashes, spaces in
    // names, long binary data and the key's unnamed default value.
    return {
        {"Width", REG_DWORD, Dword(1024)},
        {"Show Exit Message", REG_DWORD, Dword(0xFFFFFFFFu)},
        {"EmbeddedMessage", REG_SZ, padded},
        {"Quote", REG_SZ, Bytes("say \"hi\" \\ C:\\dir\\", true)},
        {"Empty", REG_SZ, Bytes("", true)},
        {"Adapter ID", REG_BINARY, {0x00, 0x01, 0xFE, 0xFF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                                    0x90, 0xA0, 0xB0, 0xC0}},
        {"Long", REG_BINARY, std::vector<BYTE>(100, 0xAB)},
        {"", REG_SZ, Bytes("default", true)},
    };
}

TEST_F(Registry, EveryTypeSurvivesTheFile) {
    DWORD disposition = 0;
    HKEY key = Create(KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    for (const auto& v : SampleValues()) {
        ASSERT_EQ(RegSetValueExA(key, v.name, 0, v.type, v.bytes.data(), static_cast<DWORD>(v.bytes.size())),
                  ERROR_SUCCESS)
            << v.name;
    }
    RegCloseKey(key);

    // Read back through a second store that only has the file.
    const std::string text = FileText();
    // The text had to be copied before this call, because FileText() reads from home_, which moves
    // here.
    UseFile(text);
    for (const auto& v : SampleValues()) {
        DWORD type = 0;
        std::vector<BYTE> bytes;
        ASSERT_EQ(ReadFromStore(v.name, &type, &bytes), ERROR_SUCCESS) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
        EXPECT_EQ(bytes, v.bytes) << v.name;
    }
    // The same call now finds the key, which shows that the key itself came from the file and not
    // only its values.
    HKEY again = Create(KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(again);
}

TEST_F(Registry, FileIsARegFileReplacedWhole) {
    HKEY key = Create();
    const DWORD width = 10;
    ASSERT_EQ(RegSetValueExA(key, "Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&width), 4), ERROR_SUCCESS);
    // A reader that has the file open keeps seeing the whole old file while the next write lands.
    std::ifstream reader(StoreFile(), std::ios::binary);
    const std::string before = FileText();
    const char text[] = "a \"b\" \\c";
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    const BYTE id[2] = {0x0a, 0xff};
    ASSERT_EQ(RegSetValueExA(key, "Adapter ID", 0, REG_BINARY, id, 2), ERROR_SUCCESS);
    RegCloseKey(key);

    const std::string file = FileText();
    // Searching backwards from position 0 can match only at the start, so this checks the file's
    // first line.
    EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    // A parent key gets a section of its own, even though no value was set in it.
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software]\n"), std::string::npos);
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\n"), std::string::npos);
    EXPECT_NE(file.find("\"Width\"=dword:0000000a\n"), std::string::npos);
    // Quotes and backslashes each gain a backslash in the file.
    EXPECT_NE(file.find("\"Name\"=\"a \\\"b\\\" \\\\c\"\n"), std::string::npos);
    EXPECT_NE(file.find("\"Adapter ID\"=hex:0a,ff\n"), std::string::npos);

    std::ostringstream seen;
    // The stream was opened before the last two writes but is read only now. It still gives the
    // old text because a replaced file lives on for those who hold it open; writing in place would
    // show the new bytes.
    seen << reader.rdbuf();
    EXPECT_EQ(seen.str(), before);
    EXPECT_NE(file, before);
    // Nothing temporary stays behind.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(StoreFile().parent_path())) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "user.reg");
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(Registry, SizeQueriesFollowTheDocumentedRules) {
    HKEY key = Create();
    const char text[] = "sixteen chars!!";  // 16 bytes with the zero
    ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    BYTE small[8];
    std::memset(small, 0x55, sizeof small);
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, small, &size), ERROR_MORE_DATA);
    // The needed size is reported even though the buffer was too small, so a caller can retry with
    // 16 bytes.
    EXPECT_EQ(size, 16u);

    BYTE exact[16];
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, nullptr, exact, &size), ERROR_SUCCESS);  // names: any case
    EXPECT_STREQ(reinterpret_cast<char*>(exact), text);

    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, exact, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(Registry, MissingKeysAndValuesAreNotFound) {
    // Starts as a non-null value so that the next check can see the failed open clear it.
    HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(1));
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    RegCloseKey(Create());
    // The path is spelled in another case than the one it was created with and must find the same
    // key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\qel\\Orvanel", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Nothing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(key, "Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);  // opened for reading
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The variable still holds the closed handle, and both a second close and a query have to
    // reject it.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(key, "Width", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    // A path must not begin with a backslash; this is a different error from a key that is not
    // there.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
}

TEST_F(Registry, SubKeysOpenRelativeToTheirParent) {
    HKEY parent = Create();
    HKEY screen = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(parent, "Screen 1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &screen, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // 22 is written in hexadecimal, as 00000016.
    const DWORD format = 22;
    ASSERT_EQ(RegSetValueExA(screen, "Format", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&format), 4),
              ERROR_SUCCESS);
    RegCloseKey(screen);
    RegCloseKey(parent);
    // The section name joins the parent's path and the relative name, and the value must follow on
    // the very next line.
    EXPECT_NE(FileText().find("[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL\\Screen 1]\n\"Format\"=dword:00000016"),
              std::string::npos);
}

TEST_F(Registry, ChangesMadeToTheFileAreSeen) {
    // One digit is enough after "dword:", so this reads as 1.
    UseFile("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\n\"A\"=dword:1\n");
    DWORD type = 0;
    std::vector<BYTE> bytes;
    ASSERT_EQ(ReadFromStore("A", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, Dword(1));
    // Overwrites the file behind the registry's back. The new text is seven characters longer, so
    // the size changes even if both writes carry the same time stamp.
    std::ofstream(StoreFile(), std::ios::trunc)
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\n\"A\"=dword:00000002\n";
    ASSERT_EQ(ReadFromStore("A", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, Dword(2));
}

// Values in readable must come back with exact type and bytes; names in missing must not be found.
struct DamageCase {
    const char* what;
    std::string file;
    std::vector<StoredValue> readable;
    std::vector<const char*> missing;
};

// The header and the key line end in CRLF while body keeps its own endings, so several cases mix
// both kinds.
std::string Section(const std::string& body) {
    return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\r\n" + body;
}

TEST_F(Registry, DamagedFilesReadWhatCanBeRead) {
    // The length is given because the text begins with a zero byte, at which a plain literal would
    // end.
    const std::string garbage("\x00\xff\xfe[\x01\"=\x7f\n\x80\x81", 11);
    // A bad line costs only itself. "dword:123456789" has nine digits and does not fit 32 bits, so
    // C is dropped while D after it survives. "hex(4)" names type 4, REG_DWORD, and keeps its two
    // bytes although a DWORD normally has four.
    const DamageCase cases[] = {
        {"truncated mid-line", Section("\"A\"=dword:0000000a\r\n\"B\"=dwo"), {{"A", REG_DWORD, Dword(10)}}, {"B"}},
        {"truncated mid-string", Section("\"A\"=\"ok\"\n\"B\"=\"no end"), {{"A", REG_SZ, Bytes("ok", true)}}, {"B"}},
        {"binary garbage between good lines",
         Section("\"A\"=dword:00000001\n" + garbage + "\n\"C\"=hex:01,02\n"),
         {{"A", REG_DWORD, Dword(1)}, {"C", REG_BINARY, {1, 2}}},
         {}},
        {"bad lines",
         Section("\"A\"=dword:xyz\n\"B\"=hex:1,zz\n\"C\"=dword:123456789\nnonsense\n\"D\"=\"fine\"\n\"E\"\n=\"x\"\n"),
         {{"D", REG_SZ, Bytes("fine", true)}},
         {"A", "B", "C", "E"}},
        {"another type than expected", Section("\"Width\"=\"1024\"\n\"Height\"=hex(4):00,03\n"),
         {{"Width", REG_SZ, Bytes("1024", true)}, {"Height", REG_DWORD, {0x00, 0x03}}},
         {}},
        {"unclosed section hides its values",
         "[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL\n\"A\"=dword:00000001\n[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\n"
         "\"B\"=dword:00000002\n",
         {{"B", REG_DWORD, Dword(2)}},
         {"A"}},
        {"other hives are not ours",
         "[HKEY_LOCAL_MACHINE\\Software\\QEL\\ORVANEL]\n\"A\"=dword:00000001\n"
         "[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\n\"B\"=dword:00000002\n",
         {{"B", REG_DWORD, Dword(2)}},
         {"A"}},
        {"wrapped binary and no header",
         "[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\n\"Bin\"=hex:01,02,\\\n  03,04\n",
         {{"Bin", REG_BINARY, {1, 2, 3, 4}}},
         {}},
        {"UTF-16 from a Windows editor",
         [] {
             // Builds UTF-16 with the low byte first: the mark FF FE, then each character followed
             // by a zero byte, so 'A' becomes 41 00.
             const std::string ascii = Section("\"A\"=dword:00000007\r\n");
             std::string wide = "\xff\xfe";
             for (char c : ascii) {
                 wide += c;
                 wide += '\0';
             }
             return wide;
         }(),
         {{"A", REG_DWORD, Dword(7)}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseFile(c.file);
        for (const auto& v : c.readable) {
            DWORD type = 0;
            std::vector<BYTE> bytes;
            ASSERT_EQ(ReadFromStore(v.name, &type, &bytes), ERROR_SUCCESS) << v.name;
            EXPECT_EQ(type, v.type) << v.name;
            EXPECT_EQ(bytes, v.bytes) << v.name;
        }
        // Each case with missing names also has a readable one in the same key, so not found here
        // speaks of the value and not of the key.
        for (const char* name : c.missing) {
            DWORD type = 0;
            std::vector<BYTE> bytes;
            EXPECT_EQ(ReadFromStore(name, &type, &bytes), ERROR_FILE_NOT_FOUND) << name;
        }
    }
}

TEST_F(Registry, EmptyOrUnreadableFilesHoldNothing) {
    // No file at all would also hold nothing; these exist but contain no key: an empty one, three
    // zero bytes and 5000 opening brackets.
    for (const std::string& text : {std::string(), std::string("\x00\x00\x00", 3), std::string(5000, '[')}) {
        UseFile(text);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        // Writing afterwards gives a clean file.
        HKEY created = Create();
        const DWORD one = 1;
        EXPECT_EQ(RegSetValueExA(created, "A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
        RegCloseKey(created);
        // Parsed keys are indexed by their lower-case path without the hive's name.
        EXPECT_EQ(plat::registry::ParseRegFile(FileText()).keys.count("software\\qel\\orvanel"), 1u);
    }
}

TEST(RegistryFormat, RandomBytesNeverBreakTheReader) {
    // A fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    const std::string alphabet = "[]\\\"=@:,()hexdwor0123456789abcdefHKEY_CURRENT_USER\n\r \t\xff";
    for (int round = 0; round < 500; ++round) {
        // Even rounds begin with a valid key, so the noise lands where values are expected. Every
        // third round draws from all byte values, the others from characters of the file's own
        // syntax, which get further into the parser.
        std::string text = round % 2 == 0 ? Section("") : "";
        const size_t length = random() % 400;
        for (size_t i = 0; i < length; ++i) {
            text += round % 3 == 0 ? static_cast<char>(random() & 0xFF) : alphabet[random() % alphabet.size()];
        }
        const plat::registry::Hive hive = plat::registry::ParseRegFile(text);
        // What was read writes out and reads back the same.
        const std::string formatted = plat::registry::FormatRegFile(hive);
        // The noise itself need not survive. Only what the parser kept is compared, as text:
        // writing it, reading it and writing it again must change nothing.
        EXPECT_EQ(plat::registry::FormatRegFile(plat::registry::ParseRegFile(formatted)), formatted);
    }
}

// ---- Stores that cannot be read in full, failed writes, links ----

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process as an ordinary user, since root reads and writes whatever the modes say;
// `body` returns "" when its checks held, else what went wrong. A child that hangs is ended after 20 s.
std::string InChild(const std::function<std::string()>& body) {
    // The child works on a copy of the memory, so a gtest check or a changed variable in body
    // would not reach the parent. Only the text sent through the pipe does.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(pipeEnds[0]);
        alarm(20);
        std::string report;
        // The group goes first, because after giving up root the process may no longer change it.
        // Without root at the start, the child keeps its user.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) report = "could not become nobody";
        if (report.empty()) report = body();
        if (write(pipeEnds[1], report.data(), report.size()) < 0) _exit(2);
        // Leaves at once, so the child neither runs the fixture's clean-up on the shared folder
        // nor goes on to the remaining tests.
        _exit(0);
    }
    // While the parent held its own write end open, read would never report the end of the data.
    close(pipeEnds[1]);
    std::string report;
    char buffer[256];
    // Reads to the end before waiting: a report larger than the pipe's buffer would block the
    // child, and waiting first would then block both.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A signal outranks any report, which may be incomplete. A child stopped by the alarm shows up
    // here as SIGALRM.
    if (WIFSIGNALED(status)) return "the child ended on signal " + std::to_string(WTERMSIG(status));
    return report;
}

// "" when `got` is `wanted`, else a line saying what differed.
std::string Expect(const char* what, LONG got, LONG wanted) {
    // Each mismatch ends in a newline so that several can be joined into one report.
    return got == wanted ? "" : std::string(what) + ": " + std::to_string(got) + " instead of " + std::to_string(wanted) + "\n";
}

// A key that no store holds yet: creating it needs a write.
LONG CreateNewKey() {
    HKEY key = nullptr;
    const LONG result =
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QEL\\New Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (key) RegCloseKey(key);
    return result;
}

LONG SetDword(const char* name, DWORD value) {
    HKEY key = nullptr;
    // Only opens the key and never creates it, so without a readable key the answer is the open's
    // error and no write is tried.
    LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS) return result;
    result = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return result;
}

// The DWORD value as stored, or -1.
long long GetDword(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD value = 0, size = sizeof(value), type = 0;
    const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD ? value : -1;
}

// What a folder holds: names with a mark for their kind, sorted.
std::string Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The link test comes first because the others follow links: a link to a folder would pass
        // for a folder, and a link to itself cannot be followed at all.
        const char kind = entry.is_symlink() ? '@' : entry.is_fifo() ? '|' : entry.is_directory() ? '/' : ' ';
        names.push_back(entry.path().filename().string() + kind);
    }
    // The order of a directory walk is not fixed, and listings are compared as text. A lone plain
    // file gives "user.reg ;".
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& n : names) all += n + ";";
    return all;
}

std::string SectionWithA() { return Section("\"A\"=dword:00000001\r\n"); }

// make puts something in the store's place. A valueA of 1 also means that the key can be opened,
// which decides how setting a value fails.
struct UnreadableCase {
    const char* what;
    std::function<void(const fs::path& file)> make;
    LONG refusal;      // what every write answers
    long long valueA;  // what "A" reads as
};

TEST_F(Registry, AStoreThatCannotBeReadInFullIsNeverReplaced) {
    // The filler brings the file to 16,777,217 bytes, one more than 16 MB. A stands at the front
    // and stays readable, yet a write is refused.
    const std::string large = SectionWithA() + std::string((16u << 20) + 1 - SectionWithA().size(), ';');
    const UnreadableCase cases[] = {
        {"a FIFO", [](const fs::path& f) { mkfifo(f.c_str(), 0600); }, ERROR_BAD_FILE_TYPE, -1},
        {"a folder",
         [](const fs::path& f) {
             fs::create_directory(f);
             std::ofstream(f / "inside") << "kept";
         },
         ERROR_BAD_FILE_TYPE, -1},
        {"unreadable",
         [](const fs::path& f) {
             std::ofstream(f, std::ios::binary) << SectionWithA();
             chmod(f.c_str(), 0);
         },
         ERROR_ACCESS_DENIED, -1},
        {"over 16 MB", [&](const fs::path& f) { std::ofstream(f, std::ios::binary) << large; }, ERROR_FILE_TOO_LARGE, 1},
        {"a link to itself", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, ERROR_CANTREAD, -1},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the start of the array is the case's index, giving u-0, u-1 and so on.
        // It works only while c is a reference into the array.
        UseConfigHome(root_ / (std::string("u-") + std::to_string(&c - cases)));
        const fs::path folder = home_ / "orvanel";
        fs::create_directories(folder);
        c.make(StoreFile());
        // The folder is the user's own, so nothing but the store's state can stop a write.
        chown(home_.c_str(), kNobody, kNobody);
        chown(folder.c_str(), kNobody, kNobody);
        // Changes the owner of the link itself; chown would follow it, which fails for a link to
        // itself.
        lchown(StoreFile().c_str(), kNobody, kNobody);
        const std::string before = Listing(folder);
        const std::string report = InChild([&] {
            std::string r = Expect("creating a key", CreateNewKey(), c.refusal);
            // Only the oversized store gets as far as the write and its refusal. In the other
            // cases the key cannot be found, so opening it already fails.
            r += Expect("setting a value", SetDword("B", 2), c.valueA == 1 ? c.refusal : ERROR_FILE_NOT_FOUND);
            r += Expect("reading A", static_cast<LONG>(GetDword("A")), static_cast<LONG>(c.valueA));
            r += Expect("reading B", static_cast<LONG>(GetDword("B")), -1);
            return r;
        });
        EXPECT_EQ(report, "");
        // The kind marks are compared too, so a FIFO, folder or link turned into a plain file
        // would show, as would a leftover temporary file.
        EXPECT_EQ(Listing(folder), before);
        if (c.valueA == 1) {
            EXPECT_EQ(fs::file_size(StoreFile()), large.size());
        }
    }
}

struct FailedWriteCase {
    const char* what;
    std::function<void()> inChild;  // what makes the write fail
    LONG error;
};

TEST_F(Registry, AWriteThatFailsLeavesTheStoreAsItWas) {
    const FailedWriteCase cases[] = {
        {"a read-only folder", [this] { chmod((home_ / "orvanel").c_str(), 0555); }, ERROR_ACCESS_DENIED},
        {"a file size limit (as a full disk)",
         [] {
             // Going over the limit normally kills the process with this signal; ignored, the
             // write returns an error instead, as it would on a full disk.
             signal(SIGXFSZ, SIG_IGN);
             // 64 bytes are less than the header and one key line need, so every rewrite of the
             // store hits the limit.
             const rlimit limit{64, 64};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         ERROR_FILE_TOO_LARGE},
    };
    for (const FailedWriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        UseFile(SectionWithA());
        const fs::path folder = home_ / "orvanel";
        chown(home_.c_str(), kNobody, kNobody);
        chown(folder.c_str(), kNobody, kNobody);
        chown(StoreFile().c_str(), kNobody, kNobody);
        const std::string before = FileText();
        const std::string report = InChild([&] {
            std::string r = Expect("reading A first", static_cast<LONG>(GetDword("A")), 1);
            // Runs in the child after a first successful read, so the limit and the ignored signal
            // end with the child, and later failures cannot be blamed on an unreadable store.
            c.inChild();
            r += Expect("setting B", SetDword("B", 2), c.error);
            r += Expect("creating a key", CreateNewKey(), c.error);
            // What failed to be stored is not seen either.
            r += Expect("reading B", static_cast<LONG>(GetDword("B")), -1);
            r += Expect("reading A", static_cast<LONG>(GetDword("A")), 1);
            return r;
        });
        // The mode set by the child stays on the folder after it ends, and without write
        // permission an ordinary user could not delete the contents in TearDown.
        chmod(folder.c_str(), 0700);
        EXPECT_EQ(report, "");
        EXPECT_EQ(FileText(), before);
        EXPECT_EQ(Listing(folder), "user.reg ;");
    }
}

TEST_F(Registry, ALinkedStoreIsWrittenThroughToTheFileItNames) {
    struct LinkCase {
        const char* what;
        // A leading '@' in the target stands for home_ and makes the link absolute.
        std::vector<std::pair<std::string, std::string>> links;  // link (in the store folder) -> what it names
        bool targetExists;
    };
    const LinkCase cases[] = {
        {"a relative link", {{"user.reg", "../elsewhere/real.reg"}}, true},
        {"a chain of links", {{"user.reg", "second.reg"}, {"second.reg", "@/elsewhere/real.reg"}}, true},
        {"a link to a file not made yet", {{"user.reg", "@/elsewhere/real.reg"}}, false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        UseConfigHome(root_ / (std::string("l-") + std::to_string(&c - cases)));
        const fs::path folder = home_ / "orvanel";
        const fs::path elsewhere = home_ / "elsewhere";
        fs::create_directories(folder);
        fs::create_directories(elsewhere);
        const fs::path real = elsewhere / "real.reg";
        if (c.targetExists) {
            std::ofstream(real, std::ios::binary) << SectionWithA();
            chmod(real.c_str(), 0644);
        }
        for (const auto& [link, target] : c.links) {
            // "@/elsewhere/real.reg" becomes home_ plus "/elsewhere/real.reg". Other targets are
            // stored as written and resolve from the link's folder, so "../elsewhere" leads to
            // home_/elsewhere.
            const std::string named = target[0] == '@' ? home_.string() + target.substr(1) : target;
            fs::create_symlink(named, folder / link);
        }
        const std::string links = Listing(folder);
        HKEY key = Create();
        const DWORD two = 2;
        ASSERT_EQ(RegSetValueExA(key, "B", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4), ERROR_SUCCESS);
        RegCloseKey(key);
        // A new file moved over the link itself would turn its '@' mark into a blank. Equal
        // listings show that each link is still a link.
        EXPECT_EQ(Listing(folder), links);
        EXPECT_EQ(Listing(elsewhere), "real.reg ;");
        // Reads the target by its own path rather than through the link, so the data must really
        // have arrived there.
        const Hive written = plat::registry::ParseRegFile([&] {
            std::ifstream in(real, std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            return all.str();
        }());
        ASSERT_EQ(written.keys.count("software\\qel\\orvanel"), 1u);
        const auto& values = written.keys.at("software\\qel\\orvanel");
        EXPECT_NE(plat::registry::FindValue(values, "B"), nullptr);
        // An existing target keeps A beside the new B, while a target made by the write holds B
        // alone.
        EXPECT_EQ(plat::registry::FindValue(values, "A") != nullptr, c.targetExists);
        if (c.targetExists) {
            // The mode was set outright before the write, so it must have been carried over to the
            // rewritten file.
            EXPECT_EQ(fs::status(real).permissions(), fs::perms(0644));
        }
    }
}

}  // namespace
