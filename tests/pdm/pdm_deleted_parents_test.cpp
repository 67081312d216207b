// Rows of a physical model file that need an object the same file deletes, kept as an
// extraction wrote them: each is passed over (with its warning line, unless the file deletes it
// too) and never stored on the deleted object, whatever the user answers; a list, a value, a
// membership, a 4GL row or a symbol that names it drops it. After the run no stored id names
// an object the dictionary no longer holds, and the model extracts without leaving anything out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdm/pdm_extraction.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/support/deletion_runs.h"
#include "tests/support/model_file_tables.h"

namespace tq::test {
namespace {

class PdmDeletedParentsTest : public PdmRunTest {
protected:
    // The full file consolidated as a model of its own, and extracted: the file the edits go to,
    // empty when it could not be made.
    std::string Extracted(const std::string& code) {
        const std::string source = Path(code + "-source.pdm");
        WriteFile(source, ReadFile(Full()));
        Edit(source, "\r\nWarehouse\r\nWHS\r\n", "\r\nModel " + code + "\r\n" + code + "\r\n");
        const bool projectExists = QueryNumber("SELECT COUNT(*) FROM PROJ WHERE CODE='LOG'") > 0;
        automation::AnswerMessageBox(projectExists ? "does not exist" : "create the project", IDYES);
        const std::string path = Path(code + ".pdm");
        const bool made =
            RunFile(source, kRunModeConsolidate, ("Model " + code).c_str(), code.c_str()) == 1 &&
            Extract(path, code) == 1;
        return made ? path : std::string();
    }
};

// Each case deletes one object in the file (found by its code, or by its id) and keeps
// everything else as extracted.
TEST_P(PdmDeletedParentsTest, NothingIsStoredOnAnObjectTheFileDeletes) {
    const std::string leftAside = "is left aside: an object it depends on is not in the run";
    const std::string objects = "OBJT IN (SELECT OBJT FROM OBJT WHERE MODL=#)";
    const DeletionCase cases[] = {
        // Its 3 columns, its reference, that reference's couple, its index and the index's
        // column, its trigger; the view's and the rule's lists, the 4GL rows on AMOUNT.
        {"the table ORDERS",
         "QELTABL",
         "CODE",
         "ORDERS",
         {{leftAside, 8},
          {"of the table QELTRGR " + leftAside, 1},
          {"of the table QELVIEW is kept without the line", 1},
          {"of the table QELRULE is kept without the line", 2},
          {"of its column LOBJ: the run deletes that object", 3},
          {"is kept without its column GENE", 2}},
         // CUSTOMER's 2 columns, its index and index column, the model's trigger.
         "SELECT COUNT(*) FROM OBJT WHERE MODL=# AND CLSS IN (35,36,38,39,40,45)",
         5},
        // Its 2 columns, the reference to it and its couple, its index and index column, its key
        // and key column. Its value and its membership go quietly.
        {"the table CUSTOMER, which has a value and a membership",
         "QELTABL",
         "CODE",
         "CUSTOMER",
         {{leftAside, 8}, {"of the table QELEXAV", 0}, {"of the table QELSUBO", 0}},
         "SELECT COUNT(*) FROM EXAV WHERE MODL=# AND OBJT<>#",
         0},
        {"the column CUST_ID of ORDERS, in an index and a reference",
         "QELCOLN",
         "COLN",
         "SELECT COLN FROM MPDCOLN WHERE COLN IN (SELECT OBJT FROM OBJT WHERE MODL=# AND CODE='CUST_ID') AND "
         "TABL IN (SELECT OBJT FROM OBJT WHERE CODE='ORDERS')",
         {{"of the table QELCIDX " + leftAside, 1}, {"of the table QELCREF " + leftAside, 1}},
         "SELECT COUNT(*) FROM MPDCIDX WHERE CIDX IN (SELECT OBJT FROM OBJT WHERE MODL=#)",
         1},
        {"the column AMOUNT, named by the rule and the 4GL rows",
         "QELCOLN",
         "CODE",
         "AMOUNT",
         {{leftAside, 0},
          {"of its column LOBJ: the run deletes that object", 1},
          {"is kept without its column GENE", 2}},
         "SELECT COUNT(*) FROM GXNFRMT WHERE MODL=# AND GENE<>0",
         0},
        {"the reference FK_ORD_CUST, a member of the sub-model",
         "QELREFR",
         "CODE",
         "FK_ORD_CUST",
         {{leftAside, 1}, {"of the table QELCREF " + leftAside, 1}, {"of the table QELSUBO", 0}},
         "SELECT COUNT(*) FROM SUBO WHERE " + objects,
         2},
        {"the domain ID, which its columns only lose",
         "QELDOMN",
         "CODE",
         "ID",
         {{leftAside, 0}},
         "SELECT COUNT(*) FROM MPDCOLN WHERE DOMN=0 AND COLN IN (SELECT OBJT FROM OBJT WHERE MODL=#)",
         4},
    };
    int n = 0;
    for (const DeletionCase& c : cases) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes to all" : ", No to all"));
            const std::string code = "DP" + std::to_string(++n);
            const std::string path = Extracted(code);
            ASSERT_FALSE(path.empty()) << Messages();
            const LONG model = ModelId(code.c_str());
            const std::string value = c.value.rfind("SELECT", 0) == 0
                                          ? std::to_string(QueryNumber(WithModel(c.value, model)))
                                          : c.value;
            ASSERT_TRUE(EditModelFile(path, {{c.table, "@", "4", c.column, value}}));
            // Yes or No to every question, which none should need.
            std::vector<std::string> asked;
            automation::AllowUnusedAnswers();
            AnswerEveryConfirmation(&asked, yes ? IDC_CONFIRM_YES_ALL : IDC_CONFIRM_NO_ALL);
            ClearMessagesWindow();
            ASSERT_EQ(RunFile(path, kRunModeConsolidate, ("Model " + code).c_str(), code.c_str()), 1)
                << Messages();
            automation::ClearAnswers();
            // Nothing of the deleted object is to be recreated: no question is asked.
            EXPECT_EQ(asked, std::vector<std::string>{});
            ExpectDeletionRun(c, Messages(), model);
            // What the dictionary holds extracts whole: nothing names what is gone.
            ClearMessagesWindow();
            ASSERT_EQ(Extract(Path(code + "-after.pdm"), code), 1) << Messages();
            EXPECT_EQ(Messages().find("Warning"), std::string::npos) << Messages();
        }
    }
}

