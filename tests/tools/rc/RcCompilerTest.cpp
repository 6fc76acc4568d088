// The resource compiler: preprocessing, statements, dialog styles as windres builds them, errors, and the
// emitted table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "rc/RcEmitter.h"
#include "rc/RcParser.h"

namespace {

// Serves included files from memory.
rc::SourceReader MemoryReader(std::map<std::string, std::string> files) {
    // The map is moved into the lambda, so the reader owns its files and can outlive the call that
    // made it. The unnamed second string is ignored.
    return [files = std::move(files)](const std::string& path, const std::string&, std::string& resolved,
                                      std::string& text) {
        // Files are looked up by the path exactly as the reader receives it; there is no directory
        // search, and an unknown path returns false.
        auto it = files.find(path);
        if (it == files.end()) return false;
        resolved = path;
        text = it->second;
        return true;
    };
}

// Every text is parsed under the name test.rc, which the error cases expect at the start of the
// message. Without a files argument the reader finds nothing.
bool Parse(const std::string& text, rc::Model& model, std::string& error,
           std::map<std::string, std::string> files = {}) {
    return rc::ParseRc(text, "test.rc", MemoryReader(std::move(files)), model, error);
}

// Returns a pointer into the model, valid while its strings are not changed, or null when the id
// is absent.
const rc::StringEntry* FindString(const rc::Model& model, uint16_t id) {
    for (const auto& s : model.strings) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

TEST(RcCompiler, StringTablesWithIncludedIdsAndEscapes) {
    const std::map<std::string, std::string> files = {
        {"resource.h", "#pragma once\n#define IDS_TITLE 1 // the title\n#define IDS_BASE 2100\n"
                       "#define IDS_NEXT (IDS_BASE + 1)\n#define MAKE(x) x\n"},
    };
    // The memory reader has no windows.h, yet the parse must succeed, so that header must not
    // depend on the reader supplying it. The text also mixes ids with and without a comma and puts
    // conditionals inside the table.
    const std::string rc =
        "#include <windows.h>\n#include \"resource.h\"\n/* a\n comment */\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
        "STRINGTABLE DISCARDABLE\nBEGIN\n  IDS_TITLE \"Orvanel [QEL 3D]\"\n  IDS_BASE, \"say \"\"hi\"\"\\tnow\"\n"
        "  IDS_NEXT \"two  spaces // not a comment\"\n"
        "#ifdef NOT_DEFINED\n  5 \"skipped\"\n#else\n  6 \"taken\"\n#endif\n"
        "#if defined(IDS_TITLE) && IDS_BASE > 2000\n  7 \"if\"\n#endif\nEND\n";
    rc::Model model;
    std::string error;
    ASSERT_TRUE(Parse(rc, model, error, files)) << error;
    struct Expected {
        uint16_t id;
        const char* text;
    };
    // IDS_NEXT expands to (2100 + 1) = 2101. A doubled quote becomes one quote, \t becomes a tab,
    // and the slashes inside a string stay text instead of starting a comment.
    const Expected expected[] = {
        {1, "Orvanel [QEL 3D]"}, {2100, "say \"hi\"\tnow"}, {2101, "two  spaces // not a comment"}, {6, "taken"},
        {7, "if"}};
    for (const auto& e : expected) {
        const rc::StringEntry* s = FindString(model, e.id);
        ASSERT_NE(s, nullptr) << e.id;
        EXPECT_EQ(s->text, e.text);
    }
    EXPECT_EQ(FindString(model, 5), nullptr);
    // Five entries and no more: the id from the untaken branch must not appear under any number.
    EXPECT_EQ(model.strings.size(), 5u);
    // The source gives the ids as 1, 2100, 2101, 6, 7, so strictly rising order here means the
    // model is sorted rather than left in source order.
    for (size_t i = 1; i < model.strings.size(); ++i) EXPECT_LT(model.strings[i - 1].id, model.strings[i].id);
}

TEST(RcCompiler, DialogsKeepEveryControlWithWindresStyles) {
    const std::string rc =
        "#include <windows.h>\n#include <commctrl.h>\n#define IDC_SLIDER 1002\n"
        "106 DIALOGEX 0, 0, 200, 100\nSTYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
        "CAPTION \"Orvanel [QEL 3D]\"\nFONT 8, \"MS Shell Dlg\", 400, 0, 0x1\nBEGIN\n"
        "  CONTROL 151, -1, \"Static\", SS_BITMAP, 0, 0, 200, 100\n"
        "  DEFPUSHBUTTON \"OK\", IDOK, 10, 80, 50, 14\n"
        "  CONTROL \"Slider1\", IDC_SLIDER, TRACKBAR_CLASS, TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 10, 10, 100, 15\n"
        "  EDITTEXT 1008, 10, 45, 100, 12, ES_AUTOHSCROLL\n"
        "  LTEXT \"Name:\", -1, 1, 2, 3, 4\n"
        "  LTEXT \"Plain\", -1, 1, 2, 3, 4, SS_NOPREFIX\n"
        "  COMBOBOX 2011, 1, 2, 3, 4, CBS_DROPDOWNLIST | WS_VSCROLL\n"
        "  PUSHBUTTON \"&Help\", 2004, 1, 2, 3, 4, NOT WS_TABSTOP | WS_DISABLED\n"
        "  ICON 108, 2022, 1, 2\n"
        "END\n"
        "201 DIALOG 0, 0, 100, 50\nCAPTION \"Display Settings\"\nBEGIN\nEND\n";
    rc::Model model;
    std::string error;
    ASSERT_TRUE(Parse(rc, model, error)) << error;
    ASSERT_EQ(model.dialogs.size(), 2u);
    const rc::Dialog& d = model.dialogs[0];
    EXPECT_TRUE(d.name.isId);
    EXPECT_EQ(d.name.id, 106);
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.caption, "Orvanel [QEL 3D]");
    // WS_POPUP 0x80000000, WS_CAPTION 0x00C00000, WS_SYSMENU 0x00080000, DS_MODALFRAME 0x80 and
    // DS_SETFONT 0x40 add up to this value.
    EXPECT_EQ(d.style, 0x80C800C0u);
    EXPECT_EQ(d.fontName, "MS Shell Dlg");
    EXPECT_EQ(d.fontSize, 8);
    EXPECT_EQ(d.fontWeight, 400);
    EXPECT_EQ(d.cx, 200);
    // A control's title is either a string or a number. textId is -1 for a string title; otherwise
    // it holds the number and text is empty.
    struct Expected {
        const char* className;
        const char* text;
        int32_t textId;
        int32_t id;
        uint32_t style;
    };
    // The styles windres gives the same statements.
    const Expected expected[] = {
        {"STATIC", "", 151, -1, 0x5000000E},
        {"BUTTON", "OK", -1, 1, 0x50010001},
        {"msctls_trackbar32", "Slider1", -1, 1002, 0x50010018},
        {"EDIT", "", -1, 1008, 0x50810080},
        {"STATIC", "Name:", -1, -1, 0x50020000},
        {"STATIC", "Plain", -1, -1, 0x50000080},
        {"COMBOBOX", "", -1, 2011, 0x50200003},
        {"BUTTON", "&Help", -1, 2004, 0x58000000},
        {"STATIC", "", 108, 2022, 0x50000003},
    };
    // Stops before the loop if a control was lost or added, since the loop indexes both lists by
    // position. Child and visible, 0x50000000, are in every expected style. An LTEXT without a
    // style gets WS_GROUP, 0x20000, but loses it once SS_NOPREFIX is given, while EDITTEXT keeps
    // its border and tab stop beside ES_AUTOHSCROLL. NOT WS_TABSTOP takes the default 0x10000 away
    // from the push button.
    ASSERT_EQ(d.controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const rc::Control& c = d.controls[i];
        EXPECT_EQ(c.className, expected[i].className) << i;
        EXPECT_EQ(c.text, expected[i].text) << i;
        // Folds the flag and the number into one value, so a string title compares as -1 whatever
        // textId holds.
        EXPECT_EQ(c.textIsId ? c.textId : -1, expected[i].textId) << i;
        EXPECT_EQ(c.id, expected[i].id) << i;
        EXPECT_EQ(c.style, expected[i].style) << i;
    }
    // The trackbar comes from a general CONTROL statement, where the style stands before the four
    // coordinates; these two checks show they were not shifted.
    EXPECT_EQ(d.controls[2].x, 10);
    EXPECT_EQ(d.controls[2].cy, 15);
    EXPECT_EQ(model.dialogs[1].style, 0x80C80000u);  // no STYLE: pop-up, border, system menu; CAPTION adds a title
}

TEST(RcCompiler, FileAndInlineResources) {
    const std::string rc =
        "#define IDB_LOGO 109\n127 WAV \"click.wav\"\n114 DDS DISCARDABLE \"tex114.dds\"\nIDB_LOGO BITMAP \"logo.bmp\"\n"
        "108 ICON \"orvanel.ico\"\nlogo PNG \"x.png\"\n300 RCDATA BEGIN 1, 2L, \"ab\" END\n";
    rc::Model model;
    std::string error;
    // None of the named files is supplied, so parsing has to succeed by recording file names
    // without opening them.
    ASSERT_TRUE(Parse(rc, model, error)) << error;
    ASSERT_EQ(model.resources.size(), 6u);
    EXPECT_EQ(model.resources[0].type, rc::Name::Text("WAV"));
    EXPECT_EQ(model.resources[0].name, rc::Name::Id(127));
    EXPECT_EQ(model.resources[0].file, "click.wav");
    // The source spells the type DDS, so this also checks that type names match without regard to
    // case.
    EXPECT_EQ(model.resources[1].type, rc::Name::Text("dds"));
    EXPECT_EQ(model.resources[2].type, rc::Name::Id(rc::kTypeBitmap));
    EXPECT_EQ(model.resources[2].name, rc::Name::Id(109));
    // An ICON statement names a whole .ico file, which is stored as a group icon and not as a
    // single image.
    EXPECT_EQ(model.resources[3].type, rc::Name::Id(rc::kTypeGroupIcon));
    EXPECT_EQ(model.resources[4].name, rc::Name::Text("LOGO"));
    // A plain number takes two bytes, one with an L suffix four, both low byte first. The string
    // adds its characters without a terminator: 1,0 then 2,0,0,0 then a,b.
    EXPECT_EQ(model.resources[5].data, (std::vector<uint8_t>{1, 0, 2, 0, 0, 0, 'a', 'b'}));
}

TEST(RcCompiler, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* what;
        std::string rc;
        // The start the message must have. Cases that pin no line, such as the one with no END,
        // give only the file name.
        const char* where;
    };
    const Case cases[] = {
        {"undefined symbol", "STRINGTABLE\nBEGIN\n IDS_MISSING \"x\"\nEND\n", "test.rc:3:"},
        {"unterminated string", "STRINGTABLE\nBEGIN\n 1 \"x\nEND\n", "test.rc:3:"},
        {"missing END", "STRINGTABLE\nBEGIN\n 1 \"x\"\n", "test.rc:"},
        {"duplicate string", "STRINGTABLE\nBEGIN\n 1 \"x\"\n 1 \"y\"\nEND\n", "test.rc:4:"},
        {"unknown directive", "#frobnicate\n", "test.rc:1:"},
        {"open #if", "#ifdef X\n", "test.rc:"},
        {"missing include", "\n#include \"nothere.h\"\n", "test.rc:2:"},
        {"missing type", "106\n", "test.rc:"},
        {"bad control", "1 DIALOGEX 0,0,1,1\nBEGIN\n WIDGET 1, 2\nEND\n", "test.rc:3:"},
        {"id too large", "70000 WAV \"a.wav\"\n", "test.rc:1:"},
        {"coordinate too large", "1 DIALOG 0,0,40000,1\nBEGIN\nEND\n", "test.rc:1:"},
        {"duplicate resource", "1 WAV \"x\"\n1 wav \"y\"\n", "test.rc:2:"},
    };
    for (const auto& c : cases) {
        rc::Model model;
        std::string error;
        EXPECT_FALSE(Parse(c.rc, model, error)) << c.what;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.what << ": " << error;
    }
}

