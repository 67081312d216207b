// The 4GL sections of physical model files in runs: rows matched by id within their model,
// else by name with the run's question; another model's rows never touched; sections read
// in any order; GENE stored as the dictionary id of the object it names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdm/four_gl_rows.h"
#include "pdm/pdm_records.h"
#include "resources/repository_ids.h"
#include "tests/pdm/pdm_run_fixture.h"

namespace tq::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class FourGlRunTest : public PdmRunTest {
protected:
    // The text of one table of a file, from its "/BEGIN_TABLE" line to the empty line after it.
    static std::string TableText(const std::string& file, const std::string& table) {
        const std::size_t from = file.find("/BEGIN_TABLE " + table + "\r\n");
        const std::string end = "/END_TABLE " + table + "\r\n\r\n";
        const std::size_t to = file.find(end, from);
        return from == std::string::npos || to == std::string::npos
                   ? ""
                   : file.substr(from, to + end.size() - from);
    }
    // A 4GL table with the full file's columns and these rows (values in column order).
    std::string FourGlTable(const std::string& table, const Rows& rows) const {
        const std::string full = TableText(ReadFile(Full()), table);
        const std::string data = "/BEGIN_DATA " + table + "\r\n";
        std::string text = full.substr(0, full.find(data) + data.size());
        for (const auto& row : rows) {
            for (const std::string& value : row) {
                text += value + "\r\n";
            }
        }
        return text + "/END_TABLE " + table + "\r\n\r\n";
    }
    // A file of the model with no object, only the given tables after its header.
    void WriteModelFile(const std::string& path, const std::vector<std::string>& tables) const {
        const std::string full = ReadFile(Full());
        std::string text = TableText(full, "QELHEAD") + TableText(full, "QELMODL");
        for (const std::string& t : tables) {
            text += t;
        }
        WriteFile(path, text);
    }
    // The next confirmation answered with the button; its text kept.
    static void Questions(int button, std::vector<std::string>* asked) {
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [asked, button](HWND dialog) {
            char text[512] = "";
            GetWindowText(GetDlgItem(dialog, IDC_CONFIRM_TEXT), text, sizeof text);
            asked->push_back(text);
            automation::PressButton(dialog, button);
        });
    }
    // The model's 4GL rows as text.
    static std::string Rows4Gl(LONG model) {
        std::string out;
        for (const DumpedTable& t : PdmDumpTables()) {
            if (std::string(t.table).rfind("GXN", 0) == 0) {
                for (const std::string& row : DumpTable(t)) {
                    if (row.find(" MODL=" + std::to_string(model) + " ") != std::string::npos) {
                        out += row + "\n";
                    }
                }
            }
        }
        return out;
    }
};

// As an extraction writes them: unchanged rows under the dictionary's own ids.
TEST_P(FourGlRunTest, TheDictionarysOwnIdsKeepFormatsAndRulesAndRewriteEditStyles) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const long format = Value("SELECT FMTN FROM GXNFRMT"), rule = Value("SELECT VLDN FROM GXNVALD");
    const long line1 = Value("SELECT EDTN FROM GXNEDIT WHERE SEQN=1");
    const long line2 = Value("SELECT EDTN FROM GXNEDIT WHERE SEQN=2");
    const std::string path = Path("own-ids.pdm");
    // The file's texts differ, but the rows are marked unchanged: the dictionary keeps its own.
    WriteModelFile(path,
                   {FourGlTable("GXEDTS", {{"0", Id(line1), "YesNo", "Yes", "1", "2", "1", "16", "checkbox"},
                                           {"0", Id(line2), "YesNo", "No", "1", "2", "2", "0", ""}}),
                    FourGlTable("GXFRMT", {{"0", Id(format), "Money", "0.0", "2", "0", "0"}}),
                    FourGlTable("GXVALD", {{"0", Id(rule), "Positive", "1 = 1", "2", "1", "msg", "0"}})});
    ASSERT_EQ(RunFile(path, kRunModeConsolidate), 1) << Messages();
    EXPECT_EQ(QueryText("SELECT FRMT FROM GXNFRMT WHERE FMTN=" + Id(format)), "#,##0.00");
    EXPECT_EQ(QueryText("SELECT VALD FROM GXNVALD WHERE VLDN=" + Id(rule)), "gettext() >= 0");
    EXPECT_EQ(Value("SELECT GENE FROM GXNFRMT"), Object(kPdmColumnClass, "AMOUNT"));
    EXPECT_EQ(Count("GXNEDIT", "NAME='YesNo'"), 2);
    EXPECT_EQ(Count("GXNEDIT", "EDTN=" + Id(line1) + " OR EDTN=" + Id(line2)), 0);
    EXPECT_EQ(QueryText("SELECT ETXT FROM GXNEDIT WHERE SEQN=2"), "No");
}