// Rows the file moves from one column to another, where the file deletes one of the two:
// - moved off the column it deletes onto a new one, each keeps its id and names the new column,
//   whether the file marks it changed (as the modelling program does) or not;
// - moved onto the column it deletes, and deleted with it, each goes, though the column it
//   named in the dictionary stays.
// Whatever the user answers, nothing is asked and no stored row names what the run deleted.
TEST_P(PdmDeletedParentsTest, ARowTheFileMovesFollowsTheFileWhateverItsOldColumn) {
    const MovedRows index{"QELCIDX", "COLN", "MPDCIDX", "CIDX", "COLN"};
    const MovedRows key{"QELCKEY", "COLN", "MPDCKEY", "CKEY", "COLN"};
    const MovedRows couple{"QELCCOL", "COLN2", "MPDCREF", "CREF", "TRGT", "QELCREF"};
    struct Case {
        const char* what;
        const char* table;
        const char* deleted;  // the column of the table the file deletes
        const char* onto;     // the column the rows move from onto it; null: they move off it
        std::vector<MovedRows> moves;
        std::size_t moved;
        const char* mark = "2";  // of the rows moved off it
    };
    const Case cases[] = {
        {"the index column and couple of ORDERS.CUST_ID moved to a new column",
         "ORDERS",
         "CUST_ID",
         nullptr,
         {index, couple},
         2},
        {"the key column of CUSTOMER.CUST_NAME moved to a new column",
         "CUSTOMER",
         "CUST_NAME",
         nullptr,
         {key},
         1},
        {"the same, the key column's row left marked unchanged",
         "CUSTOMER",
         "CUST_NAME",
         nullptr,
         {key},
         1,
         "0"},
        {"the index column and couple of ORDERS.CUST_ID moved onto AMOUNT and deleted with it",
         "ORDERS",
         "AMOUNT",
         "CUST_ID",
         {index, couple},
         2},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes to all" : ", No to all"));
            const std::string code = "MV" + std::to_string(++n);
            const std::string path = Extracted(code);
            ASSERT_FALSE(path.empty()) << Messages();
            const LONG model = ModelId(code.c_str());
            const auto column = [model](const std::string& table, const std::string& name) {
                return std::to_string(QueryNumber(WithModel(
                    "SELECT c.COLN FROM MPDCOLN c, OBJT o, OBJT t WHERE o.OBJT=c.COLN AND t.OBJT=c.TABL AND "
                    "o.MODL=# AND o.CODE='" +
                        name + "' AND t.CODE='" + table + "'",
                    model)));
            };
            const std::string gone = column(c.table, c.deleted);
            const std::string from = c.onto != nullptr ? column(c.table, c.onto) : gone;
            ModelFileTables file(path);
            ASSERT_TRUE(file.ok());
            FileTable& columns = *file.Find("QELCOLN");
            for (TableRecord* row : columns.rows) {
                if (ModelFileTables::Get(columns, row, "OID") == gone) {
                    if (c.onto == nullptr) {
                        file.Clone(
                            "QELCOLN", row,
                            {{"@", "1"}, {"OID", "990001"}, {"COLN", "990001"}, {"CODE", "NEW_COLUMN"}});
                    }
                    ModelFileTables::Set(columns, row, "@", "4");
                    break;
                }
            }
            const std::vector<MovedRow> moved = MoveRows(
                file, c.moves, from, c.onto != nullptr ? gone : "990001", c.onto != nullptr ? "4" : c.mark);
            ASSERT_EQ(moved.size(), c.moved);
            ASSERT_TRUE(file.Save(path));

            std::vector<std::string> asked;
            automation::AllowUnusedAnswers();
            AnswerEveryConfirmation(&asked, yes ? IDC_CONFIRM_YES_ALL : IDC_CONFIRM_NO_ALL);
            ClearMessagesWindow();
            ASSERT_EQ(RunFile(path, kRunModeConsolidate, ("Model " + code).c_str(), code.c_str()), 1)
                << Messages();
            automation::ClearAnswers();
            EXPECT_EQ(asked, std::vector<std::string>{});
            EXPECT_EQ(CountInText(Messages(), "left aside"), 0u) << Messages();
            const long to = c.onto != nullptr
                                ? 0
                                : QueryNumber(WithModel(
                                      "SELECT OBJT FROM OBJT WHERE MODL=# AND CODE='NEW_COLUMN'", model));
            ExpectMovedRows(moved, to, c.onto != nullptr);
            EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE OBJT=" + gone), 0);
            EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE OBJT=" + from), c.onto != nullptr ? 1 : 0);
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
        }
    }
}

