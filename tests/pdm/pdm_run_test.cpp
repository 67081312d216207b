// A physical model file through the whole engine on every backend: the hand-written file
// with every section creates its model as the file says, and consolidated again changes
// nothing; simulations write nothing; replacing is refused to whom may not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary_db/odbc_api.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/users_login.h"
#include "pdm/pdm_records.h"
#include "resources/repository_ids.h"
#include "tests/pdm/pdm_file_builder.h"
#include "tests/pdm/pdm_run_fixture.h"

namespace tq::test {
namespace {

class PdmRunFileTest : public PdmRunTest {
protected:
    struct Size {
        int tables;
        const char* code;
    };
    static std::string ModelName(const Size& size) { return std::string("Generated ") + size.code; }
    // The generated model of the size consolidated as a new model, the first of the project
    // or not; the path of its version with every table changed, empty when that failed.
    std::string ConsolidateGenerated(const Size& size, bool firstOfProject) {
        const std::string first = Path(std::string(size.code) + ".pdm");
        const std::string changed = Path(std::string(size.code) + "-changed.pdm");
        if (!GeneratePdmModelFile(first, size.tables, false, size.code) ||
            !GeneratePdmModelFile(changed, size.tables, true, size.code, 1000, 1)) {
            ADD_FAILURE() << "no generated file";
            return {};
        }
        automation::AnswerMessageBox(firstOfProject ? "create the project" : "create it", IDYES);
        if (RunFile(first, kRunModeConsolidate, ModelName(size).c_str(), size.code) != 1) {
            ADD_FAILURE() << Messages();
            return {};
        }
        return changed;
    }
};

TEST_P(PdmRunFileTest, TheFullFileCreatesItsModelAsTheFileSays) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const LONG model = ModelId();
    ASSERT_GT(model, 0);
    const std::string m = Id(model);

    // One object per file row, in its class; the column couple has no object.
    struct ClassCount {
        int classId;
        long count;
    };
    for (const ClassCount& c : {ClassCount{kPdmDomainClass, 2},
                                {kPdmTableClass, 2},
                                {kPdmColumnClass, 5},
                                {kPdmReferenceClass, 1},
                                {kPdmColumnCoupleClass, 0},
                                {kPdmReferenceCoupleClass, 1},
                                {kPdmIndexClass, 2},
                                {kPdmIndexColumnClass, 2},
                                {kPdmAlternateKeyClass, 1},
                                {kPdmKeyColumnClass, 1},
                                {kPdmTriggerClass, 2},
                                {kPdmProcedureClass, 1},
                                {kPdmViewClass, 1},
                                {kPdmRuleClass, 1},
                                {kPdmTablespaceClass, 1},
                                {kPdmStorageClass, 1}}) {
        EXPECT_EQ(Count("OBJT", "MODL=" + m + " AND CLSS=" + std::to_string(c.classId)), c.count)
            << c.classId;
    }
    EXPECT_EQ(StoredText("MPDMODL", "MODL", "HEAD", model), "-- begin of script\r\nset echo on");
    EXPECT_EQ(StoredText("MPDMODL", "MODL", "FOOT", model), "-- end of script");
    EXPECT_EQ(StoredText("MPDMODL", "MODL", "OPTT", model), "storage=fast\r\nlogging=on");
    EXPECT_EQ(QueryText("SELECT DBMS FROM MPDMODL WHERE MODL=" + m), "SQL Standard");
    EXPECT_EQ(QueryText("SELECT DEFF FROM MPDMODL WHERE MODL=" + m), "standard.def");