TEST_P(FourGlRunTest, NoToAllKeepsTheLaterFormatsWithoutAsking) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const std::string more = Path("more.pdm");
    WriteModelFile(more, {FourGlTable("GXFRMT", {{"1", "0", "Percent", "0%", "3", "0", "0"}})});
    ASSERT_EQ(RunFile(more, kRunModeConsolidate), 1) << Messages();
    ASSERT_EQ(Count("GXNFRMT", "1=1"), 2);

    // New in the file, their names already in the model.
    const std::string path = Path("again.pdm");
    WriteModelFile(path, {FourGlTable("GXFRMT", {{"1", "0", "Money", "0.0", "2", "0", "0"},
                                                 {"1", "0", "Percent", "0.0%", "3", "0", "0"}}),
                          FourGlTable("GXVALD", {{"1", "0", "Positive", "1 = 1", "2", "1", "msg", "0"}})});
    std::vector<std::string> asked;
    Questions(IDC_CONFIRM_NO_ALL, &asked);
    ASSERT_EQ(RunFile(path, kRunModeConsolidate), 1) << Messages();
    EXPECT_EQ(asked,
              (std::vector<std::string>{
                  "Do you want to update the Display Format 'Money' which is already in the dictionary?"}));
    EXPECT_EQ(Count("GXNFRMT", "1=1"), 2);
    EXPECT_EQ(QueryText("SELECT FRMT FROM GXNFRMT WHERE NAME='Money'"), "#,##0.00");
    EXPECT_EQ(QueryText("SELECT FRMT FROM GXNFRMT WHERE NAME='Percent'"), "0%");
    // The answer holds for the rules too: the run's one "to all" answer.
    EXPECT_EQ(QueryText("SELECT VALD FROM GXNVALD WHERE NAME='Positive'"), "gettext() >= 0");

    // Yes updates the found row under its own id; Cancel stops and rolls back the run.
    const long money = Value("SELECT FMTN FROM GXNFRMT WHERE NAME='Money'");
    WriteModelFile(path, {FourGlTable("GXFRMT", {{"1", "0", "Money", "0.0", "2", "0", "0"}})});
    Questions(IDC_CONFIRM_YES, &asked);
    ASSERT_EQ(RunFile(path, kRunModeConsolidate), 1) << Messages();
    EXPECT_EQ(QueryText("SELECT FRMT FROM GXNFRMT WHERE FMTN=" + Id(money)), "0.0");
    WriteModelFile(path, {FourGlTable("GXFRMT", {{"1", "0", "Money", "9.9", "2", "0", "0"}})});
    Questions(IDCANCEL, &asked);
    EXPECT_EQ(RunFile(path, kRunModeConsolidate), 0);
    EXPECT_EQ(QueryText("SELECT FRMT FROM GXNFRMT WHERE FMTN=" + Id(money)), "0.0");
    EXPECT_EQ(asked.size(), 3u);
}

TEST_P(FourGlRunTest, SectionsAreReadInAnyOrder) {
    std::string text = ReadFile(Full());
    const std::string edits = TableText(text, "GXEDTS"), rules = TableText(text, "GXVALD");
    text.erase(text.find(edits), edits.size());
    text.insert(text.find(rules) + rules.size(), edits);
    WriteFile(Full(), text);
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    EXPECT_EQ(Count("GXNVALD", "1=1"), 1);
    EXPECT_EQ(Count("GXNEDIT", "1=1"), 2);
    EXPECT_EQ(Count("GXNFRMT", "1=1"), 1);
}