// Two users extract the model; the first deletes the table ORDERS, the second adds a column to
// it and changes another, then declines to recreate it: what the second user's file adds or
// changes under it is lost with it, each row named in a warning line; the unchanged rows go
// quietly.
TEST_P(PdmDeletedParentsTest, RowsAddedOrChangedUnderADeclinedParentAreNamedAsLost) {
    const std::string first = Extracted("TWO");
    ASSERT_FALSE(first.empty()) << Messages();
    const std::string second = Path("second.pdm");
    WriteFile(second, ReadFile(first));
    const LONG model = ModelId("TWO");
    const std::string orderId = std::to_string(
        QueryNumber(WithModel("SELECT OBJT FROM OBJT WHERE MODL=# AND CODE='ORDER_ID'", model)));
    ASSERT_TRUE(EditModelFile(first, {{"QELTABL", "@", "4", "CODE", "ORDERS"}}));
    ASSERT_EQ(RunFile(first, kRunModeConsolidate, "Model TWO", "TWO"), 1) << Messages();
    ASSERT_EQ(QueryNumber(WithModel("SELECT COUNT(*) FROM OBJT WHERE MODL=# AND CODE='ORDERS'", model)), 0);

    ASSERT_TRUE(EditModelFile(second, {{"QELCOLN", "@", "1", "CODE", "AMOUNT"},
                                       {"QELCOLN", "OID", "999001", "CODE", "AMOUNT"},
                                       {"QELCOLN", "COLN", "999001", "CODE", "AMOUNT"},
                                       {"QELCOLN", "CODE", "LOAN_DATE", "CODE", "AMOUNT"},
                                       {"QELCOLN", "@", "2", "CODE", "ORDER_ID"},
                                       {"QELCOLN", "LABL", "Number of the order", "CODE", "ORDER_ID"}}));
    std::vector<std::string> asked;
    AnswerEveryConfirmation(&asked, IDC_CONFIRM_NO);
    ClearMessagesWindow();
    ASSERT_EQ(RunFile(second, kRunModeConsolidate, "Model TWO", "TWO"), 1) << Messages();
    EXPECT_EQ(asked,
              (std::vector<std::string>{
                  "The Table \"ORDERS\" has been deleted from the dictionary. Do you want to recreate it?"}));
    const std::string lines = Messages();
    const std::string lost =
        " of the table QELCOLN is left aside: the file adds or changes it, but an object it "
        "depends on is skipped";
    EXPECT_NE(lines.find("Warning: the row 999001" + lost), std::string::npos) << lines;
    EXPECT_NE(lines.find("Warning: the row " + orderId + lost), std::string::npos) << lines;
    EXPECT_EQ(CountInText(lines, "is left aside"), 2u) << lines;
    EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
}