    const long customer = Object(kPdmTableClass, "CUSTOMER"), orders = Object(kPdmTableClass, "ORDERS");
    const long amount = Object(kPdmColumnClass, "AMOUNT");
    const long custId = QueryNumber("SELECT COLN FROM MPDCOLN WHERE TABL=" + Id(customer) + " AND PRIM=1");
    const long orderCust = QueryNumber("SELECT COLN FROM MPDCOLN WHERE TABL=" + Id(orders) + " AND FORN=1");
    EXPECT_EQ(Value("SELECT SRCE FROM MPDREFR"), customer);
    EXPECT_EQ(Value("SELECT TRGT FROM MPDREFR"), orders);
    EXPECT_EQ(Value("SELECT SRCE FROM MPDCREF"), custId);
    EXPECT_EQ(Value("SELECT TRGT FROM MPDCREF"), orderCust);
    EXPECT_EQ(Count("MPDCOLN", "COLN=" + Id(amount) + " AND (DOMN=0 OR DOMN IS NULL)"), 1);
    EXPECT_EQ(StoredText("MPDCOLN", "COLN", "SRUL", amount), "amount >= 0");
    EXPECT_EQ(Count("MPDCIDX", "COLN=" + Id(custId)), 1);
    EXPECT_EQ(Count("MPDCKEY", "1=1"), 1);
    // Both kinds of trigger: of a table, and of the model itself.
    EXPECT_EQ(Count("MPDTRGR", "TABL=" + Id(orders) + " AND UNAM='Order check' AND ALWS=1"), 1);
    EXPECT_EQ(Count("MPDTRGR", "TABL=0 AND UNAM='Session role'"), 1);
    EXPECT_EQ(
        QueryText("SELECT NAME FROM OBJT WHERE CLSS=45 AND OBJT IN (SELECT TRGR FROM MPDTRGR WHERE TABL=0)"),
        "AfterConnect");
    const long view = Object(kPdmViewClass, "V_OPEN_ORDERS"), rule = Object(kPdmRuleClass, "R_AMOUNT");
    EXPECT_EQ(StoredText("MPDVIWS", "VIWS", "LOBJ", view), Id(customer) + "\r\n" + Id(orders));
    EXPECT_EQ(StoredText("MPDRULE", "RULS", "LOBJ", rule), Id(amount) + "\r\n" + Id(orders));
    EXPECT_EQ(StoredText("MPDVIWS", "VIWS", "QURY", view), "select * from ORDERS\r\nwhere AMOUNT > 0");
    // Sub-model, constants and extended attributes, redo log.
    EXPECT_EQ(Count("SUBM", "MODL=" + m + " AND CODE='ORDERING'"), 1);
    EXPECT_EQ(Count("SUBO", "1=1"), 3);
    EXPECT_EQ(Count("CNST", "MODL=" + m + " AND NAME='MaxOrders' AND VALE='500'"), 1);
    EXPECT_EQ(Count("EXAV", "MODL=" + m + " AND OBJT=" + Id(customer) + " AND VALE='sales'"), 1);
    EXPECT_EQ(Count("REDO", "MODL=" + m), 2);
    // The 4GL rows, GENE as the dictionary's id of the column the file names.
    EXPECT_EQ(Count("GXNEDIT", "MODL=" + m + " AND NAME='YesNo'"), 2);
    EXPECT_EQ(QueryText("SELECT ETXT FROM GXNEDIT WHERE SEQN=2"), "No");
    EXPECT_EQ(QueryText("SELECT RSVD FROM GXNEDIT WHERE SEQN=1"), "checkbox");
    EXPECT_EQ(Value("SELECT FLAG FROM GXNEDIT WHERE SEQN=1"), 16);
    EXPECT_EQ(Value("SELECT GENE FROM GXNFRMT WHERE MODL=" + m + " AND NAME='Money'"), amount);
    EXPECT_EQ(QueryText("SELECT FRMT FROM GXNFRMT"), "#,##0.00");
    EXPECT_EQ(Value("SELECT GENE FROM GXNVALD WHERE MODL=" + m + " AND NAME='Positive'"), amount);
    EXPECT_EQ(QueryText("SELECT VMSG FROM GXNVALD"), "The amount must not be negative");
    EXPECT_EQ(Count("GXNEDIT", "CUSR IS NULL OR CDAT IS NULL"), 0);