// The redo log out of its place ends the reading: the 4GL and graphic sections after it
// are left unread, with a warning line.
TEST_P(FourGlRunTest, TheRedoLogBeforeThe4GlSectionsLeavesThemUnread) {
    std::string text = ReadFile(Full());
    const std::string redo = TableText(text, "QELREDO");
    text.erase(text.find(redo), redo.size());
    text.insert(text.find("/BEGIN_TABLE GXEDTS"), redo);
    WriteFile(Full(), text);
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    EXPECT_EQ(Count("REDO", "1=1"), 2);
    EXPECT_EQ(Count("GXNEDIT", "1=1") + Count("GXNFRMT", "1=1") + Count("GXNVALD", "1=1"), 0);
    EXPECT_NE(Messages().find("Warning: the table GXEDTS and the tables after it are left unread"),
              std::string::npos)
        << Messages();
}

// GENE names an object of the file: one the run left aside or does not know is stored as 0.
TEST_P(FourGlRunTest, AFormatOfAnObjectLeftAsideNamesNone) {
    // AMOUNT (34) is left aside with its table unknown; the rule names a number the file lacks.
    Edit(Full(), "Amount\r\nAMOUNT\r\n\r\n\r\n\r\n21\r\n", "Amount\r\nAMOUNT\r\n\r\n\r\n\r\n77\r\n");
    Edit(Full(), "The amount must not be negative\r\n34\r\n", "The amount must not be negative\r\n5555\r\n");
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    ASSERT_EQ(Count("MPDCOLN", "1=1"), 4);
    EXPECT_EQ(Value("SELECT GENE FROM GXNFRMT"), 0);
    EXPECT_EQ(Value("SELECT GENE FROM GXNVALD"), 0);
}

// Ids of another model's rows count as unknown: that model's rows are never changed, nor
// deleted.
TEST_P(FourGlRunTest, AnotherModelsIdsLeaveItsRowsUntouched) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const LONG mine = ModelId();
    automation::AnswerMessageBox("create it in the project", IDYES);
    ASSERT_EQ(RunFile(Full(), kRunModeConsolidate, "Other", "OTH"), 1) << Messages();
    const LONG other = ModelId("OTH");
    ASSERT_GT(other, 0);
    ASSERT_NE(other, mine);
    const std::string theirs = Rows4Gl(other);
    const std::string m = Id(other);
    const long format = Value("SELECT FMTN FROM GXNFRMT WHERE MODL=" + m);
    const long rule = Value("SELECT VLDN FROM GXNVALD WHERE MODL=" + m);
    const long line = Value("SELECT EDTN FROM GXNEDIT WHERE SEQN=2 AND MODL=" + m);
    const std::string path = Path("theirs.pdm");
    WriteModelFile(path, {FourGlTable("GXEDTS", {{"2", Id(line), "YesNo", "Nope", "1", "2", "2", "0", ""}}),
                          FourGlTable("GXFRMT", {{"2", Id(format), "Money", "0.0", "2", "0", "0"}}),
                          FourGlTable("GXVALD", {{"4", Id(rule), "Positive", "", "2", "1", "", "0"}})});
    std::vector<std::string> asked;
    Questions(IDC_CONFIRM_YES, &asked);
    ASSERT_EQ(RunFile(path, kRunModeConsolidate), 1) << Messages();
    EXPECT_EQ(Rows4Gl(other), theirs);
    // In the file's own model the rows were found by name.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(QueryText("SELECT FRMT FROM GXNFRMT WHERE MODL=" + Id(mine)), "0.0");
    EXPECT_EQ(QueryText("SELECT ETXT FROM GXNEDIT WHERE SEQN=2 AND MODL=" + Id(mine)), "Nope");
    EXPECT_EQ(Count("GXNVALD", "MODL=" + Id(mine)), 1);
    EXPECT_EQ(Count("GXNEDIT", "MODL=" + Id(mine)), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, FourGlRunTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