// A sub-model the file deletes, its diagram row kept as extracted: the run deletes it and keeps
// the file's other edits.
TEST_P(PdmDeletedParentsTest, ASubmodelTheFileDeletesGoesWithTheFilesOtherEdits) {
    const std::string path = Extracted("SMD");
    ASSERT_FALSE(path.empty()) << Messages();
    const LONG model = ModelId("SMD");
    ASSERT_EQ(QueryNumber(WithModel("SELECT COUNT(*) FROM SUBM WHERE MODL=#", model)), 1);
    ASSERT_TRUE(EditModelFile(path, {{"QELSUBM", "@", "4", "CODE", "ORDERING"},
                                     {"QELTABL", "@", "2", "CODE", "CUSTOMER"},
                                     {"QELTABL", "LABL", "Buyers", "CODE", "CUSTOMER"}}));
    ClearMessagesWindow();
    ASSERT_EQ(RunFile(path, kRunModeConsolidate, "Model SMD", "SMD"), 1) << Messages();
    EXPECT_EQ(QueryNumber(WithModel("SELECT COUNT(*) FROM SUBM WHERE MODL=#", model)), 0);
    EXPECT_EQ(
        QueryText(
            "SELECT LABL FROM MPDTABL WHERE TABL IN (SELECT OBJT FROM OBJT WHERE CODE='CUSTOMER' AND MODL=" +
            std::to_string(model) + ")"),
        "Buyers");
    EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
}

// A run that stops says at which row of which table it stood, whatever stopped it: here the
// user's Cancel at the question about a new tablespace whose code the model holds.
TEST_P(PdmDeletedParentsTest, ARunThatStopsNamesTheRowItStoodAt) {
    const std::string path = Extracted("STP");
    ASSERT_FALSE(path.empty()) << Messages();
    ASSERT_TRUE(EditModelFile(path, {{"QELTSPC", "@", "1", "CODE", "TS_DATA"},
                                     {"QELTSPC", "OID", "999002", "CODE", "TS_DATA"},
                                     {"QELTSPC", "TSPC", "999002", "CODE", "TS_DATA"}}));
    automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL,
                             [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); });
    ClearMessagesWindow();
    EXPECT_EQ(RunFile(path, kRunModeConsolidate, "Model STP", "STP"), 0);
    EXPECT_NE(Messages().find("The run stopped at the row 1 of the table QELTSPC"), std::string::npos)
        << Messages();
}