    // The same file again, its objects taken for the dictionary's ("Yes to all"): nothing
    // changes.
    const std::string before = DumpDictionary();
    std::vector<std::string> asked;
    automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [&asked](HWND dialog) {
        char text[512] = "";
        GetWindowText(GetDlgItem(dialog, IDC_CONFIRM_TEXT), text, sizeof text);
        asked.push_back(text);
        automation::PressButton(dialog, IDC_CONFIRM_YES_ALL);
    });
    automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [&asked](HWND dialog) {
        char text[512] = "";
        GetWindowText(GetDlgItem(dialog, IDC_UPDATE_TEXT), text, sizeof text);
        asked.push_back(text);
        automation::ClickControl(dialog, IDC_UPDATE_EVERY);
        automation::PressButton(dialog, IDOK);
    });
    automation::AnswerMessageBox("update the sub-model", IDYES);
    ASSERT_EQ(RunFile(Full(), kRunModeConsolidate), 1) << Messages();
    EXPECT_EQ(DumpDictionary(), before);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("'Identifier', 'ID'"), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find("Trigger \"BeforeInsert\""), std::string::npos) << asked[1];
}

// Rows every writing run of the full file makes, whatever its mode.
std::string ModelShape() {
    std::string shape;
    for (const char* table : {"OBJT", "MPDMODL", "MPDCOLN", "MPDCREF", "MPDTRGR", "GXNEDIT", "GXNFRMT",
                              "GXNVALD", "CNST", "EXAV", "REDO", "SUBO"}) {
        shape += std::string(table) + "=" +
                 std::to_string(QueryNumber(std::string("SELECT COUNT(*) FROM ") + table)) + " ";
    }
    return shape;
}

TEST_P(PdmRunFileTest, CreateAndReplaceBuildWhatConsolidateBuilds) {
    ASSERT_EQ(ConsolidateNew(Full(), kRunModeCreate), 1) << Messages();
    const std::string shape = ModelShape();
    EXPECT_EQ(shape,
              "OBJT=24 MPDMODL=1 MPDCOLN=5 MPDCREF=1 MPDTRGR=2 GXNEDIT=2 GXNFRMT=1 GXNVALD=1 CNST=1 EXAV=1 "
              "REDO=2 SUBO=3 ");
    const long texts = Count("BLBJ", "1=1");
    // Replaced by its owner: emptied and written again whole.
    ASSERT_EQ(RunFile(Full(), kRunModeReplace), 1) << Messages();
    EXPECT_EQ(ModelShape(), shape);
    EXPECT_EQ(Count("MODL", "CODE='WHS'"), 1);
    EXPECT_EQ(Count("OBJT", "MODL<>" + Id(ModelId())), 0);
    EXPECT_EQ(Count("GXNFRMT", "MODL<>" + Id(ModelId())), 0);
    EXPECT_EQ(Count("BLBJ", "1=1"), texts);
}

// A simulation reads the whole file, asks what a run would ask, and writes nothing: not
// the objects, not the 4GL rows, not the constants and extended attributes, which it does
// not even read.
TEST_P(PdmRunFileTest, ASimulationWritesNothing) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const std::string before = DumpDictionary();
    Edit(Full(), "Customers\r\n", "Clients\r\n");
    Edit(Full(), "MaxOrders\r\nInteger\r\n500\r\n", "MaxOrders\r\nInteger\r\n900\r\n");
    Edit(Full(), "#,##0.00\r\n", "#,##0.000\r\n");
    ClearMessagesWindow();
    AnswerYesToAll();
    ASSERT_EQ(RunFile(Full(), kRunModeSimulate), 1) << Messages();
    EXPECT_EQ(DumpDictionary(), before);
    const std::string log = Messages();
    EXPECT_NE(log.find("the reference columns"), std::string::npos) << log;
    EXPECT_EQ(log.find("the extended attributes"), std::string::npos) << log;
}