TEST(RcCompiler, TheProgramsResourceFileParses) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/resources/orvanel.rc", std::ios::binary);
    ASSERT_TRUE(in);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rc::Model model;
    std::string error;
    // Includes are resolved from disk here, with the resources directory as the place to search.
    ASSERT_TRUE(rc::ParseRc(text, std::string(ORV_SOURCE_DIR) + "/resources/orvanel.rc",
                            rc::FileSystemReader({std::string(ORV_SOURCE_DIR) + "/resources"}), model, error))
        << error;
    // Must be fatal, because the next line dereferences the result of the same lookup.
    ASSERT_NE(FindString(model, 1), nullptr);
    EXPECT_EQ(FindString(model, 1)->text, "Orvanel [QEL 3D]");
    for (uint16_t id = 2100; id <= 2112; ++id) EXPECT_NE(FindString(model, id), nullptr) << id;
    for (uint16_t id = 2200; id <= 2212; ++id) EXPECT_NE(FindString(model, id), nullptr) << id;
}

TEST(RcEmitter, StringLiteralsKeepEveryByte) {
    struct Case {
        std::string bytes;
        const char* literal;
    };
    // Unprintable bytes become three octal digits, a fixed length so that a digit following in the
    // data cannot be taken into the escape. The question mark is escaped too, so no trigraph can
    // form. The third input needs its explicit length of 4 because it starts with a zero byte.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {std::string("\0\n\xff?", 4), "\"\\000\\012\\377\\077\""},
    };
    for (const auto& c : cases) EXPECT_EQ(rc::CppStringLiteral(c.bytes), c.literal);
}