// An object value of ORDERS names the rule R_AMOUNT; the file then deletes the rule and keeps
// the value as extracted, marks it deleted or leaves it out, in a run by id or matched by key:
// the value goes with the rule, said only where the file keeps it, and names nothing after the run.
// A value the same file changes to name another object stays.
TEST_P(PdmDeletedParentsTest, AnObjectValueOfAnObjectTheFileDeletesGoesWithIt) {
    // Changed, the value names CUSTOMER instead, and stays.
    enum class ValueRow { Kept, Deleted, LeftOut, Changed };
    struct Case {
        const char* what;
        bool byKey;
        ValueRow row;
        std::size_t lines;
    };
    const Case cases[] = {
        {"by id, the value kept", false, ValueRow::Kept, 1},
        {"by id, the value marked deleted", false, ValueRow::Deleted, 0},
        {"by id, the value left out", false, ValueRow::LeftOut, 0},
        {"by id, the value changed", false, ValueRow::Changed, 0},
        {"by key, the value kept", true, ValueRow::Kept, 1},
        {"by key, the value marked deleted", true, ValueRow::Deleted, 0},
        {"by key, the value left out", true, ValueRow::LeftOut, 0},
        {"by key, the value changed", true, ValueRow::Changed, 0},
    };
    // The attribute Source, whose values name objects, and its value for ORDERS (21): R_AMOUNT (62).
    Edit(Full(), "/END_TABLE QELEXAT",
         "1\r\n85\r\n1\r\nSource\r\n(Object)\r\nSource table\r\n\r\n34\r\n1\r\n/END_TABLE QELEXAT");
    Edit(Full(), "/END_TABLE QELEXAV", "1\r\n86\r\n1\r\n85\r\n62\r\n21\r\n/END_TABLE QELEXAV");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = "OV" + std::to_string(++n);
        const std::string path = Extracted(code);
        ASSERT_FALSE(path.empty()) << Messages();
        const LONG model = ModelId(code.c_str());
        const auto id = [model](const std::string& object) {
            return std::to_string(QueryNumber(
                WithModel("SELECT OBJT FROM OBJT WHERE MODL=# AND CODE='" + object + "'", model)));
        };
        const std::string rule = id("R_AMOUNT"), customer = id("CUSTOMER");
        const std::string values = "SELECT COUNT(*) FROM EXAV WHERE MODL=#";
        ASSERT_EQ(QueryNumber(WithModel(values + " AND VALE='" + rule + "'", model)), 1) << Messages();

        ASSERT_TRUE(EditModelFile(path, {{"QELRULE", "@", "4", "CODE", "R_AMOUNT"}}));
        if (c.row == ValueRow::Deleted) {
            ASSERT_TRUE(EditModelFile(path, {{"QELEXAV", "@", "4", "VALE", rule}}));
        } else if (c.row == ValueRow::Changed) {
            ASSERT_TRUE(EditModelFile(
                path, {{"QELEXAV", "@", "2", "VALE", rule}, {"QELEXAV", "VALE", customer, "VALE", rule}}));
        } else if (c.row == ValueRow::LeftOut) {
            ModelFileTables file(path);
            ASSERT_TRUE(file.ok());
            for (TableRecord* row : file.Rows("QELEXAV")) {
                if (ModelFileTables::Get(*file.Find("QELEXAV"), row, "VALE") == rule) {
                    file.Remove("QELEXAV", row);
                }
            }
            ASSERT_TRUE(file.Save(path));
        }
        // Matched by key: the model is not named by its id, and every row is found by its key.
        RunContext run = Run(path, kRunModeConsolidate, ("Model " + code).c_str(), code.c_str());
        std::vector<std::string> asked;
        if (c.byKey) {
            run.modelId = 0;
            automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
            automation::AllowUnusedAnswers();
            AnswerEveryConfirmation(&asked, IDC_CONFIRM_YES_ALL);
        }
        ClearMessagesWindow();
        ASSERT_EQ(ConsolidatePdmModelFile(nullptr, &run), 1) << Messages();
        EXPECT_EQ(run.subMode == kRunSubModeMatchedByKey, c.byKey);
        automation::ClearAnswers();
        EXPECT_EQ(CountInText(Messages(), "of the table QELEXAV goes: its column VALE names " + rule +
                                              ", which the run deletes"),
                  c.lines)
            << Messages();
        EXPECT_EQ(QueryNumber(WithModel(values + " AND VALE='" + rule + "'", model)), 0);
        EXPECT_EQ(QueryNumber(WithModel(values + " AND VALE='" + customer + "'", model)),
                  c.row == ValueRow::Changed ? 1 : 0);
        EXPECT_EQ(QueryNumber(WithModel(values, model)), c.row == ValueRow::Changed ? 2 : 1);
        EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
    }
}