TEST_P(PdmRunFileTest, ReplaceIsRefusedToAReaderAndToAnotherWriter) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const std::string before = DumpDictionary();
    struct Case {
        const char* user;
        std::int16_t level;
        const char* box;
    };
    for (const Case& c : {Case{"reader", 0, "You are not allowed to do this operation."},
                          Case{"writer", 1, "You are not the owner of the model 'Warehouse'."}}) {
        SCOPED_TRACE(c.user);
        UserRecord u{};
        CopyStringN(u.NAME, c.user, 30);
        CopyStringN(u.PSWD, "w", 30);
        EncodeUserPassword(u.PSWD);
        u.LEVL = c.level;
        ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &u));
        ASSERT_TRUE(CommitTransaction(nullptr));
        ASSERT_EQ(CheckDictionaryLogin(nullptr, c.user, "w", FALSE, FALSE), 0);
        automation::AnswerMessageBox(c.box, IDOK);
        EXPECT_EQ(RunFile(Full(), kRunModeReplace), 0);
        EXPECT_EQ(DumpDictionary(), before);
    }
}

// Every table has a column coded NAME: a file column meets its own table's column, so only
// the changed table's column shows a change, and a consolidation over the model updates that
// one and leaves the others with their tables.
TEST_P(PdmRunFileTest, ColumnsOfOneCodeAreMatchedWithinTheirOwnTable) {
    const std::string first = Path("generated.pdm"), changed = Path("changed.pdm");
    ASSERT_TRUE(GeneratePdmModelFile(first, 3));
    ASSERT_TRUE(GeneratePdmModelFile(changed, 3, true));  // T0 changes, T1 and T2 do not
    automation::AnswerMessageBox("create the project", IDYES);
    ASSERT_EQ(RunFile(first, kRunModeConsolidate, "Generated GEN", "GEN"), 1) << Messages();
    const std::string nameColumns =
        "SELECT COUNT(DISTINCT TABL) FROM MPDCOLN,OBJT WHERE COLN=OBJT AND CODE='NAME' AND CLSS=" +
        std::to_string(kPdmColumnClass);
    ASSERT_EQ(QueryNumber(nameColumns), 3);

    const std::string before = DumpDictionary();
    ClearMessagesWindow();
    ASSERT_EQ(RunFile(changed, kRunModeCompare, "Generated GEN", "GEN"), 1) << Messages();
    const std::string report = Messages();
    const auto count = [&report](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = report.find(text); at != std::string::npos; at = report.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("Changes on the Table"), 1u) << report;
    EXPECT_EQ(count("Changes on the Column"), 1u) << report;
    EXPECT_NE(report.find("Changes on the Column \"NAME\" on the Table \"T0\"\r\n    Name\r\n"
                          "        File: Name of the row\r\n        Dictionary: Name\r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("    Type\r\n        File: VARCHAR(60)\r\n        Dictionary: VARCHAR(30)\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(DumpDictionary(), before);

    AnswerYesToAllReplacements();
    ASSERT_EQ(RunFile(changed, kRunModeConsolidate, "Generated GEN", "GEN"), 1) << Messages();
    EXPECT_EQ(QueryNumber(nameColumns), 3);
    const auto typeOf = [](const char* table) {
        return QueryText(
            "SELECT C.DTTP FROM MPDCOLN C,OBJT O,OBJT T WHERE C.COLN=O.OBJT AND O.CODE='NAME' "
            "AND C.TABL=T.OBJT AND T.CODE='" +
            std::string(table) + "'");
    };
    EXPECT_EQ(typeOf("T0"), "VARCHAR(60)");
    EXPECT_EQ(typeOf("T1"), "VARCHAR(30)");
    EXPECT_EQ(typeOf("T2"), "VARCHAR(30)");
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDCOLN"), 3 * 3 - 1);
}

// Both tables have an index PK and an alternate key AK1, which differ between the tables: a
// file key meets its own table's key, so only the changed table's keys show changes, and a
// consolidation updates them and leaves the other table's keys as they were, with their table.
TEST_P(PdmRunFileTest, IndexesAndKeysOfOneCodeAreMatchedWithinTheirOwnTable) {
    const std::string first = Path("keys.pdm"), changed = Path("keys-changed.pdm");
    ASSERT_TRUE(GeneratePdmModelFile(first, 2, false, "KEY", 1000, 10, true));
    ASSERT_TRUE(GeneratePdmModelFile(changed, 2, true, "KEY", 1000, 10, true));  // T0 changes, T1 not
    automation::AnswerMessageBox("create the project", IDYES);
    ASSERT_EQ(RunFile(first, kRunModeConsolidate, "Generated KEY", "KEY"), 1) << Messages();
    // The key rows of a table, its index's and its alternate key's, with their ids.
    const auto keysOf = [](const std::string& table) {
        const auto of = [&table](const std::string& what, const std::string& rows, const std::string& key) {
            return QueryText("SELECT " + what + " FROM " + rows + " R,OBJT O,OBJT T WHERE R." + key +
                             "=O.OBJT AND R.TABL=T.OBJT AND T.CLSS=" + std::to_string(kPdmTableClass) +
                             " AND T.CODE='" + table + "'");
        };
        return "index " + of("R.INDX", "MPDINDX", "INDX") + " " + of("O.CODE", "MPDINDX", "INDX") +
               " unique " + of("R.UNIQ", "MPDINDX", "INDX") + " cluster " + of("R.CLUS", "MPDINDX", "INDX") +
               "; key " + of("R.AKEY", "MPDAKEY", "AKEY") + " " + of("O.CODE", "MPDAKEY", "AKEY") + " " +
               of("O.NAME", "MPDAKEY", "AKEY");
    };
    const std::string t0 = keysOf("T0"), t1 = keysOf("T1");
    ASSERT_NE(t0.find(" PK unique 1 cluster 1; key "), std::string::npos) << t0;
    ASSERT_NE(t0.find(" AK1 Key 0"), std::string::npos) << t0;
    ASSERT_NE(t1.find(" PK unique 1 cluster 0; key "), std::string::npos) << t1;
    ASSERT_NE(t1.find(" AK1 Key 1"), std::string::npos) << t1;

    const std::string before = DumpDictionary();
    ClearMessagesWindow();
    ASSERT_EQ(RunFile(changed, kRunModeCompare, "Generated KEY", "KEY"), 1) << Messages();
    const std::string report = Messages();
    EXPECT_EQ(report.find("on the Table \"T1\""), std::string::npos) << report;
    EXPECT_NE(report.find("Changes on the Index \"PK\" on the Table \"T0\"\r\n    Unique: False / True\r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Changes on the Alternate Key \"AK1\" on the Table \"T0\"\r\n    Name\r\n"
                          "        File: Key 0 renamed\r\n        Dictionary: Key 0\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(DumpDictionary(), before);

    AnswerYesToAllReplacements();
    ASSERT_EQ(RunFile(changed, kRunModeConsolidate, "Generated KEY", "KEY"), 1) << Messages();
    std::string changedT0 = t0;
    changedT0.replace(changedT0.find("unique 1"), 8, "unique 0");
    changedT0 += " renamed";
    EXPECT_EQ(keysOf("T0"), changedT0);
    EXPECT_EQ(keysOf("T1"), t1);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDINDX"), 2);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDAKEY"), 2);
}

// A comparison reads the model a class at a time and matches in memory: the statements it
// runs do not grow with the model, every table changed or not.
TEST_P(PdmRunFileTest, AComparisonRunsAsManyStatementsForAnyNumberOfTables) {
    const Size sizes[] = {{3, "SMALL"}, {12, "LARGER"}};
    std::vector<long> executions;
    std::vector<std::string> reports;
    for (const Size& size : sizes) {
        const std::string changed = ConsolidateGenerated(size, executions.empty());
        ASSERT_FALSE(changed.empty());
        ClearMessagesWindow();
        const long before = odbc::ExecutionCount();
        ASSERT_EQ(RunFile(changed, kRunModeCompare, ModelName(size).c_str(), size.code), 1) << Messages();
        executions.push_back(odbc::ExecutionCount() - before);
        reports.push_back(Messages());
    }
    EXPECT_EQ(executions[0], executions[1]);
    // Every table shows its changes, the column's under its own table.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        for (int t = 0; t < sizes[i].tables; ++t) {
            const std::string column = "Changes on the Column \"NAME\" on the Table \"T" + std::to_string(t) +
                                       "\"\r\n    Name\r\n        File: Name of the row\r\n";
            EXPECT_NE(reports[i].find(column), std::string::npos) << t << reports[i];
            EXPECT_NE(reports[i].find("Changes on the Table \"T" + std::to_string(t) + "\""),
                      std::string::npos)
                << t;
        }
    }
}