TEST(RcEmitter, FilesAreFoundOrReported) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orv_rc_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "generated");
    // The temporary stream closes at the end of the statement, so the four bytes are on disk
    // before anything reads them.
    std::ofstream(dir / "generated" / "click.wav") << "RIFF";
    std::ofstream(dir / "bad.bmp") << "XX not a bitmap";
    struct Case {
        std::string rc;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {"127 WAV \"click.wav\"\n", true, ""},
        {"128 WAV \"missing.wav\"\n", false, "cannot find resource file 'missing.wav'"},
        {"1 BITMAP \"bad.bmp\"\n", false, "is not a .bmp file"},
    };
    for (const auto& c : cases) {
        rc::Model model;
        std::string error;
        const std::string rcPath = (dir / "test.rc").string();
        // Parsing must succeed in every case, the failing ones too; a missing or malformed file
        // only shows up when the table is emitted.
        ASSERT_TRUE(rc::ParseRc(c.rc, rcPath, rc::FileSystemReader({}), model, error)) << error;
        std::string cpp;
        std::vector<std::string> files;
        // click.wav exists only in the generated directory passed here, while bad.bmp lies beside
        // test.rc and must be found there to be rejected for its contents.
        EXPECT_EQ(rc::EmitTable(model, rcPath, {(dir / "generated").string()}, cpp, files, error), c.ok) << c.rc;
        if (c.ok) {
            ASSERT_EQ(files.size(), 1u);
            EXPECT_NE(cpp.find(".incbin"), std::string::npos);
            // The type is given by name and the resource by number, so the unused half of each
            // pair is 0 or nullptr. The final 4 is the length of the RIFF bytes written above.
            EXPECT_NE(cpp.find("{{\"WAV\", 0}, {nullptr, 127}, orv_rc_data_0, 4}"), std::string::npos);
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