// The file deletes the column AMOUNT, which the rule R_AMOUNT lists, the display format Money and
// the validation rule Positive name, and an object value of ORDERS names. A row is said to be kept
// without AMOUNT, or its value to go, only where the run deletes AMOUNT and keeps the row: not where
// the file deletes the row too (it keeps nothing), and not in a comparison (it deletes nothing).
TEST_P(PdmDeletedParentsTest, OnlyARowTheRunKeepsIsSaidToLoseWhatTheRunDeletes) {
    struct Case {
        const char* what;
        int mode;
        bool rowsDeleted;
        std::size_t lines;
    };
    const Case cases[] = {
        {"a consolidation that keeps the rows", kRunModeConsolidate, false, 4},
        {"a consolidation that deletes them too", kRunModeConsolidate, true, 0},
        {"a comparison that keeps the rows", kRunModeCompare, false, 0},
        {"a comparison that deletes them too", kRunModeCompare, true, 0},
    };
    // The attribute Source, whose values name objects, and its value for ORDERS (21): AMOUNT (34).
    Edit(Full(), "/END_TABLE QELEXAT",
         "1\r\n85\r\n1\r\nSource\r\n(Object)\r\nSource table\r\n\r\n34\r\n1\r\n/END_TABLE QELEXAT");
    Edit(Full(), "/END_TABLE QELEXAV", "1\r\n86\r\n1\r\n85\r\n34\r\n21\r\n/END_TABLE QELEXAV");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = "KW" + std::to_string(++n);
        const std::string path = Extracted(code);
        ASSERT_FALSE(path.empty()) << Messages();
        const LONG model = ModelId(code.c_str());
        const std::string amount = std::to_string(
            QueryNumber(WithModel("SELECT OBJT FROM OBJT WHERE MODL=# AND CODE='AMOUNT'", model)));
        std::vector<CellEdit> edits = {{"QELCOLN", "@", "4", "CODE", "AMOUNT"}};
        if (c.rowsDeleted) {
            edits.insert(edits.end(), {{"QELRULE", "@", "4", "CODE", "R_AMOUNT"},
                                       {"GXFRMT", "@", "4", "NAME", "Money"},
                                       {"GXVALD", "@", "4", "NAME", "Positive"},
                                       {"QELEXAV", "@", "4", "VALE", amount}});
        }
        ASSERT_TRUE(EditModelFile(path, edits));
        const std::string before = DumpDictionary();
        ClearMessagesWindow();
        ASSERT_EQ(RunFile(path, c.mode, ("Model " + code).c_str(), code.c_str()), 1) << Messages();
        const std::string lines = Messages();
        EXPECT_EQ(CountInText(lines, "is kept without") + CountInText(lines, " goes: "), c.lines) << lines;
        EXPECT_EQ(
            CountInText(lines, "which the run deletes") + CountInText(lines, "the run deletes that object"),
            c.lines)
            << lines;
        if (c.mode == kRunModeCompare) {
            EXPECT_EQ(DumpDictionary(), before);
            continue;
        }
        // What the file deletes is gone; what it keeps is kept without AMOUNT.
        const std::string rows = c.rowsDeleted ? "0" : "1";
        for (const char* query :
             {"SELECT COUNT(*) FROM OBJT WHERE MODL=# AND CODE='R_AMOUNT'",
              "SELECT COUNT(*) FROM GXNFRMT WHERE MODL=# AND NAME='Money' AND GENE=0",
              "SELECT COUNT(*) FROM GXNVALD WHERE MODL=# AND NAME='Positive' AND GENE=0"}) {
            EXPECT_EQ(std::to_string(QueryNumber(WithModel(query, model))), rows) << query;
        }
        EXPECT_EQ(
            QueryNumber(WithModel("SELECT COUNT(*) FROM EXAV WHERE MODL=# AND VALE='" + amount + "'", model)),
            0);
        EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
    }
}