// A consolidation over the earlier version asks the dictionary a fixed number of questions
// an object: the statements a table stay the same however many tables the model holds, so
// the run grows with the file and not with the file times the model.
TEST_P(PdmRunFileTest, AConsolidationOverItsModelRunsAsManyStatementsATableForAnyNumberOfTables) {
    const Size sizes[] = {{3, "SMALL"}, {6, "MIDDLE"}, {12, "LARGER"}};
    std::vector<long> executions;
    for (const Size& size : sizes) {
        const std::string changed = ConsolidateGenerated(size, executions.empty());
        ASSERT_FALSE(changed.empty());
        const LONG model = ModelId(size.code);
        AnswerYesToAllReplacements();
        const long before = odbc::ExecutionCount();
        ASSERT_EQ(RunFile(changed, kRunModeConsolidate, ModelName(size).c_str(), size.code), 1) << Messages();
        executions.push_back(odbc::ExecutionCount() - before);
        automation::ClearAnswers();
        // Every table's NAME column took the file's name, within its own table.
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE MODL=" + std::to_string(model) +
                              " AND CODE='NAME' AND NAME='Name of the row' AND CLSS=" +
                              std::to_string(kPdmColumnClass)),
                  size.tables);
    }
    // Twice the tables, twice the statements beyond the run's own.
    EXPECT_EQ(executions[2] - executions[1], 2 * (executions[1] - executions[0]))
        << executions[0] << " " << executions[1] << " " << executions[2];
    EXPECT_GT(executions[1], executions[0]);
}

