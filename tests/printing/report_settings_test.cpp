// Report types in rpt.ini: settings saved and loaded key by key, the defaults of missing or
// unreadable values, and the combo box that chooses, creates, renames and deletes types.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/kernel/profile.h"
#include "platform/user/automation.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/dialog.h"
#include "tests/printing/report_file_support.h"

namespace tq::test {
namespace {

// Runs the report type settings against a real rpt.ini in the test folder and a real combo box in
// a window. The hooks point the code under test at that folder and count its loads and selections,
// so a test can tell a load from a mere change of the list. Data goes from the settings in memory
// to the file through SaveReportType or CommitReportTypeName and comes back through
// LoadReportType; the tests read the file by key to see what was written. The combo has to be
// filled after the file is written, since its entries come from the list there.
constexpr int kCombo = 300;

// At namespace scope because the hook lambdas capture nothing. Both recorders outlive a test, so
// SetUp empties them.
std::vector<std::string> loads;
int selections = 0;

// Gives each test an ini file path, hooks and a combo box of its own, on top of the folder the
// base fixture makes.
class ReportSettingsTest : public ReportFileTest {
protected:
    void SetUp() override {
        // The base goes first: the folder used in the hooks and in the ini path comes from it.
        ReportFileTest::SetUp();
        ApplyReportDefaults();
        ReportHooks hooks;
        // The slash belongs to the hook's folder, and together with "rpt.ini" it must name the
        // same file as `ini`, or the tests would read another file than the one the code writes.
        hooks.folder = folder + "/";
        hooks.afterLoad = [](LPCSTR, LPCSTR type) { loads.push_back(type); };
        hooks.typeSelected = [](HWND) { ++selections; };
        SetReportHooks(&hooks);
        ini = folder + "/rpt.ini";
        loads.clear();
        selections = 0;
        dialog = MakeTop("Report types");
        // For a child window the menu argument is the control's id. The functions under test get
        // the parent and this id, not the combo's handle.
        combo =
            CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, 4, 4, 120, 80,
                         dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kCombo)), nullptr, nullptr);
    }
    std::string Key(const char* section, const char* key) {
        char value[128] = "";
        GetPrivateProfileString(section, key, "<none>", value, sizeof value, ini.c_str());
        return value;
    }
    std::vector<std::string> ComboEntries() {
        std::vector<std::string> entries;
        const int n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT takes no buffer size, so the names used in these tests must stay below
            // 64 characters.
            char text[64] = "";
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    std::string Selected() {
        // CB_ERR means that nothing is selected; the text then stays empty.
        const LRESULT i = SendMessage(combo, CB_GETCURSEL, 0, 0);
        char text[64] = "";
        if (i != CB_ERR)
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Two types in the file, "Short" current.
    void TwoTypes() {
        // The file comes first, then the load that makes "Short" current, then the combo that
        // shows it. Font sizes are stored in half points, so 28 loads as 14 and 16 as 8. Writing
        // the whole file again also removes what an earlier round in the same test added.
        WriteFile(ini,
                  "[Report Types]\r\nNumber=2\r\nType1=Long\r\nType2=Short\r\nDefault=Short\r\n"
                  "[Long]\r\nRptFont=Times New Roman,28\r\nRptLeft=900\r\n"
                  "[Short]\r\nRptFont=Courier New,16\r\nRptLeft=400\r\n");
        LoadDefaultReportType();
        FillReportTypeCombo(dialog, kCombo);
    }

    std::string ini;
    HWND dialog = nullptr;
    HWND combo = nullptr;
};

TEST_F(ReportSettingsTest, SavedSettingsLoadBackAsTheyWere) {
    SetBodyFontFace("Courier New");
    SetBodyFontSize(12);
    ReportPage().marginLeft = 700;
    SetPageBreakFlag(0);
    ReportOpts().listMode = 3;
    SaveReportType("Wide");
    // The size is stored in half points: 12 becomes 24.
    EXPECT_EQ(Key("Wide", "RptFont"), "Courier New,24");
    EXPECT_EQ(Key("Wide", "RptLeft"), "700");
    EXPECT_EQ(Key("Wide", "RptPageBreak"), "no");
    EXPECT_EQ(Key("Wide", "RptSortByName"), "yes");
    struct stat st {};
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    // The mask can be read only by setting another, so it is set to 0 and put back at once. With a
    // mask of 022 the expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);  // a settings file, not a private one

    // Each setting saved above gets a different value, so that a key the load skips would show up
    // below.
    SetBodyFontFace("Arial");
    SetBodyFontSize(9);
    ReportPage().marginLeft = 1;
    SetPageBreakFlag(1);
    ReportOpts().listMode = 1;
    LoadReportType("Wide");
    EXPECT_STREQ(GetBodyFontFace(), "Courier New");
    EXPECT_EQ(GetBodyFontSize(), 12);
    EXPECT_EQ(ReportPage().marginLeft, 700);
    // Loading also works out the area again from the new margin; a width left from the margin of 1
    // would fail here.
    EXPECT_EQ(ReportPage().areaWidth, ReportPage().pageWidth - 700 - ReportPage().marginRight);
    EXPECT_EQ(GetPageBreakFlag(), 0);
    EXPECT_EQ(ReportOpts().listMode, 3);
    // Just one entry: saving does not call the load hook, and one load calls it once.
    EXPECT_EQ(loads, (std::vector<std::string>{"Wide"}));
}

TEST_F(ReportSettingsTest, MissingOrUnreadableValuesTakeTheirDefaults) {
    // Missing and unreadable are different things for the font. Without the key, or with the key
    // but no equals sign, Verdana 14 stays; a value without a comma or without a face gives Arial
    // 10. A margin that is no number, or is negative, falls back to its default: "abc" gives 623
    // and -5 gives 510. "YES" counts in capitals, while "maybe" counts as no.
    const struct {
        const char* section;
        const char* face;
        int size;
        LONG left, right;
        int pageBreak;
    } cases[] = {
        // A missing font key keeps the font; missing margins are the type defaults.
        {"RptLeft=100\r\n", "Verdana", 14, 100, 623, 1},
        {"RptFont=no comma here\r\nRptRight=abc\r\nRptPageBreak=maybe\r\n", "Arial", 10, 510, 623, 0},
        {"RptFont=,20\r\nRptLeft=-5\r\nRptPageBreak=YES\r\n", "Arial", 10, 510, 623, 1},
        {"\x01\x02 junk without section or equals\r\nRptFont\r\n=\r\n", "Verdana", 14, 510, 623, 1},
    };
    for (const auto& c : cases) {
        WriteFile(ini, std::string("[Junk]\r\n") + c.section);
        // Set anew for every case and different from the Arial 10 fallback, so a kept font and a
        // default one can be told apart. The flag starts at 1 for the same reason: "maybe" has to
        // turn it off.
        SetBodyFontFace("Verdana");
        SetBodyFontSize(14);
        SetPageBreakFlag(1);
        LoadReportType("Junk");
        EXPECT_STREQ(GetBodyFontFace(), c.face) << c.section;
        EXPECT_EQ(GetBodyFontSize(), c.size) << c.section;
        EXPECT_EQ(ReportPage().marginLeft, c.left) << c.section;
        EXPECT_EQ(ReportPage().marginRight, c.right) << c.section;
        EXPECT_EQ(ReportPage().marginTop, 566) << c.section;
        EXPECT_EQ(GetPageBreakFlag(), c.pageBreak) << c.section;
    }
}

TEST_F(ReportSettingsTest, AnEmptyFolderMeansTheSettingsFolder) {
    // SetUp gave the hooks a folder; clearing them leaves none, which is the case wanted here.
    ClearReportHooks();
    std::string settings;
    ASSERT_EQ(GetReportIniPath(&settings), 1);
    EXPECT_EQ(settings, SettingsDir() + "/rpt.ini");
    EXPECT_EQ(GetReportIniPath(nullptr), 0);
}

TEST_F(ReportSettingsTest, TheComboSelectsTheEntryItAdded) {
    // Number counts the slots, the empty one included, and the file names no default type.
    WriteFile(ini, "[Report Types]\r\nNumber=3\r\nType1=\r\nType2=Alpha\r\nType3=Beta\r\n");
    ReadDefaultReportType(ini.c_str());
    ASSERT_EQ(CurrentReportType(), "");
    FillReportTypeCombo(dialog, kCombo);
    EXPECT_EQ(CurrentReportType(), "Alpha");  // none matched: the first
    EXPECT_EQ(Selected(), "Alpha");
    // Filling again replaces the entries instead of adding to them, as the list of two further
    // down shows.
    FillReportTypeCombo(dialog, kCombo);
    // CB_SETCURSEL sends no selection notice to the parent, so the test calls the handler itself.
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    ASSERT_EQ(SelectReportTypeFromCombo(dialog, kCombo), 1);
    EXPECT_EQ(CurrentReportType(), "Beta");
    // Beta is the second entry, not the third: the empty name took no place.
    FillReportTypeCombo(dialog, kCombo);
    EXPECT_EQ(ComboEntries(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Selected(), "Beta");
    // Filling the combo made "Alpha" current without calling the hook; the choice of "Beta" is the
    // single call.
    EXPECT_EQ(selections, 1);
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(SelectReportTypeFromCombo(dialog, kCombo), 0);
}

TEST_F(ReportSettingsTest, CommittingTheCurrentNameRewritesOnlyTheList) {
    TwoTypes();
    ASSERT_EQ(CurrentReportType(), "Short");
    SetBodyFontSize(30);  // not saved by this commit
    // The spaces are trimmed before the comparison, so this is still the current name and no
    // question comes.
    SetWindowText(combo, "  Short ");
    EXPECT_EQ(CommitReportTypeName(dialog, kCombo), 1);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    // Had the commit saved the settings, this would read 60, twice the 30 points set above.
    EXPECT_EQ(Key("Short", "RptFont"), "Courier New,16");
    EXPECT_EQ(Key("Short", "RptRight"), "<none>");
    EXPECT_EQ(Key("Report Types", "Number"), "2");
    EXPECT_EQ(Key("Report Types", "Type2"), "Short");
    EXPECT_EQ(Key("Report Types", "Default"), "Short");
}

TEST_F(ReportSettingsTest, AnEmptyNameAnsweredYesDeletesTheTypeAndLoadsTheFirst) {
    TwoTypes();
    // Drops what the set-up recorded, leaving the deletion's own load to be counted.
    loads.clear();
    SetWindowText(combo, "");
    automation::AnswerMessageBox("Delete the report type \"Short\"", IDNO);
    CommitReportTypeName(dialog, kCombo);
    EXPECT_EQ(Key("Short", "RptLeft"), "400");  // No keeps it
    // The combo's text is not cleared again: after No it is still empty, so the same question
    // comes a second time.
    automation::AnswerMessageBox("Delete the report type \"Short\"", IDYES);
    CommitReportTypeName(dialog, kCombo);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_EQ(Key("Short", "RptLeft"), "<none>");
    EXPECT_EQ(ComboEntries(), (std::vector<std::string>{"Long"}));
    EXPECT_EQ(CurrentReportType(), "Long");
    // One load, although two commits ran: the one answered No loads nothing.
    EXPECT_EQ(loads, (std::vector<std::string>{"Long"}));
    EXPECT_STREQ(GetBodyFontFace(), "Times New Roman");
    EXPECT_EQ(GetBodyFontSize(), 14);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(Key("Report Types", "Number"), "1");
    EXPECT_EQ(Key("Report Types", "Type1"), "Long");
    // The list closes up and the key left over at its end is removed, not just passed over by the
    // smaller Number.
    EXPECT_EQ(Key("Report Types", "Type2"), "<none>");
    EXPECT_EQ(Key("Report Types", "Default"), "Long");
}

TEST_F(ReportSettingsTest, ANewNameCreatesOrRenamesAfterTheQuestion) {
    // Yes creates a type beside "Short", No renames "Short", and Cancel changes neither the list
    // nor the current type.
    const struct {
        int answer;
        std::vector<std::string> entries;
        bool shortKept;
        const char* current;
    } cases[] = {
        {IDYES, {"Long", "Short", "Summary"}, true, "Summary"},
        {IDNO, {"Long", "Summary"}, false, "Summary"},
        {IDCANCEL, {"Long", "Short"}, true, "Short"},
    };
    for (const auto& c : cases) {
        TwoTypes();
        SetWindowText(combo, "Summary");
        automation::AnswerMessageBox("Create the report type \"Summary\"", c.answer);
        CommitReportTypeName(dialog, kCombo);
        EXPECT_TRUE(automation::PendingAnswers().empty()) << c.answer;
        EXPECT_EQ(ComboEntries(), c.entries) << c.answer;
        EXPECT_EQ(Key("Short", "RptLeft") != "<none>", c.shortKept) << c.answer;
        EXPECT_EQ(CurrentReportType(), c.current) << c.answer;
        const bool created = c.answer != IDCANCEL;
        // The new section takes the settings in memory, which TwoTypes loaded from "Short"; so
        // created and renamed types carry the same font.
        EXPECT_EQ(Key("Summary", "RptFont"), created ? "Courier New,16" : "<none>") << c.answer;
        EXPECT_EQ(Key("Report Types", "Default"), created ? "Summary" : "Short") << c.answer;
    }
}

}  // namespace
}  // namespace tq::test