// The display format and the validation rule name the column AMOUNT, which the file then
// deletes; their rows kept as extracted, marked deleted or left out, in a run by id or matched
// by key. Wherever a row stays, it loses AMOUNT with its warning line (said once), and no 4GL
// row names an object the dictionary no longer holds.
TEST_P(PdmDeletedParentsTest, A4glRowOfAColumnTheFileDeletesLosesIt) {
    enum class Rows { Kept, Deleted, LeftOut };
    struct Case {
        const char* what;
        bool byKey;
        Rows rows;
        long stay;  // of the two rows
        std::size_t lines;
    };
    const Case cases[] = {
        {"by id, the rows kept", false, Rows::Kept, 2, 2},
        {"by id, the rows marked deleted", false, Rows::Deleted, 0, 0},
        {"by id, the rows left out", false, Rows::LeftOut, 2, 2},
        {"by key, the rows kept", true, Rows::Kept, 2, 2},
        {"by key, the rows marked deleted", true, Rows::Deleted, 2, 2},
        {"by key, the rows left out", true, Rows::LeftOut, 2, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = "FG" + std::to_string(++n);
        const std::string path = Extracted(code);
        ASSERT_FALSE(path.empty()) << Messages();
        const LONG model = ModelId(code.c_str());
        const std::string rows =
            "(SELECT COUNT(*) FROM GXNFRMT WHERE MODL=#) + (SELECT COUNT(*) FROM GXNVALD WHERE MODL=#)";
        ASSERT_EQ(QueryNumber(WithModel("SELECT " + rows + " FROM MODL WHERE MODL=#", model)), 2);
        {
            ModelFileTables file(path);
            ASSERT_TRUE(file.ok());
            for (const char* section : {"GXFRMT", "GXVALD"}) {
                TableRecord* row = file.Rows(section).front();
                if (c.rows == Rows::Deleted) {
                    ModelFileTables::Set(*file.Find(section), row, "@", "4");
                } else if (c.rows == Rows::LeftOut) {
                    file.Remove(section, row);
                }
            }
            ASSERT_TRUE(file.Save(path));
        }
        ASSERT_TRUE(EditModelFile(path, {{"QELCOLN", "@", "4", "CODE", "AMOUNT"}}));
        RunContext run = Run(path, kRunModeConsolidate, ("Model " + code).c_str(), code.c_str());
        std::vector<std::string> asked;
        automation::AllowUnusedAnswers();
        AnswerEveryConfirmation(&asked, IDC_CONFIRM_YES_ALL);
        if (c.byKey) {
            run.modelId = 0;
            automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
        }
        ClearMessagesWindow();
        ASSERT_EQ(ConsolidatePdmModelFile(nullptr, &run), 1) << Messages();
        automation::ClearAnswers();
        EXPECT_EQ(run.subMode == kRunSubModeMatchedByKey, c.byKey);
        EXPECT_EQ(CountInText(Messages(), "is kept without its column GENE"), c.lines) << Messages();
        EXPECT_EQ(QueryNumber(WithModel("SELECT " + rows + " FROM MODL WHERE MODL=#", model)), c.stay);
        EXPECT_EQ(QueryNumber(WithModel("SELECT COUNT(*) FROM GXNFRMT WHERE MODL=# AND GENE<>0", model)) +
                      QueryNumber(WithModel("SELECT COUNT(*) FROM GXNVALD WHERE MODL=# AND GENE<>0", model)),
                  0);
        EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmDeletedParentsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