// A model just consolidated is compared or extracted next, before the server's own analysis
// comes round: a run that added many objects has the server gather its statistics of the
// tables it filled, and a run that added a few leaves that to the server.
TEST_P(PdmRunFileTest, ARunThatAddsManyObjectsLeavesTheServerStatisticsOfTheTablesItFilled) {
    if (GetParam() != DbBackend::PostgreSQL) {
        GTEST_SKIP() << "only a server plans with statistics of its own";
    }
    const auto analysed = [] {
        return QueryNumber(
            "SELECT COUNT(*) FROM pg_stat_user_tables WHERE schemaname=current_schema() AND relname IN "
            "('objt','mpdtabl','mpdcoln','mpdindx') AND last_analyze IS NOT NULL");
    };
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    EXPECT_EQ(analysed(), 0);
    // 150 tables make some 1,500 objects.
    ASSERT_FALSE(ConsolidateGenerated({150, "MANY"}, false).empty());
    EXPECT_EQ(analysed(), 4);
    EXPECT_GE(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE MODL=" + std::to_string(ModelId("MANY"))), 1500);
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmRunFileTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

class PdmBadFileTest : public PdmRunTest {};

// A file the run cannot take whole stops it, with the format box, before anything is kept.
TEST_P(PdmBadFileTest, DamagedFilesStopTheRunWithNothingWritten) {
    const std::string full = ReadFile(Full());
    auto without = [](std::string text, const std::string& table) {
        const std::size_t from = text.find("/BEGIN_TABLE " + table + "\r\n");
        const std::size_t to = text.find("/END_TABLE " + table + "\r\n\r\n", from);
        return text.erase(from, to + std::string("/END_TABLE \r\n\r\n").size() + table.size() - from);
    };
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        bool projectAsked;    // the header was read: the run went as far as the project
        const char* warning;  // the line that says why, instead of the format box
    };
    const Case cases[] = {
        {"no header table", without(full, "QELHEAD"), false, nullptr},
        {"another first table", replaced(full, "QELHEAD", "QELHEAX"), false, nullptr},
        {"no model table", without(full, "QELMODL"), false, nullptr},
        {"cut inside the columns", full.substr(0, full.find("CUST_NAME\r\n")), true, nullptr},
        {"a column list cut short", replaced(full, "/BEGIN_DATA QELREFR\r\n", ""), true,
         "Warning: the table QELREFR cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Full(), c.text);
        if (c.projectAsked) {
            automation::AnswerMessageBox("create the project", IDYES);
        }
        if (c.warning == nullptr) {
            automation::AnswerMessageBox("Unknown file format", IDOK);
        }
        ClearMessagesWindow();
        EXPECT_EQ(RunFile(Full(), kRunModeConsolidate), 0) << Messages();
        if (c.warning != nullptr) {
            EXPECT_NE(Messages().find(c.warning), std::string::npos) << Messages();
        }
        EXPECT_EQ(Count("OBJT", "1=1"), 0);
        EXPECT_EQ(Count("MODL", "1=1"), 0);
        EXPECT_EQ(Count("PROJ", "1=1"), 0);
        for (const std::string& answer : automation::PendingAnswers()) {
            ADD_FAILURE() << "unused answer: " << answer;
        }
        automation::ClearAnswers();
    }
}

// A column length of 30 digits would be stored wrapped: the column is left aside with a
// warning that names it, and the rest of the model is consolidated.
TEST_P(PdmBadFileTest, AColumnLengthThatDoesNotFitLeavesItsColumnAside) {
    Edit(Full(), "CUST_ID\r\n\r\n\r\n\r\n20\r\n10\r\nINTEGER\r\n10\r\n",
         "CUST_ID\r\n\r\n\r\n\r\n20\r\n10\r\nINTEGER\r\n123456789012345678901234567890\r\n");
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    EXPECT_NE(Messages().find(
                  "Warning: the row 30 of the table QELCOLN is left aside: a value does not fit its column"),
              std::string::npos)
        << Messages();
    // Only the orders' column of that code is left.
    EXPECT_EQ(Count("OBJT", "CODE='CUST_ID'"), 1);
    EXPECT_EQ(Count("OBJT", "CODE='CUST_NAME'"), 1);
    EXPECT_EQ(Count("MPDCOLN", "MLEN<0"), 0);
}

// Each reading step stops at the first table it does not know; the run keeps what it read
// and says where it stopped.
TEST_P(PdmBadFileTest, AnUnknownTableEndsTheReadingWithAWarning) {
    const std::string unknown =
        "/BEGIN_TABLE QELXXXX\r\nOID     N8\r\n/BEGIN_DATA QELXXXX\r\n1\r\n/END_TABLE QELXXXX\r\n\r\n";
    Edit(Full(), "/BEGIN_TABLE QELCOLN", unknown + "/BEGIN_TABLE QELCOLN");
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    EXPECT_EQ(Count("MPDTABL", "1=1"), 2);
    EXPECT_EQ(Count("MPDCOLN", "1=1"), 0);
    EXPECT_EQ(Count("GXNFRMT", "1=1"), 0);
    EXPECT_NE(Messages().find("Warning: the table QELXXXX and the tables after it are left unread"),
              std::string::npos)
        << Messages();
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmBadFileTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
