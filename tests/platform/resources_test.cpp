/*
 * Checks resource lookup from two sides. The first tests read resources built into the test
 * program, through the Win32-style calls with a null module and through the typed finders of
 * tq::res, and compare them with values written out by hand. The ResourceCompiler tests instead
 * write small scripts to a scratch folder, run the compiler at TQRC_PATH as a child process, and
 * judge its exit code, its messages and the text of the out.cpp it writes. Those two groups share
 * no state. Within the tests, ASSERT guards the pointers and counts that later lines depend on,
 * while EXPECT lets the remaining checks go on.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/kernel/resources.h"
#include "tests/platform/resources/test_ids.h"
#include "tests/support/test_env.h"

namespace {

// Builds the string from pointer and length, so zero bytes inside a resource survive the
// comparison.
std::string Bytes(std::span<const BYTE> s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

TEST(LoadString, CopiesTextAndReturnsItsLength) {
    char buf[64];
    EXPECT_EQ(LoadString(nullptr, IDS_TEST_PLAIN, buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "Plain text");
}

// The size passed in counts the terminator. With size 10 the ten letters of "Plain text" no longer
// fit, so nine are copied, the zero goes to index 9 and the result is 9. The result is the length
// copied, not the length of the full string.
TEST(LoadString, TruncatesToBufferLeavingRoomForTheTerminator) {
    struct Case {
        int size;
        int result;
        const char* text;
    };
    for (const Case& c :
         {Case{11, 10, "Plain text"}, Case{10, 9, "Plain tex"}, Case{2, 1, "P"}, Case{1, 0, ""}}) {
        // Larger than the biggest size tried (11), so that buf[c.size] is still inside the array
        // when it is read below.
        char buf[16];
        // The filler stands in for memory beyond the caller's buffer; an 'x' that changed at index
        // c.size reveals a write one byte too far.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(LoadString(nullptr, IDS_TEST_PLAIN, buf, c.size), c.result) << c.size;
        EXPECT_STREQ(buf, c.text) << c.size;
        EXPECT_EQ(buf[c.size], 'x') << "wrote past the buffer of " << c.size;
    }
}

// A failed lookup must still clear the buffer, so that callers who ignore the result do not show
// stale text. A missing id and an empty string look the same to the caller: both give 0.
TEST(LoadString, MissingOrEmptyStringGivesZeroAndAnEmptyBuffer) {
    char buf[8] = "junk";
    EXPECT_EQ(LoadString(nullptr, 60999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // Refilled because the call above has emptied it; otherwise the next check would pass even if
    // nothing were written.
    std::strcpy(buf, "junk");
    EXPECT_EQ(LoadString(nullptr, IDS_TEST_EMPTY, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // With no room even for a terminator, or no buffer at all, the call has to return 0 rather
    // than a length.
    EXPECT_EQ(LoadString(nullptr, IDS_TEST_PLAIN, buf, 0), 0);
    EXPECT_EQ(LoadString(nullptr, IDS_TEST_PLAIN, nullptr, 8), 0);
    // The low 16 bits of this id equal IDS_TEST_PLAIN. It must not be found, which shows that an
    // id is not silently cut down to a word.
    EXPECT_EQ(LoadString(nullptr, 0x10000 + IDS_TEST_PLAIN, buf, sizeof buf), 0);
}

TEST(LoadString, ScriptSyntaxReachesTheText) {
    struct Case {
        UINT id;
        std::string text;
    };
    // The accented text is split before the "e" because a C++ hex escape takes in as many hex
    // digits as follow: \xDFe would be read as one escape.
    const Case cases[] = {
        {IDS_TEST_ESCAPES, "Tab\there, \"quoted\" and \"doubled\", line\nbreak, back\\slash, AA"},
        {IDS_TEST_JOINED, "first half, second half"},
        // UTF-8 in the script, Windows-1252 in the program.
        {IDS_TEST_ACCENTS,
         "Caf\xE9 \x96 \x93Gr\xFC\xDF"
         "e\x94 \x80"},
        {61010, "conditional in"},
        {61013, "ifndef in"},
    };
    for (const Case& c : cases) {
        auto text = tq::res::FindString(c.id);
        // Stops the test before the optional is dereferenced in the next line.
        ASSERT_TRUE(text) << c.id;
        EXPECT_EQ(*text, c.text) << c.id;
    }
    // These two ids lie between 61010 and 61013, which were found above, so their absence shows
    // that individual entries were left out and not the whole block.
    EXPECT_FALSE(tq::res::FindString(61011));
    EXPECT_FALSE(tq::res::FindString(61012));
}

// The type is part of the key: the same number may be used once per type, and a type that lacks it
// gives null even though others have it.
TEST(FindResource, EachTypeHasItsOwnIds) {
    // 61001 is a string, a dialog, a menu and a TEXT resource at once.
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(61001), RT_STRING), nullptr);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(61001), RT_DIALOG), nullptr);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(61001), RT_MENU), nullptr);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(61001), "TEXT"), nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(61001), RT_ACCELERATOR), nullptr);
}

TEST(FindResource, NamesMatchWithoutRegardToCaseAndNumbersMatchAsText) {
    EXPECT_NE(FindResource(nullptr, "testmenu", RT_MENU), nullptr);
    // RT_MENU is the integer resource 4, so passing the number directly must reach the same type.
    EXPECT_NE(FindResource(nullptr, "TestMenu", MAKEINTRESOURCE(4)), nullptr);
    // Text made of digits counts as a number with or without the leading '#', and so finds the
    // menu that was given the id 61001.
    EXPECT_NE(FindResource(nullptr, "#61001", RT_MENU), nullptr);
    EXPECT_NE(FindResource(nullptr, "61001", RT_MENU), nullptr);
    EXPECT_NE(FindResource(nullptr, "#61001", "text"), nullptr);
    EXPECT_NE(FindResource(nullptr, "DicListTest", "DataTblCfg"), nullptr);
    EXPECT_EQ(FindResource(nullptr, "NoSuchMenu", RT_MENU), nullptr);
    EXPECT_EQ(FindResource(nullptr, "", RT_MENU), nullptr);
    EXPECT_EQ(FindResource(nullptr, nullptr, RT_MENU), nullptr);
    EXPECT_EQ(FindResource(nullptr, "#99999", RT_MENU), nullptr);
    // FindResourceEx takes the type before the name, the reverse of FindResource. Both must return
    // the same handle, whatever the case of the name.
    EXPECT_EQ(FindResourceEx(nullptr, RT_MENU, "testmenu", 0), FindResource(nullptr, "TESTMENU", RT_MENU));
}

TEST(FindResource, FileResourcesHoldTheFileAndTextTypesAreConverted) {
    struct Case {
        LPCSTR type;
        LPCSTR name;
        std::string bytes;
    };
    // Entries with zero bytes pass an explicit length, since the constructor would otherwise stop
    // at the first zero. In the last entry 08 00 is the word 8, and 40 30 20 10 is the 32-bit
    // value 0x10203040, low byte first. Its "ab" is a separate literal so that it is not drawn
    // into the \x10 escape.
    const Case cases[] = {
        {RT_BITMAP, "TESTBMP", std::string("BM\x00\x01\x02\xff\r\n", 8)},
        {"TEXT", MAKEINTRESOURCE(61001), "line one\nna\xEFve caf\xE9\n"},
        {"LONGSTRING", MAKEINTRESOURCE(61002), std::string("bigint\0char\0\0", 13)},
        // Numbers are 16-bit words, 32-bit with L; strings are not terminated.
        {"DATATBLCFG", "DICLISTTEST",
         std::string("\x08\x00\x19\x00\x02\x00\x40\x30\x20\x10"
                     "ab",
                     12)},
    };
    for (const Case& c : cases) {
        // The calls build on each other: the handle found here is needed for both loading and
        // sizing, and only LockResource turns the loaded handle into readable bytes.
        HRSRC found = FindResource(nullptr, c.name, c.type);
        ASSERT_NE(found, nullptr);
        HGLOBAL loaded = LoadResource(nullptr, found);
        ASSERT_NE(loaded, nullptr);
        const char* data = static_cast<const char*>(LockResource(loaded));
        ASSERT_NE(data, nullptr);
        // Must hold before the bytes are compared, because the next lines read c.bytes.size()
        // bytes and one more after them.
        ASSERT_EQ(SizeofResource(nullptr, found), c.bytes.size());
        EXPECT_EQ(std::string(data, c.bytes.size()), c.bytes);
        // This zero lies just past the reported size, so SizeofResource does not count it.
        EXPECT_EQ(data[c.bytes.size()], '\0') << "texts are terminated for the caller's convenience";
        // FALSE is the success result of FreeResource.
        EXPECT_EQ(FreeResource(loaded), FALSE);
        // FindBytes takes the type first and the name second, unlike FindResource, and must give
        // the same bytes without the terminator.
        auto bytes = tq::res::FindBytes(c.type, c.name);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(Bytes(*bytes), c.bytes);
    }
}

TEST(DialogTemplate, CarriesEveryFieldOfTheScript) {
    const tq::res::DialogTemplate* d = tq::res::FindDialog(MAKEINTRESOURCE(IDD_TEST_DIALOG));
    ASSERT_NE(d, nullptr);
    // Compares addresses, not contents: the locked data of a dialog resource is the DialogTemplate
    // object itself, so both routes lead to one object.
    EXPECT_EQ(LockResource(
                  LoadResource(nullptr, FindResource(nullptr, MAKEINTRESOURCE(IDD_TEST_DIALOG), RT_DIALOG))),
              d);
    EXPECT_FALSE(d->extended);
    // DS_MODALFRAME | WS_POPUP | WS_SYSMENU, with WS_CAPTION for the caption and DS_SETFONT for the font.
    EXPECT_EQ(d->style, 0x80000000u | 0x80u | 0x80000u | 0x00C00000u | 0x40u);
    EXPECT_EQ(d->exstyle, 0u);
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->y, 20);
    EXPECT_EQ(d->cx, 200);
    EXPECT_EQ(d->cy, 100);
    EXPECT_STREQ(d->caption, "Test dialog");
    EXPECT_STREQ(d->class_name, "QelFrame");
    EXPECT_STREQ(d->menu, "TESTMENU");
    EXPECT_STREQ(d->font_name, "MS Sans Serif");
    EXPECT_EQ(d->font_size, 8);
    // The loop below indexes expected by this count, so it has to match the 17 rows of that table
    // before the loop runs.
    ASSERT_EQ(d->control_count, 17u);

    constexpr DWORD kChild = 0x50000000;  // WS_CHILD | WS_VISIBLE
    struct Expect {
        const char* class_name;
        const char* text;
        int id;
        DWORD style;
        DWORD exstyle;
        SHORT x, y, cx, cy;
    };
    // Rows follow the order of the controls in the template. A style is the child bits plus what
    // the control type and the script add: the combo box has 0x50000000 | 0x10000 | 0x3 | 0x200000
    // = 0x50210003, which is a tab stop, a drop-down list and a vertical scroll bar. The row
    // without WS_VISIBLE spells out 0x40000000 because kChild would bring that bit back in.
    const Expect expected[] = {
        {"STATIC", "&Name:", -1, kChild | 0x20000, 0, 5, 6, 40, 8},               // SS_LEFT | WS_GROUP
        {"EDIT", "", IDC_TEST_EDIT, kChild | 0x10000 | 0x80, 0, 50, 5, 100, 12},  // NOT WS_BORDER
        {"LISTBOX", "", IDC_TEST_LIST, kChild | 0x1 | 0x2 | 0x200000, 0, 5, 20, 100, 50},
        {"COMBOBOX", "", 1003, kChild | 0x10000 | 0x3 | 0x200000, 0, 110, 20, 80, 60},
        {"BUTTON", "OK", 1, kChild | 0x10000 | 0x1, 0, 140, 80, 50, 14},
        {"BUTTON", "Cancel", 2, kChild | 0x10000 | 0x08000000, 0, 85, 80, 50, 14},
        {"BUTTON", "&Check", 1004, kChild | 0x10000 | 0x3, 0, 5, 75, 60, 10},
        {"BUTTON", "Group", 1005, kChild | 0x7, 0, 2, 2, 196, 96},
        {"QelBmpBtn", "", 1006, 0x40000000 | 0x10000, 0x200, 1, 2, 3, 4},  // NOT WS_VISIBLE
        {"BUTTON", "Radio", 1007, kChild | 0x9 | 0x20000, 0, 5, 88, 40, 10},
        {"STATIC", "QUESTION", 1008, kChild | 0x3, 0, 170, 5, 0, 0},
        {"SCROLLBAR", "", 1009, kChild, 0, 5, 95, 100, 4},
        {"STATIC", "Right", 1010, kChild | 0x20000 | 0x2 | 0x80, 0, 5, 60, 30, 8},
        {"STATIC", "Centre", 1011, kChild | 0x20000 | 0x1, 0, 40, 60, 30, 8},
        {"BUTTON", "Plain check", 1012, kChild | 0x10000 | 0x2, 0, 5, 50, 50, 10},
        {"BUTTON", "Plain radio", 1013, kChild | 0x10000 | 0x4, 0, 60, 50, 50, 10},
        {"BUTTON", "Auto radio", 1014, kChild | 0x10000 | 0x9, 0, 110, 50, 50, 10},
    };
    for (UINT i = 0; i < d->control_count; ++i) {
        const auto& c = d->controls[i];
        const auto& e = expected[i];
        // Adds the control's index to failure messages, which would otherwise not tell which row
        // differed.
        SCOPED_TRACE(i);
        EXPECT_STREQ(c.class_name, e.class_name);
        EXPECT_STREQ(c.text, e.text);
        EXPECT_FALSE(c.text_is_ordinal);
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.style, e.style);
        EXPECT_EQ(c.exstyle, e.exstyle);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
    }
}

// The extended form adds help ids, weight, italic and charset. The expected style comes to
// 0x80C80040; the caption bits 0x00C00000 already include the border bit 0x00800000, so listing
// both does not change the sum.
TEST(DialogTemplate, ExtendedDialogKeepsWeightItalicHelpIdsAndOrdinalText) {
    const tq::res::DialogTemplate* d = tq::res::FindDialog("testdialogex");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->extended);
    // Without STYLE: WS_POPUP | WS_BORDER | WS_SYSMENU, plus caption and font.
    EXPECT_EQ(d->style, 0x80000000u | 0x00800000u | 0x00080000u | 0x00C00000u | 0x40u);
    EXPECT_EQ(d->exstyle, 0x80u);
    EXPECT_EQ(d->help_id, 77u);
    EXPECT_STREQ(d->font_name, "Helv");
    EXPECT_EQ(d->font_size, 9);
    EXPECT_EQ(d->font_weight, 700);
    EXPECT_EQ(d->font_italic, 1);
    EXPECT_EQ(d->font_charset, 0);
    // A dialog without a menu holds an empty string here, not a null pointer.
    EXPECT_STREQ(d->menu, "");
    ASSERT_EQ(d->control_count, 1u);
    // An ordinal text is kept as "#" plus the number, and the flag tells it apart from a caption
    // that merely looks like that.
    EXPECT_TRUE(d->controls[0].text_is_ordinal);
    EXPECT_STREQ(d->controls[0].text, "#101");
    EXPECT_EQ(d->controls[0].help_id, 88u);
    EXPECT_EQ(d->controls[0].id, -1);
}

TEST(MenuTemplate, KeepsTheTreeTextsIdsAndFlags) {
    const tq::res::MenuTemplate* m = tq::res::FindMenu("TESTMENU");
    ASSERT_NE(m, nullptr);
    // The tree is checked from the top down, with each count asserted before the items under it
    // are indexed.
    ASSERT_EQ(m->item_count, 2u);
    const auto& file = m->items[0];
    EXPECT_STREQ(file.text, "&File");
    EXPECT_EQ(file.flags, tq::res::kMenuPopup);
    ASSERT_EQ(file.item_count, 4u);
    EXPECT_STREQ(file.items[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(file.items[0].id, static_cast<UINT>(IDM_TEST_OPEN));
    EXPECT_EQ(file.items[0].flags, 0u);
    // Options combine as bits in one field, so the comparison is with the exact union; an extra
    // flag would fail too.
    EXPECT_EQ(file.items[1].flags, tq::res::kMenuChecked | tq::res::kMenuGrayed);
    EXPECT_EQ(file.items[2].flags, tq::res::kMenuSeparator);
    EXPECT_STREQ(file.items[2].text, "");
    const auto& recent = file.items[3];
    EXPECT_EQ(recent.flags, tq::res::kMenuPopup | tq::res::kMenuBarBreak);
    ASSERT_EQ(recent.item_count, 1u);
    EXPECT_EQ(recent.items[0].flags, tq::res::kMenuInactive);
    EXPECT_EQ(recent.items[0].id, static_cast<UINT>(IDM_TEST_RECENT));
    EXPECT_EQ(m->items[1].flags, tq::res::kMenuHelp);
    // An item without the popup flag has no children, whereas "&File" and its last entry carry
    // both the flag and a nested item array.
    EXPECT_EQ(m->items[1].item_count, 0u);

    // The same finder takes a number in place of a name.
    const tq::res::MenuTemplate* numbered = tq::res::FindMenu(MAKEINTRESOURCE(61001));
    ASSERT_NE(numbered, nullptr);
    EXPECT_STREQ(numbered->items[0].text, "Numbered");
}

TEST(AcceleratorTable, ReadsKeysTypesAndOptions) {
    const tq::res::AcceleratorTable* t = tq::res::FindAccelerators("testkeys");
    ASSERT_NE(t, nullptr);
    using namespace tq::res;
    // The first key is a control character: 'C' is 67, and 67 - 64 = 3. Entries without
    // kAccelVirtKey hold a character code, so 'a' stays lower case, while those with it hold a
    // virtual key code, which for a letter is its capital.
    const Accelerator expected[] = {
        {0, 3, IDM_TEST_OPEN},  // "^C"
        {kAccelVirtKey | kAccelControl | kAccelNoInvert, 'S', IDM_TEST_SAVE},
        {kAccelVirtKey, 0x70, IDM_TEST_HELP},                              // VK_F1
        {kAccelVirtKey | kAccelShift | kAccelAlt, 0x2E, IDM_TEST_RECENT},  // VK_DELETE
        {0, 'a', 3000},
    };
    // Guards the indexing of expected below, and also fixes the order of the entries.
    ASSERT_EQ(t->count, std::size(expected));
    for (UINT i = 0; i < t->count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t->entries[i].fVirt, expected[i].fVirt);
        EXPECT_EQ(t->entries[i].key, expected[i].key);
        EXPECT_EQ(t->entries[i].cmd, expected[i].cmd);
    }
}

// The compiler itself, run on small scripts of a scratch folder.
struct RunResult {
    // Exit code of the compiler, or -1 if it could not be started through the pipe or did not end
    // by a normal exit.
    int status;
    // Standard output and standard error together, in the order they arrived.
    std::string output;
};

// Saves the script as script.rc in dir and compiles it to out.cpp beside it, where the caller can
// read the result. The 2>&1 is needed because popen passes on standard output only, and error
// messages would otherwise miss the pipe.
RunResult RunCompiler(const std::string& dir, const std::string& script) {
    tq::test::WriteFile(dir + "/script.rc", script);
    std::string command = std::string(TQRC_PATH) + " --output " + dir + "/out.cpp " + dir + "/script.rc 2>&1";
    RunResult r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return r;
    std::array<char, 512> buf;
    // Reads to the end before closing, so the child is not cut off while still writing. A line
    // longer than 511 characters arrives in several pieces, which the appending joins again.
    while (std::fgets(buf.data(), buf.size(), pipe))
        r.output += buf.data();
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code; WEXITSTATUS is meaningful only after
    // WIFEXITED has confirmed a normal exit.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(ResourceCompiler, RejectsFaultyScriptsNamingFileAndLine) {
    struct Case {
        const char* what;
        const char* script;
        const char* message;  // file:line and the fault
    };
    const Case cases[] = {
        {"duplicate string", "STRINGTABLE\nBEGIN\n 7 \"a\"\nEND\nSTRINGTABLE\nBEGIN\n  7 \"b\"\nEND\n",
         "script.rc:7: error: duplicate STRING id 7 (first defined at"},
        {"duplicate named dialog", "X DIALOG 0,0,1,1\nBEGIN\nEND\nx DIALOG 0,0,1,1\nBEGIN\nEND\n",
         "script.rc:4: error: duplicate DIALOG id X"},
        {"missing comma", "A MENU\nBEGIN\n  MENUITEM \"x\" 5\nEND\n", "script.rc:3: error: expected ','"},
        {"unterminated string", "STRINGTABLE\nBEGIN\n 1 \"abc\nEND\n",
         "script.rc:3: error: unterminated string"},
        {"no END", "STRINGTABLE\nBEGIN\n 1 \"abc\"\n", "error: expected END"},
        {"undefined name", "D DIALOG 0,0,1,1\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n",
         "script.rc:2: error: undefined name WS_NOSUCH"},
        {"character outside Windows-1252", "STRINGTABLE\nBEGIN\n 1 \"\xE2\x86\x92\"\nEND\n",
         "script.rc:3: error: character U+2192 cannot be held in Windows-1252"},
        {"missing file", "B BITMAP \"nowhere.bmp\"\n",
         "script.rc:1: error: cannot find file \"nowhere.bmp\""},
        {"unclosed #if", "#if 1\n", "script.rc:1: error: #if without #endif"},
        {"unknown control", "D DIALOG 0,0,1,1\nBEGIN\n  BUTTONISH 1, 2, 3, 4, 5\nEND\n",
         "script.rc:3: error: unknown control statement BUTTONISH"},
    };
    // The cases share this folder, and with it one script.rc, so they have to run one after
    // another.
    std::string dir = tq::test::MakeScratchDir();
    for (const Case& c : cases) {
        RunResult r = RunCompiler(dir, c.script);
        // Exactly 1 is expected, so a crash or a compiler that could not be run does not pass as a
        // rejection.
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": " << r.output;
    }
}

// Counterpart to the duplicate cases: ids clash only within a type. The script also uses braces in
// place of BEGIN and END, and a macro as the id.
TEST(ResourceCompiler, AcceptsTheSameIdInDifferentTypes) {
    std::string dir = tq::test::MakeScratchDir();
    RunResult r = RunCompiler(dir,
                              "#define ID 20001\n"
                              "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
                              "#pragma code_page(65001)\n"
                              "STRINGTABLE { ID, \"text\" }\n"
                              "ID DIALOG 0, 0, 10, 10 { }\n"
                              "ID MENU { MENUITEM \"x\", 1 }\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(tq::test::ReadFile(dir + "/out.cpp").find("\"text\""), std::string::npos);
}

TEST(ResourceCompiler, PreprocessesConditionsMacrosAndIncludes) {
    std::string dir = tq::test::MakeScratchDir();
    std::filesystem::create_directories(dir + "/ids");
    // The header is shaped like one shared with C++: a comment after a value, a definition
    // continued over two lines, and a function declaration that the script compiler has to pass
    // over.
    tq::test::WriteFile(dir + "/ids/area_ids.h",
                        "#pragma once\n"
                        "#define AREA_BASE 100 /* a base */\n"
                        "#define AREA_FIRST (AREA_BASE + \\\n  1)\n"
                        "int not_for_scripts(void);\n");
    // LEVEL is 3, so LEVEL > 5 fails and the #elif holds, as 3 * 2 == 6; the #else must then be
    // skipped. The text under #if 0 is no valid statement and must not be parsed. The last string
    // appears only if #undef has taken effect.
    RunResult r = RunCompiler(dir,
                              "#include \"ids/area_ids.h\"\n"
                              "#define LEVEL 3\n"
                              "#define WORD \"macro text\"\n"
                              "STRINGTABLE\n"
                              "BEGIN\n"
                              "#if LEVEL > 5\n"
                              "  AREA_FIRST \"too high\"\n"
                              "#elif defined(LEVEL) && LEVEL * 2 == 6\n"
                              "  AREA_FIRST \"elif taken\"\n"
                              "#else\n"
                              "  AREA_FIRST \"else taken\"\n"
                              "#endif\n"
                              "#ifdef LEVEL\n"
                              "#if 0\n"
                              "  this line is never read \"/* not a comment\"\n"
                              "#endif\n"
                              "  AREA_BASE WORD\n"
                              "#endif\n"
                              "#undef LEVEL\n"
                              "#ifndef LEVEL\n"
                              "  (AREA_BASE * 2) \"after undef\" // comment \"not a string\"\n"
                              "#endif\n"
                              "END\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string out = tq::test::ReadFile(dir + "/out.cpp");
    // Matches the start of a generated row literally, so a change to the row layout has to be
    // repeated here. The leading 6 is the number of RT_STRING, and 101 is AREA_FIRST worked out as
    // 100 + 1.
    EXPECT_NE(out.find("{6, nullptr, 101, nullptr, nullptr, \"elif taken\""), std::string::npos) << out;
    EXPECT_NE(out.find("{6, nullptr, 100, nullptr, nullptr, \"macro text\""), std::string::npos) << out;
    EXPECT_NE(out.find("{6, nullptr, 200, nullptr, nullptr, \"after undef\""), std::string::npos) << out;
    EXPECT_EQ(out.find("too high"), std::string::npos);
    EXPECT_EQ(out.find("else taken"), std::string::npos);
}

TEST(ResourceCompiler, RejectsAnIdThatTwoScriptsOfOneSetShare) {
    std::string dir = tq::test::MakeScratchDir();
    tq::test::WriteFile(dir + "/first.rc", "STRINGTABLE\nBEGIN\n  25002 \"one\"\nEND\n");
    tq::test::WriteFile(dir + "/second.rc", "// another area\nSTRINGTABLE\nBEGIN\n  25002 \"two\"\nEND\n");
    // Both scripts go into a single run, since the clash shows only when they are compiled as one
    // set. RunCompiler takes just one script, so the command is built here.
    std::string command = std::string(TQRC_PATH) + " --output " + dir + "/out.cpp " + dir + "/first.rc " +
                          dir + "/second.rc 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 512> buf;
    while (std::fgets(buf.data(), buf.size(), pipe))
        output += buf.data();
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    // The error is reported at the later definition and points back to the earlier one with its
    // full path and line.
    EXPECT_NE(output.find("second.rc:4: error: duplicate STRING id 25002 (first defined at " + dir +
                          "/first.rc:3)"),
              std::string::npos)
        << output;
}

}  // namespace
