// Physical model files through the run drivers, as the menu and the modeller's DDE poke
// start them: both give the same dictionary, and a run whose process is killed outright
// (SIGKILL) before its commit leaves the dictionary exactly as before and the file intact.
// Killed runs go on in a forked child with its own connection, which kills itself at the
// chosen point; the parent then reads the dictionary through a new one.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "pdm/pdm_extraction.h"
#include "pdm/pdm_run_engines.h"
#include "repository/diagrams.h"
#include "repository/run_drivers.h"
#include "repository/run_progress.h"
#include "repository/submodels.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/model_file_tables.h"

namespace tq::test {
namespace {

[[noreturn]] void Die() {
    std::fflush(nullptr);
    raise(SIGKILL);
    _exit(5);
}

// The ids that belong to a model: its own, its project's, its objects', sub-models', 4GL
// rows', constants', extended attributes' and redo rows'.
std::set<long> ModelIds(LONG model) {
    std::set<long> ids = {model};
    const std::string m = std::to_string(model);
    for (const std::string& sql :
         {"SELECT PROJ FROM MODL WHERE MODL=" + m, "SELECT OBJT FROM OBJT WHERE MODL=" + m,
          "SELECT SUBM FROM SUBM WHERE MODL=" + m, "SELECT EDTN FROM GXNEDIT WHERE MODL=" + m,
          "SELECT FMTN FROM GXNFRMT WHERE MODL=" + m, "SELECT VLDN FROM GXNVALD WHERE MODL=" + m,
          "SELECT CNST FROM CNST WHERE MODL=" + m, "SELECT EXAT FROM EXAT WHERE MODL=" + m,
          "SELECT EXAV FROM EXAV WHERE MODL=" + m, "SELECT REDO FROM REDO WHERE MODL=" + m}) {
        DbCursor c = AllocateCursor(nullptr);
        std::int32_t id = 0;
        if (c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) && BindColumnLong(c, 1, &id)) {
            while (FetchCursor(nullptr, c)) {
                ids.insert(id);
            }
        }
        if (c) {
            CloseCursor(c);
        }
    }
    return ids;
}

// The model's rows with its ids left out, so that two models built alike compare equal
// whatever ids they were given.
std::string ModelContents(LONG model) {
    const std::set<long> ids = ModelIds(model);
    const std::string m = std::to_string(model);
    std::vector<std::string> rows;
    for (const DumpedTable& t : PdmDumpTables()) {
        const std::string table = t.table;
        const std::string where = table == "SUBO" ? "SUBM IN (SELECT SUBM FROM SUBM WHERE MODL=" + m + ")"
                                  : table.rfind("MPD", 0) == 0 && table != "MPDMODL"
                                      ? t.columns[0] + " IN (SELECT OBJT FROM OBJT WHERE MODL=" + m + ")"
                                      : "MODL=" + m;
        for (const std::string& row : DumpTable(t, where)) {
            std::string out, token;
            auto flush = [&] {
                const std::size_t sign = token.find('=');
                const std::string value = sign == std::string::npos ? token : token.substr(sign + 1);
                const bool id = !value.empty() &&
                                value.find_first_not_of("0123456789") == std::string::npos &&
                                ids.count(std::atol(value.c_str())) != 0;
                out += id ? token.substr(0, token.size() - value.size()) + "#" : token;
                token.clear();
            };
            for (char ch : row) {
                if (ch == ' ' || ch == '\r' || ch == '\n') {
                    flush();
                    out += ch;
                } else {
                    token += ch;
                }
            }
            flush();
            rows.push_back(out);
        }
    }
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const std::string& r : rows) {
        text += r + "\n";
    }
    return text;
}

class PdmDriversTest : public PdmRunTest {
protected:
    void SetUp() override {
        PdmRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        RegisterPdmRunEngines();
        UseRunDialogStandIns("PDM");
        g_runChoice.mode = kRunModeConsolidate;
    }
    void TearDown() override {
        automation::ClearAnswers();
        ResetRunProgressState();
        ResetRunDriverState();
        PdmRunTest::TearDown();
    }
    static int Consolidate(const std::string& path, int fromDde) {
        ConsolidationRequest request{fromDde, nullptr, ""};
        CopyStringN(request.filePath, path.c_str(), kPathChars - 1);
        return ConsolidateModelFile(nullptr, &request);
    }
    // The full file as the model `name`, `code`.
    std::string FileOfModel(const std::string& name, const std::string& code) {
        const std::string path = Path(code + ".pdm");
        WriteFile(path, ReadFile(Full()));
        Edit(path, "\r\nWarehouse\r\nWHS\r\n", "\r\n" + name + "\r\n" + code + "\r\n");
        return path;
    }

    // The full file with CUSTOMER in a sub-model "Customers" of its own, apart from "Ordering".
    std::string FileWithCustomersSubModel() {
        const std::string two = Path("two.pdm");
        WriteFile(two, ReadFile(Full()));
        Edit(two, "/END_TABLE QELSUBM",
             "1\r\n71\r\n71\r\n1\r\nCustomers\r\nCUSTOMERS\r\n\r\n\r\n\r\n0\r\nLogistics\r\nLOG\r\n"
             "\r\n1\r\n0\r\n0\r\n0\r\n0\r\n2\r\n/END_TABLE QELSUBM");
        Edit(two, "/BEGIN_DATA QELSUBO\r\n1\r\n20\r\n20\r\n1\r\n70\r\n",
             "/BEGIN_DATA QELSUBO\r\n1\r\n20\r\n20\r\n1\r\n71\r\n");
        Edit(two, "/END_TABLE QELSUBG", "1\r\n71\r\n71\r\n0\r\n/END_TABLE QELSUBG");
        return two;
    }

    // The child's side: its own connection and login, the hook that kills it, the run.
    [[noreturn]] void RunAndDie(bool atCommitQuestion, const std::string& path) {
        ConnectForkedChild();
        g_runChoice.options.Confirmation = 1;
        int pumps = 0;
        if (atCommitQuestion) {
            automation::OnMessageBox("commit the consolidation", []() -> int { Die(); });
        } else {
            test_hooks::OnRunPump([&pumps] {
                if (++pumps == 5) {
                    Die();
                }
            });
            automation::AnswerMessageBox("commit the consolidation", IDYES);
        }
        automation::AnswerMessageBox("Do you want to create it", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        Consolidate(path, 0);
        _exit(2);  // the run ended without reaching the point
    }
};

TEST_P(PdmDriversTest, TheMenuAndADdePokeGiveTheSameDictionary) {
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(FileOfModel("From the menu", "MENU"), 0), 1) << Messages();
    automation::AnswerMessageBox("Do you want to create it", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    // From DDE the answer is the file's rewrite, which was not asked for.
    EXPECT_EQ(Consolidate(FileOfModel("From the modeller", "DDE"), 1), 0) << Messages();
    const LONG menu = ModelId("MENU"), dde = ModelId("DDE");
    ASSERT_GT(menu, 0);
    ASSERT_GT(dde, 0);
    const std::string fromMenu = ModelContents(menu);
    EXPECT_NE(fromMenu.find("GXNVALD"), std::string::npos);
    std::string fromDde = ModelContents(dde);
    // The model's own names are the one difference.
    const std::string named = "NAME=From the modeller CODE=DDE";
    ASSERT_NE(fromDde.find(named), std::string::npos) << fromDde;
    fromDde.replace(fromDde.find(named), named.size(), "NAME=From the menu CODE=MENU");
    EXPECT_EQ(fromDde, fromMenu);
}

TEST_P(PdmDriversTest, AKilledRunLeavesTheDictionaryAsBeforeAndTheFileIntact) {
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(Full(), 0), 1) << Messages();
    const std::string path = FileOfModel("Killed", "KIL");
    const std::string file = ReadFile(path);
    const std::vector<std::string> before = DumpUntouchedByKilledRun(GetParam());
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const std::string& row) {
        return row.find("Warehouse") != std::string::npos;
    })) << "the dump reads the rows";
    for (bool atCommitQuestion : {false, true}) {
        SCOPED_TRACE(atCommitQuestion ? "at the commit question" : "among the objects");
        int status = 0;
        ASSERT_NO_FATAL_FAILURE(RunInForkedChild([&] { RunAndDie(atCommitQuestion, path); }, &status));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(DumpUntouchedByKilledRun(GetParam()), before);
        EXPECT_EQ(ReadFile(path), file);
    }
}

// The table CUSTOMER in a sub-model of its own, ORDERS and the reference between them in
// "Ordering": the model extracted, both tables changed, and consolidated with "Ordering"
// alone chosen, matched by id and matched by key, each from the same dictionary. CUSTOMER and
// all that hangs on it (columns, index and its column, key and its column, the reference and
// its couple of columns) stay as they were, without a word, and both runs leave the same rows.
TEST_P(PdmDriversTest, APartialRunByKeyLeavesTheSameRowsAsByIdAndNothingOutsideTheChoice) {
    const std::string two = FileWithCustomersSubModel();
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(two, 0), 1) << Messages();
    ASSERT_EQ(Count("SUBM", "1=1"), 2);
    const std::string byId = Path("by-id.pdm"), byKey = Path("by-key.pdm");
    ASSERT_EQ(Extract(byId), 1) << Messages();
    // A run by key writes every object it takes from the file: the run by id is told the same
    // of the sub-model (whose members are then stored anew) and of the index the extraction
    // numbered anew.
    ASSERT_TRUE(EditModelFile(byId, {{"QELMODL", "@", "2"},
                                     {"QELSUBM", "@", "2", "CODE", "ORDERING"},
                                     {"QELINDX", "@", "2", "CODE", "ORDERS_FK"},
                                     {"QELTABL", "@", "2", "CODE", "CUSTOMER"},
                                     {"QELTABL", "LABL", "Relabelled CUSTOMER", "CODE", "CUSTOMER"},
                                     {"QELTABL", "@", "2", "CODE", "ORDERS"},
                                     {"QELTABL", "LABL", "Relabelled ORDERS", "CODE", "ORDERS"},
                                     {"QELCOLN", "@", "2", "CODE", "CUST_NAME"},
                                     {"QELCOLN", "NAME", "Client name", "CODE", "CUST_NAME"},
                                     {"QELCOLN", "@", "2", "CODE", "AMOUNT"},
                                     {"QELCOLN", "NAME", "Total", "CODE", "AMOUNT"},
                                     {"QELINDX", "@", "2", "CODE", "CUSTOMER_PK"},
                                     {"QELINDX", "UNIQ", "0", "CODE", "CUSTOMER_PK"}}));
    WriteFile(byKey, ReadFile(byId));
    ASSERT_TRUE(EditModelFile(byKey, {{"QELMODL", "OID", "999999"}, {"QELMODL", "MODL", "999999"}}));

    const std::string customer = Id(Object(kPdmTableClass, "CUSTOMER"));
    const std::string indexes = "SELECT INDX FROM MPDINDX WHERE TABL=" + customer;
    const std::string keys = "SELECT AKEY FROM MPDAKEY WHERE TABL=" + customer;
    const std::string references = "SELECT REFR FROM MPDREFR WHERE SRCE=" + customer + " OR TRGT=" + customer;
    const std::set<std::string> outside = QueryIds(
        {"SELECT TABL FROM MPDTABL WHERE TABL=" + customer, "SELECT COLN FROM MPDCOLN WHERE TABL=" + customer,
         indexes, "SELECT CIDX FROM MPDCIDX WHERE INDX IN (" + indexes + ")", keys,
         "SELECT CKEY FROM MPDCKEY WHERE AKEY IN (" + keys + ")", references,
         "SELECT CREF FROM MPDCREF WHERE REFR IN (" + references + ")"});
    ASSERT_EQ(outside.size(), 9u);
    std::set<std::string> texts;
    for (const DumpedTable& t : PdmDumpTables()) {
        for (const std::string& column : t.texts) {
            texts.insert(std::string(t.table) + "." + column);
        }
    }
    const std::vector<std::string> before = DumpEveryTable({}, texts);
    RollbackTransaction(nullptr);

    // Each run is answered No at the commit, after its rows are dumped: the next starts from
    // the same dictionary.
    UseRunDialogStandIns("PDM", ChooseOneSubmodel);
    g_chosenSubmodel = "ORDERING";
    g_runChoice.mode = kRunModeConsolidate;
    g_runChoice.options.Confirmation = 1;
    struct Result {
        std::string rows;
        std::vector<std::string> all;
        std::string lines;
    };
    auto run = [&](const std::string& path, bool byKeyRun) {
        // Held apart from the call: a run that never reaches its commit leaves the answer behind.
        auto r = std::make_shared<Result>();
        ClearMessagesWindow();
        if (byKeyRun) {
            automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
            // The constant found by its name is offered for an update.
            AnswerYesToAllReplacements();
        }
        automation::OnMessageBox("commit the consolidation", [r, &texts] {
            r->rows = DumpDictionary();
            r->all = DumpEveryTable({}, texts);
            return IDNO;
        });
        automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
        EXPECT_EQ(Consolidate(path, 0), 0) << Messages();
        r->lines = Messages();
        return *r;
    };
    const Result keyed = run(byKey, true);
    const Result matched = run(byId, false);
    for (const Result* r : {&keyed, &matched}) {
        SCOPED_TRACE(r == &keyed ? "by key" : "by id");
        EXPECT_EQ(r->lines.find("left aside"), std::string::npos) << r->lines;
        EXPECT_EQ(ObjectRowsOf(r->all, outside, "MPD"), ObjectRowsOf(before, outside, "MPD"));
        EXPECT_NE(r->rows.find("LABL=Relabelled ORDERS"), std::string::npos);
        EXPECT_NE(r->rows.find("NAME=Total"), std::string::npos);
    }
    EXPECT_EQ(keyed.rows, matched.rows);
}

// The objects the symbols of the model's sub-model diagrams stand for, as numbered apart by
// CanonicalModelFile ("0" for none), diagram after diagram; `scratch` is a file to read them
// through.
std::vector<std::string> SubmodelSymbolObjects(LONG model, const std::string& scratch) {
    std::vector<std::string> objects;
    SubmodelDiagramCursor* c = OpenSubmodelDiagramsCursor(nullptr, model);
    HGLOBAL data = nullptr;
    LONG length = 0;
    while (c != nullptr && FetchSubmodelDiagram(nullptr, c, &data, &length)) {
        if (data == nullptr) {
            continue;
        }
        WriteFile(scratch,
                  std::string(static_cast<const char*>(GlobalLock(data)), static_cast<size_t>(length)));
        GlobalUnlock(data);
        GlobalFree(data);
        data = nullptr;
        std::istringstream rows(CanonicalModelFile(scratch, {}));
        for (std::string row; std::getline(rows, row);) {
            const std::size_t at = row.find(" OID=");
            if (at != std::string::npos) {
                objects.push_back(row.substr(at + 5, row.find(' ', at + 5) - at - 5));
            }
        }
    }
    return objects;
}

// CUSTOMER in a sub-model of its own, ORDERS and the reference in "Ordering". The rule, which
// no sub-model holds, lists what hangs on CUSTOMER: its column CUST_NAME, its key and the key's
// column, its index's column, the reference and its couple of columns, then ORDERS's AMOUNT;
// an extended attribute of ORDERS names CUST_NAME. Consolidated with "Ordering" alone chosen,
// by id and by key, nothing of CUSTOMER is written, yet the rule, written again, and the value
// still name each of them; a column the dictionary does not hold under CUSTOMER (by key: its
// code changed in the file) is dropped, with the key's column that hangs on it, and the value that
// the file changes to name it is left aside, said, the dictionary's kept. The diagram of
// "Ordering" draws CUSTOMER and the reference beside ORDERS: the run leaves out both symbols,
// as those of skipped objects, and keeps no symbol that stands for no object. The display
// format Money, changed, goes on naming CUST_NAME where the dictionary holds it.
TEST_P(PdmDriversTest, APartialRunsListsKeepWhatHangsOnAnObjectOutsideTheChoice) {
    const std::string two = FileWithCustomersSubModel();
    const std::string symbolEnd =
        "\r\n1\r\n1\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n0\r\n\r\n\r\n\r\n70\r\n";
    Edit(two, "70\r\n21\r\n/END_TABLE QELSUBS",
         "70\r\n21\r\n1\r\n2\r\n34\r\n70\r\n2\r\n0\r\n0\r\n0\r\n0\r\n0\r\n200\r\n10\r\n300\r\n60" +
             symbolEnd + "20\r\n1\r\n3\r\n36\r\n70\r\n3\r\n0\r\n2\r\n1\r\n0\r\n0\r\n110\r\n35\r\n200\r\n35" +
             symbolEnd + "40\r\n/END_TABLE QELSUBS");
    Edit(two, "\r\n34\\\r\n21\r\n", "\r\n31\\\r\n55\\\r\n56\\\r\n52\\\r\n40\\\r\n46\\\r\n34\r\n");
    ASSERT_TRUE(EditModelFile(two, {{"QELEXAT", "TYPE", "(Object)", "NAME", "Owner"},
                                    {"QELEXAT", "RSRV", "1", "NAME", "Owner"},
                                    {"QELEXAV", "VALE", "31"},
                                    {"QELEXAV", "OBJT", "21"},
                                    {"GXFRMT", "GENE", "31"}}));
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(two, 0), 1) << Messages();

    const std::string customer = Id(Object(kPdmTableClass, "CUSTOMER"));
    const std::string column = "SELECT COLN FROM MPDCOLN WHERE TABL=" + customer;
    const std::string key = "SELECT AKEY FROM MPDAKEY WHERE TABL=" + customer;
    const std::string index = "SELECT INDX FROM MPDINDX WHERE TABL=" + customer;
    const std::string reference = "SELECT REFR FROM MPDREFR WHERE SRCE=" + customer;
    const std::string custName =
        Id(QueryNumber(column + " AND COLN IN (SELECT OBJT FROM OBJT WHERE CODE='CUST_NAME')"));
    const std::string keyColumn = Id(QueryNumber("SELECT CKEY FROM MPDCKEY WHERE AKEY IN (" + key + ")"));
    const std::vector<std::string> listed = {
        custName,
        Id(QueryNumber(key)),
        keyColumn,
        Id(QueryNumber("SELECT CIDX FROM MPDCIDX WHERE INDX IN (" + index + ")")),
        Id(QueryNumber(reference)),
        Id(QueryNumber("SELECT CREF FROM MPDCREF WHERE REFR IN (" + reference + ")")),
        Id(QueryNumber("SELECT COLN FROM MPDCOLN WHERE TABL<>" + customer +
                       " AND COLN IN (SELECT OBJT FROM OBJT WHERE CODE='AMOUNT')"))};
    const std::string value = "SELECT VALE FROM EXAV WHERE MODL=" + Id(ModelId());
    ASSERT_EQ(ListedIds("MPDRULE", "RULS", ModelId(), "R_AMOUNT"), listed);
    ASSERT_EQ(Id(QueryNumber(value)), custName);
    const std::string format = "SELECT GENE FROM GXNFRMT WHERE MODL=" + Id(ModelId());
    ASSERT_EQ(Id(QueryNumber(format)), custName);
    ASSERT_EQ(SubmodelSymbolObjects(ModelId(), Path("diagram.txt")).size(), 3u);

    const std::string byId = Path("by-id.pdm"), byKey = Path("by-key.pdm"), renamed = Path("renamed.pdm");
    ASSERT_EQ(Extract(byId), 1) << Messages();
    // The extraction numbers the couple of columns as the reference's couple: apart, the
    // list's line can only be the reference couple's.
    ASSERT_TRUE(EditModelFile(byId, {{"QELCCOL", "OID", "424245"},
                                     {"QELCREF", "CCOL", "424245"},
                                     {"QELRULE", "@", "2", "CODE", "R_AMOUNT"},
                                     {"QELRULE", "LABL", "Relabelled", "CODE", "R_AMOUNT"},
                                     {"QELEXAV", "@", "2"},
                                     {"QELSUBM", "@", "2", "CODE", "ORDERING"},
                                     {"GXFRMT", "@", "2"},
                                     {"GXFRMT", "FRMT", "#,##0.000"}}));
    WriteFile(byKey, ReadFile(byId));
    ASSERT_TRUE(EditModelFile(byKey, {{"QELMODL", "OID", "999999"}, {"QELMODL", "MODL", "999999"}}));
    WriteFile(renamed, ReadFile(byKey));
    ASSERT_TRUE(EditModelFile(renamed, {{"QELCOLN", "CODE", "CUST_LABEL", "CODE", "CUST_NAME"}}));
    RollbackTransaction(nullptr);

    // Each run is answered No at the commit, after its rows are read: the next starts from the
    // same dictionary.
    UseRunDialogStandIns("PDM", ChooseOneSubmodel);
    g_chosenSubmodel = "ORDERING";
    g_runChoice.mode = kRunModeConsolidate;
    g_runChoice.options.Confirmation = 1;
    struct Case {
        const char* name;
        std::string path;
        bool byKeyRun;
        std::vector<std::string> list;
        std::string value;
        bool valueLost;
        std::string format;
    };
    std::vector<std::string> withoutName = listed;
    withoutName.erase(std::find(withoutName.begin(), withoutName.end(), keyColumn));
    withoutName.erase(withoutName.begin());
    const Case cases[] = {
        {"by id", byId, false, listed, custName, false, custName},
        {"by key", byKey, true, listed, custName, false, custName},
        {"by key, CUST_NAME's code changed", renamed, true, withoutName, custName, true, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessagesWindow();
        if (c.byKeyRun) {
            automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
            AnswerYesToAllReplacements();
        }
        struct Seen {
            std::vector<std::string> list, symbols;
            std::string value, format;
        };
        auto seen = std::make_shared<Seen>();
        const LONG model = ModelId();
        const std::string scratch = Path("diagram.txt");
        automation::OnMessageBox("commit the consolidation", [seen, model, value, format, scratch] {
            seen->list = ListedIds("MPDRULE", "RULS", model, "R_AMOUNT");
            seen->value = Id(QueryNumber(value));
            seen->format = Id(QueryNumber(format));
            seen->symbols = SubmodelSymbolObjects(model, scratch);
            return IDNO;
        });
        automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
        EXPECT_EQ(Consolidate(c.path, 0), 0) << Messages();
        EXPECT_EQ(seen->list, c.list);
        EXPECT_EQ(seen->value, c.value);
        EXPECT_EQ(seen->format, c.format);
        EXPECT_EQ(seen->symbols, std::vector<std::string>{"#1"});
        EXPECT_EQ(CountInText(Messages(), "left aside"), c.valueLost ? 1u : 0u) << Messages();
        EXPECT_EQ(CountInText(Messages(), "of the table QELEXAV is left aside: the file adds or changes it"),
                  c.valueLost ? 1u : 0u)
            << Messages();
    }
}

// CUSTOMER in a sub-model of its own, ORDERS and the reference between them in "Ordering".
// Each case runs on the extracted model:
// - "Ordering" alone, relabelled alone: the reference, passed over with CUSTOMER, keeps its
//   membership, as every member the file lists;
// - "Customers" alone, CUSTOMER's column CUST_ID deleted with its index column and its couple,
//   as a modelling program writes it: the couple, passed over with the reference, goes with the
//   column, no row names an object the run deleted, and the user is told once;
// - "Customers" alone, a column deleted with its key column, which the choice holds: no word;
// - CUST_ID deleted as above over the whole model, where the file itself deletes the couple: no
//   word.
TEST_P(PdmDriversTest, APartialRunKeepsPassedOverMembersAndLeavesNoRowNamingWhatItDeletes) {
    const std::string two = FileWithCustomersSubModel();
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(two, 0), 1) << Messages();
    const std::string extracted = Path("extracted.pdm");
    ASSERT_EQ(Extract(extracted), 1) << Messages();

    const auto members = [](const std::string& code) {
        return QueryIds(
            {"SELECT OBJT FROM SUBO WHERE SUBM=(SELECT SUBM FROM SUBM WHERE CODE='" + code + "')"});
    };
    // ORDERS has a column CUST_ID too: CUSTOMER's is the one the cases delete.
    const std::string custId = Id(
        QueryNumber("SELECT c.COLN FROM MPDCOLN c, OBJT o, OBJT t WHERE o.OBJT=c.COLN AND o.CODE='CUST_ID' "
                    "AND t.OBJT=c.TABL AND t.CODE='CUSTOMER' AND o.MODL=" +
                    Id(ModelId())));
    const std::string custName = Id(QueryNumber("SELECT COLN FROM MPDCKEY"));
    const std::string keyColumn = Id(QueryNumber("SELECT CKEY FROM MPDCKEY"));
    const std::string couple = Id(QueryNumber("SELECT CREF FROM MPDCREF WHERE SRCE=" + custId));
    const std::string indexColumn = Id(QueryNumber("SELECT CIDX FROM MPDCIDX WHERE COLN=" + custId));
    const std::set<std::string> ordering = members("ORDERING"), customers = members("CUSTOMERS");
    ASSERT_EQ(ordering.size(), 2u);
    ASSERT_EQ(customers.size(), 1u);
    RollbackTransaction(nullptr);

    const std::vector<CellEdit> deletion = {{"QELCOLN", "@", "4", "OID", custId},
                                            {"QELCIDX", "@", "4", "OID", indexColumn},
                                            {"QELCCOL", "@", "4", "OID", couple},
                                            {"QELCREF", "@", "4", "OID", couple}};
    const std::string told =
        "Warning: deleting the Column \"CUST_ID\" on the Table \"CUSTOMER\" also deletes what depends on it "
        "outside the chosen sub-models";
    struct Case {
        const char* what;
        const char* chosen;  // null: the whole model
        std::vector<CellEdit> edits;
        long columns;  // of CUST_ID and CUST_NAME, those still stored
        std::size_t toldLines;
    } cases[] = {
        {"a sub-model relabelled",
         "ORDERING",
         {{"QELSUBM", "@", "2", "CODE", "ORDERING"}, {"QELSUBM", "LABL", "Relabelled", "CODE", "ORDERING"}},
         2,
         0},
        {"a column deleted with its couple", "CUSTOMERS", deletion, 1, 1},
        {"another column deleted with its key column, both within the choice",
         "CUSTOMERS",
         {{"QELCOLN", "@", "4", "OID", custName}, {"QELCKEY", "@", "4", "OID", keyColumn}},
         1,
         0},
        {"CUST_ID deleted over the whole model", nullptr, deletion, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseRunDialogStandIns("PDM", c.chosen != nullptr ? ChooseOneSubmodel : ChooseEveryModel);
        g_runChoice.mode = kRunModeConsolidate;
        g_runChoice.options.Confirmation = 1;
        g_chosenSubmodel = c.chosen != nullptr ? c.chosen : "";
        const std::string path = Path("case.pdm");
        WriteFile(path, ReadFile(extracted));
        ASSERT_TRUE(EditModelFile(path, c.edits));
        ClearMessagesWindow();
        // Read at the commit's question, answered No: each case starts from the same dictionary.
        struct Seen {
            std::set<std::string> ordering, customers;
            long columns = -1;
            std::vector<std::string> breaks;
        };
        auto seen = std::make_shared<Seen>();
        automation::OnMessageBox("commit the consolidation", [seen, members, custId, custName] {
            seen->ordering = members("ORDERING");
            seen->customers = members("CUSTOMERS");
            seen->columns =
                QueryNumber("SELECT COUNT(*) FROM MPDCOLN WHERE COLN IN (" + custId + "," + custName + ")");
            seen->breaks = DictionaryInvariantBreaks();
            return IDNO;
        });
        automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
        EXPECT_EQ(Consolidate(path, 0), 0) << Messages();
        EXPECT_EQ(seen->ordering, ordering);
        EXPECT_EQ(seen->customers, customers);
        EXPECT_EQ(seen->columns, c.columns);
        EXPECT_EQ(seen->breaks, std::vector<std::string>{});
        EXPECT_EQ(CountInText(Messages(), "outside the chosen sub-models"), c.toldLines) << Messages();
        EXPECT_EQ(CountInText(Messages(), told), c.toldLines) << Messages();
    }
}

// The view names CUSTOMER and ORDERS and is a member of no sub-model. A file deletes ORDERS
// (a member of "Ordering"): a run restricted to "Ordering" passes the view over (and the model's
// diagram, which shows ORDERS), and one over the whole model whose file lacks the view's row
// never reads it. Either way the stored list drops ORDERS, the first run saying so once, and no
// stored row (the diagram's symbols included) names what the run deleted.
TEST_P(PdmDriversTest, ARunThatDeletesATableTakesItFromTheListsOfViewsItPassesOver) {
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(Full(), 0), 1) << Messages();
    const std::string extracted = Path("extracted.pdm");
    ASSERT_EQ(Extract(extracted), 1) << Messages();
    RollbackTransaction(nullptr);
    const std::string told =
        "Warning: deleting the Table \"ORDERS\" also deletes what depends on it outside the chosen "
        "sub-models";
    struct Case {
        const char* what;
        const char* chosen;  // null: the whole model
        bool viewLeftOut;
        std::size_t toldLines;
    };
    for (const Case& c : {Case{"restricted to Ordering", "ORDERING", false, 1},
                          Case{"the whole model, the view left out", nullptr, true, 0}}) {
        SCOPED_TRACE(c.what);
        UseRunDialogStandIns("PDM", c.chosen != nullptr ? ChooseOneSubmodel : ChooseEveryModel);
        g_runChoice.mode = kRunModeConsolidate;
        g_runChoice.options.Confirmation = 1;
        g_chosenSubmodel = c.chosen != nullptr ? c.chosen : "";
        const std::string path = Path("case.pdm");
        WriteFile(path, ReadFile(extracted));
        ASSERT_TRUE(EditModelFile(path, {{"QELTABL", "@", "4", "CODE", "ORDERS"}}));
        if (c.viewLeftOut) {
            ModelFileTables file(path);
            file.Remove("QELVIEW", file.Rows("QELVIEW").front());
            ASSERT_TRUE(file.Save(path));
        }
        ClearMessagesWindow();
        auto seen = std::make_shared<std::pair<std::vector<std::string>, std::vector<std::string>>>();
        automation::OnMessageBox("commit the consolidation", [seen] {
            seen->first = ObjectListsByCode(ModelId());
            seen->second = DictionaryInvariantBreaks();
            return IDNO;
        });
        automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
        EXPECT_EQ(Consolidate(path, 0), 0) << Messages();
        EXPECT_EQ(seen->first,
                  (std::vector<std::string>{"MPDRULE R_AMOUNT:", "MPDVIWS V_OPEN_ORDERS: CUSTOMER"}))
            << ::testing::PrintToString(seen->first);
        EXPECT_EQ(seen->second, std::vector<std::string>{}) << ::testing::PrintToString(seen->second);
        EXPECT_EQ(CountInText(Messages(), "outside the chosen sub-models"), c.toldLines) << Messages();
        EXPECT_EQ(CountInText(Messages(), told), c.toldLines) << Messages();
    }
}

// The view and the rule name the tables CUSTOMER and ORDERS. Whatever a run skips, a list
// names only objects of the model, and the same ones:
// - a new model whose file marks CUSTOMER deleted: the lists drop it;
// - the file consolidated again unchanged, matched by key, with no sub-model chosen: the
//   tables of the sub-model are skipped, and the rule (which no sub-model holds) still names
//   them, found by their key (the file's numbers are not the dictionary's ids);
// - extracted, CUSTOMER then deleted from the dictionary and the user declining to recreate
//   it: the updated rule and view drop it.
TEST_P(PdmDriversTest, ObjectListsNameOnlyObjectsOfTheModelWhateverTheRunSkips) {
    const std::string file = Path("lists.pdm");
    WriteFile(file, ReadFile(Full()));
    Edit(file, "\r\n34\\\r\n21\r\n", "\r\n20\\\r\n21\r\n");
    const std::vector<std::string> whole = {"MPDRULE R_AMOUNT: CUSTOMER ORDERS",
                                            "MPDVIWS V_OPEN_ORDERS: CUSTOMER ORDERS"};
    const std::vector<std::string> withoutCustomer = {"MPDRULE R_AMOUNT: ORDERS",
                                                      "MPDVIWS V_OPEN_ORDERS: ORDERS"};
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(file, 0), 1) << Messages();
    ASSERT_EQ(ObjectListsByCode(ModelId()), whole);
    ASSERT_NE(Id(Object(kPdmTableClass, "CUSTOMER")), "20");
    {
        const std::string skipping = Path("skipping.pdm");
        WriteFile(skipping, ReadFile(file));
        Edit(skipping, "\r\nWarehouse\r\nWHS\r\n", "\r\nSkipping\r\nSKP\r\n");
        ASSERT_TRUE(EditModelFile(skipping, {{"QELTABL", "@", "4", "CODE", "CUSTOMER"}}));
        automation::AnswerMessageBox("Do you want to create it", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(skipping, 0), 1) << Messages();
        EXPECT_EQ(Count("OBJT", "CODE='CUSTOMER' AND MODL=" + Id(ModelId("SKP"))), 0);
        EXPECT_EQ(ObjectListsByCode(ModelId("SKP")), withoutCustomer);
    }

    automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
    AnswerYesToAllReplacements();
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(file, 0), 1) << Messages();
    EXPECT_EQ(ObjectListsByCode(ModelId()), whole);

    const std::string extracted = Path("extracted.pdm");
    ASSERT_EQ(Extract(extracted), 1) << Messages();
    ASSERT_TRUE(EditModelFile(extracted, {{"QELVIEW", "@", "2", "CODE", "V_OPEN_ORDERS"},
                                          {"QELRULE", "@", "2", "CODE", "R_AMOUNT"}}));
    const std::string customer =
        Id(QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='CUSTOMER' AND MODL=" + Id(ModelId())));
    ASSERT_TRUE(RunAndCommit("DELETE FROM MPDTABL WHERE TABL=" + customer));
    ASSERT_TRUE(RunAndCommit("DELETE FROM OBJT WHERE OBJT=" + customer));
    std::vector<std::string> asked;
    automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [&asked](HWND dialog) {
        char text[512] = "";
        GetWindowText(GetDlgItem(dialog, IDC_CONFIRM_TEXT), text, sizeof text);
        asked.push_back(text);
        automation::PressButton(dialog, IDC_CONFIRM_NO);
    });
    UseRunDialogStandIns("PDM", ChooseEveryModel);
    g_runChoice.mode = kRunModeConsolidate;
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(extracted, 0), 1) << Messages();
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].find("\"CUSTOMER\" has been deleted from the dictionary"), std::string::npos)
        << asked[0];
    EXPECT_EQ(ObjectListsByCode(ModelId()), withoutCustomer);
}

// Damaged physical files through the command, each the full file of a model of its own: a
// file whose lines do not end in CR LF, that is cut, or whose values do not end on a whole row
// is refused with its box and changes nothing; a value that does not fit its field, or a row
// that repeats an object, leaves that row aside with a warning line and the rest of the model
// kept as the file has it. No run ends without saying why.
TEST_P(PdmDriversTest, DamagedFilesAreRefusedOrTheirRowsLeftAsideAndAlwaysSaySo) {
    // The project first, so that each case's run asks only for its own model.
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(Full(), 0), 1) << Messages();
    const std::string full = ReadFile(Full());
    auto at = [&](const std::string& mark, std::size_t after = 0) {
        const std::size_t found = full.find(mark, after);
        EXPECT_NE(found, std::string::npos) << mark;
        return found;
    };
    auto replaced = [&](const std::string& from, const std::string& to, std::size_t after = 0) {
        std::string t = full;
        return t.replace(at(from, after), from.size(), to);
    };
    auto everywhere = [&](std::size_t begin, std::size_t end) {
        std::string t = full.substr(begin, end - begin);
        for (std::size_t i = t.find("\r\n"); i != std::string::npos; i = t.find("\r\n", i + 1)) {
            t.replace(i, 2, "\n");
        }
        return full.substr(0, begin) + t + full.substr(end);
    };
    auto upTo = [&](const std::string& mark, std::size_t shift = 0) {
        return full.substr(0, at(mark) + shift);
    };
    const std::string customer = "/BEGIN_DATA QELTABL\r\n1\r\n20\r\n20\r\n1\r\nCustomer\r\n";
    const std::string customerState = "/BEGIN_DATA QELTABL\r\n";
    std::string repeated = full;
    {
        const std::size_t from = at(customer) + customerState.size(), to = at("\r\n1\r\n21\r\n21\r\n") + 2;
        repeated.insert(to, full.substr(from, to - from));
    }
    const std::string afterTables = "/END_TABLE QELTABL\r\n\r\n";
    enum Outcome {
        kRefusedAtOnce,
        kRefusedInRun,
        kCustomerLeftAside,
        kCustomerRepeated,
        kRedoLeftAside,
        kShorter
    };
    struct Case {
        const char* what;
        std::string file;
        Outcome outcome;
    };
    const Case cases[] = {
        {"every line ended by LF alone", everywhere(0, full.size()), kRefusedAtOnce},
        {"the model table's lines ended by LF alone",
         everywhere(at("/BEGIN_TABLE QELMODL"), at("/BEGIN_TABLE QELDOMN")), kRefusedAtOnce},
        {"a lone CR in the model table", replaced("\r\nLogistics\r\n", "\r\nLogistics\r"), kRefusedAtOnce},
        {"the header only", upTo("/BEGIN_TABLE QELMODL"), kRefusedAtOnce},
        {"cut in the model's row", upTo("\r\nLogistics\r\n"), kRefusedAtOnce},
        {"the model table's end lost", replaced("/END_TABLE QELMODL\r\n", ""), kRefusedAtOnce},
        {"cut inside a table's first line", upTo("/BEGIN_TABLE QELINDX", 5), kRefusedAtOnce},
        {"a table's line lost", replaced(customer, "/BEGIN_DATA QELTABL\r\n1\r\n20\r\n20\r\nCustomer\r\n"),
         kRefusedAtOnce},
        {"a value line added to a column", replaced("\r\nCUST_NAME\r\n", "\r\nCUST_NAME\r\nadded\r\n"),
         kRefusedAtOnce},
        {"a column line of the columns lost", replaced("DTTP    A30\r\n", "", at("/BEGIN_TABLE QELCOLN")),
         kRefusedAtOnce},
        // The last table is read by the run alone, after the objects.
        {"a last line without its CR LF", full.substr(0, full.rfind("\r\n\r\n")), kRefusedAtOnce},
        {"a word in a number", replaced("\r\n5000\r\n", "\r\nISBN\r\n"), kCustomerLeftAside},
        {"a state of 65536",
         replaced(customer, customerState + "65536" + customer.substr(customerState.size() + 1)),
         kCustomerLeftAside},
        {"a state of 70000",
         replaced(customer, customerState + "70000" + customer.substr(customerState.size() + 1)),
         kCustomerLeftAside},
        {"a state of -32769",
         replaced(customer, customerState + "-32769" + customer.substr(customerState.size() + 1)),
         kCustomerLeftAside},
        {"a table's row twice", repeated, kCustomerRepeated},
        {"a redo row's sub-model beyond 32 bits",
         replaced("\r\n96\r\nADDCOL\r\n1\r\n70\r\n", "\r\n96\r\nADDCOL\r\n1\r\n4294967297\r\n"),
         kRedoLeftAside},
        {"cut between two tables", upTo(afterTables, afterTables.size()), kShorter},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = "D" + std::to_string(++n);
        // The model of its own, where the file still names one.
        std::string text = c.file;
        if (const std::size_t name = text.find("Warehouse", text.find("/BEGIN_TABLE QELMODL"));
            name != std::string::npos) {
            text.replace(text.find("WHS", name), 3, code);
            text.replace(name, 9, "Damaged " + code);
        }
        const std::string path = Path("damaged.pdm");
        WriteFile(path, text);
        ClearMessagesWindow();
        const bool refused = c.outcome == kRefusedAtOnce || c.outcome == kRefusedInRun;
        const bool ran = c.outcome != kRefusedAtOnce;
        if (ran) {
            automation::AnswerMessageBox("Do you want to create it", IDYES);
        }
        if (refused) {
            automation::AnswerMessageBox("Unknown file format", IDOK);
        }
        if (ran) {
            automation::AnswerMessageBox(refused ? "The consolidation has not been completed."
                                                 : "The consolidation has been completed.",
                                         IDOK);
        }
        const std::string before = DumpDictionary();
        const CommandRun run = ConsolidateAsTheMenuDoes(path);
        const int result = run.result, boxes = run.formatBoxes;
        const std::string messages = Messages();
        const LONG model = ModelId(code.c_str());
        // The ids of the model's objects that meet `what`.
        auto objects = [&](const std::string& what) {
            return "(SELECT OBJT FROM OBJT WHERE MODL=" + std::to_string(model) + " AND " + what + ")";
        };
        if (refused) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(boxes, 1) << messages;
            EXPECT_EQ(model, 0);
            EXPECT_EQ(DumpDictionary(), before);
            continue;
        }
        EXPECT_EQ(result, 1) << messages;
        EXPECT_EQ(boxes, 0);
        ASSERT_GT(model, 0);
        const std::string leftAside = "Warning: the row 20 of the table QELTABL is left aside: ";
        const bool customerAside = c.outcome == kCustomerLeftAside;
        if (customerAside || c.outcome == kCustomerRepeated) {
            EXPECT_NE(messages.find(leftAside + (customerAside ? "a value does not fit its column"
                                                               : "the file holds its number twice")),
                      std::string::npos)
                << messages;
        }
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE OBJT IN " + objects("CODE='CUSTOMER'")),
                  customerAside ? 0 : 1);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDTABL WHERE TABL IN " + objects("1=1")),
                  customerAside ? 1 : 2);
        if (c.outcome == kShorter) {
            EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDCOLN WHERE COLN IN " + objects("1=1")), 0);
            EXPECT_NE(
                messages.find("Warning: the file has no table QELSUBM, which every model file of its kind "
                              "holds: the file may be cut"),
                std::string::npos)
                << messages;
            continue;
        }
        // What follows a row left aside stands in its own place.
        EXPECT_EQ(QueryNumber("SELECT NBRC FROM MPDTABL WHERE TABL=" + objects("CODE='ORDERS'")), 120000);
        EXPECT_EQ(QueryNumber("SELECT MLEN FROM MPDCOLN WHERE COLN=" + objects("CODE='AMOUNT'")), 12);
        EXPECT_EQ(QueryNumber("SELECT PREC FROM MPDCOLN WHERE COLN=" + objects("CODE='AMOUNT'")), 2);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM REDO WHERE MODL=" + std::to_string(model)),
                  c.outcome == kRedoLeftAside ? 1 : 2);
        if (c.outcome == kRedoLeftAside) {
            EXPECT_NE(
                messages.find("Warning: the row 96 of the table QELREDO is left aside: a value does not fit "
                              "its column"),
                std::string::npos)
                << messages;
        }
        EXPECT_EQ(messages.find("Warning: the file has no table"), std::string::npos) << messages;
    }
}

// Rows that repeat what an earlier row of their table holds, or that name the wrong thing,
// each in the full file of a model of its own: the row is left aside with its warning line,
// the run completes without an SQL error, and nothing lands on another object.
TEST_P(PdmDriversTest, RepeatedRowsAndWrongReferencesAreLeftAsideAndAlwaysSaid) {
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(Full(), 0), 1) << Messages();
    const std::string full = ReadFile(Full());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = full;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    auto added = [&](const std::string& table, const std::string& row) {
        return replaced("/END_TABLE " + table + "\r\n", row + "/END_TABLE " + table + "\r\n");
    };
    // Rows added to two tables.
    auto added2 = [&](const std::string& first, const std::string& row, const std::string& second,
                      const std::string& other) {
        std::string t = added(first, row);
        const std::size_t at = t.find("/END_TABLE " + second + "\r\n");
        EXPECT_NE(at, std::string::npos) << second;
        return at == std::string::npos ? t : t.insert(at, other);
    };
    const std::string aside = "is left aside: ";
    const std::string twice = aside + "the file holds its number twice";
    const std::string unknown = aside + "an object it depends on is not in the run";
    // Counts in the case's model M: each query with the count it must give.
    using Checks = std::vector<std::pair<std::string, long>>;
    const std::string owner = "(SELECT EXAT FROM EXAT WHERE MODL=M AND NAME='Owner')";
    const std::string customer = "(SELECT OBJT FROM OBJT WHERE MODL=M AND CODE='CUSTOMER')";
    const std::string members =
        "SELECT COUNT(*) FROM SUBO WHERE SUBM IN (SELECT SUBM FROM SUBM WHERE MODL=M)";
    const std::string couples =
        "SELECT COUNT(*) FROM MPDCREF WHERE CREF IN (SELECT OBJT FROM OBJT WHERE MODL=M)";
    struct Case {
        const char* what;
        std::string file;
        std::string warning;
        Checks checks;
        // A column left aside also takes its line out of the rule's list, and its 4GL rows lose it.
        std::size_t warnings = 1;
    };
    const Case cases[] = {
        {"an attribute of the model defined under the number of one of the tables",
         added("QELEXAT", "1\r\n81\r\n1\r\nRelease\r\nText\r\nRelease of the model\r\nnone\r\n33\r\n0\r\n"),
         "the row 81 of the table QELEXAT " + twice,
         {{"SELECT COUNT(*) FROM EXAT WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM EXAV WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM EXAV WHERE VALE='sales' AND EXAT=" + owner + " AND OBJT=" + customer, 1}}},
        {"a value twice",
         added("QELEXAV", "1\r\n82\r\n1\r\n81\r\nother\r\n21\r\n"),
         "the row 82 of the table QELEXAV " + twice,
         {{"SELECT COUNT(*) FROM EXAV WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM EXAV WHERE VALE='sales' AND OBJT=" + customer, 1}}},
        {"a second value of the attribute for the same table",
         added("QELEXAV", "1\r\n83\r\n1\r\n81\r\nother\r\n20\r\n"),
         "the row 83 of the table QELEXAV " + aside +
             "an earlier row gives the same attribute a value for the same object",
         {{"SELECT COUNT(*) FROM EXAV WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM EXAV WHERE VALE='sales' AND OBJT=" + customer, 1}}},
        {"a rule whose list names the rule itself",
         replaced("\r\n34\\\r\n21\r\n", "\r\n34\\\r\n21\\\r\n62\r\n"),
         "the row 62 of the table QELRULE is kept without the line 62 of its column LOBJ: it names no object "
         "of the "
         "run read before it",
         {{"SELECT COUNT(*) FROM MPDRULE WHERE RULS IN (SELECT OBJT FROM OBJT WHERE MODL=M)", 1}}},
        {"a value whose table names no object",
         added("QELEXAV", "1\r\n83\r\n1\r\n81\r\nother\r\n777\r\n"),
         "the row 83 of the table QELEXAV " + unknown,
         {{"SELECT COUNT(*) FROM EXAV WHERE MODL=M", 1}}},
        {"a value of an attribute the file does not hold",
         added("QELEXAV", "1\r\n83\r\n1\r\n88\r\nother\r\n20\r\n"),
         "the row 83 of the table QELEXAV " + unknown,
         {{"SELECT COUNT(*) FROM EXAV WHERE MODL=M", 1}}},
        {"an object value that names no object",
         added2("QELEXAT", "1\r\n85\r\n1\r\nSource\r\n(Object)\r\nSource table\r\n\r\n34\r\n1\r\n", "QELEXAV",
                "1\r\n86\r\n1\r\n85\r\n777\r\n20\r\n"),
         "the row 86 of the table QELEXAV " + aside +
             "its column VALE names 777, which is no object of the run",
         {{"SELECT COUNT(*) FROM EXAV WHERE MODL=M", 1}, {"SELECT COUNT(*) FROM EXAT WHERE MODL=M", 2}}},
        {"a view whose list names no object",
         replaced("\r\n20\\\r\n21\r\nselect", "\r\n20\\\r\n21\\\r\n777\r\nselect"),
         "the row 61 of the table QELVIEW is kept without the line 777 of its column LOBJ: it names no "
         "object "
         "of the run read before it",
         {{"SELECT COUNT(*) FROM MPDVIWS WHERE VIWS IN (SELECT OBJT FROM OBJT WHERE MODL=M)", 1}}},
        // Lines that are no object number, one of them a number that would wrap to 111 in 32 bits.
        {"a view whose list holds a line that is no number",
         replaced("\r\n20\\\r\n21\r\nselect", "\r\n20\\\r\n111x\\\r\n21\r\nselect"),
         "the row 61 of the table QELVIEW is kept without the line 111x of its column LOBJ: it is not the "
         "number of an object",
         {{"SELECT COUNT(*) FROM MPDVIWS WHERE VIWS IN (SELECT OBJT FROM OBJT WHERE MODL=M)", 1}}},
        {"a rule whose list holds a number beyond 32 bits",
         replaced("\r\n34\\\r\n21\r\n", "\r\n34\\\r\n4294967407\\\r\n21\r\n"),
         "the row 62 of the table QELRULE is kept without the line 4294967407 of its column LOBJ: it is not "
         "the number of an object",
         {{"SELECT COUNT(*) FROM MPDRULE WHERE RULS IN (SELECT OBJT FROM OBJT WHERE MODL=M)", 1}}},
        // A number that does not fit names its row as the file writes it, not as it wrapped.
        {"a storage whose number is beyond 32 bits",
         replaced("/BEGIN_DATA QELSTOR\r\n1\r\n64\r\n", "/BEGIN_DATA QELSTOR\r\n1\r\n2147483648\r\n"),
         "the row 2147483648 of the table QELSTOR is left aside: a value does not fit its column",
         {{"SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CODE='ST_FAST'", 0}}},
        {"a storage whose number has 20 digits",
         replaced("/BEGIN_DATA QELSTOR\r\n1\r\n64\r\n",
                  "/BEGIN_DATA QELSTOR\r\n1\r\n99999999999999999999\r\n"),
         "the row 99999999999999999999 of the table QELSTOR is left aside: a value does not fit its column",
         {{"SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CODE='ST_FAST'", 0}}},
        {"a value whose id is beyond 32 bits",
         replaced("/BEGIN_DATA QELEXAV\r\n1\r\n82\r\n", "/BEGIN_DATA QELEXAV\r\n1\r\n4294967378\r\n"),
         "the row 4294967378 of the table QELEXAV is left aside: a value does not fit its column",
         {{"SELECT COUNT(*) FROM EXAV WHERE MODL=M", 0}}},
        {"a display format whose object names nothing",
         replaced("\r\n2\r\n0\r\n34\r\n/END_TABLE GXFRMT", "\r\n2\r\n0\r\n777\r\n/END_TABLE GXFRMT"),
         "the row 92 of the table GXFRMT is kept without its column GENE: it names 777, which is no object "
         "of "
         "the run",
         {{"SELECT COUNT(*) FROM GXNFRMT WHERE MODL=M AND GENE=0", 1}}},
        {"a view whose list names a column",
         replaced("20\\\r\n21\r\nselect", "20\\\r\n30\\\r\n21\r\nselect"),
         "the row 61 of the table QELVIEW is kept without the line 30 of its column LOBJ: the column names "
         "no "
         "object of that kind",
         {{"SELECT COUNT(*) FROM MPDVIWS WHERE VIWS IN (SELECT OBJT FROM OBJT WHERE MODL=M)", 1}}},
        {"a display format twice",
         added("GXFRMT", "1\r\n92\r\nCash\r\n0.00\r\n2\r\n0\r\n0\r\n"),
         "the row 92 of the table GXFRMT " + twice,
         {{"SELECT COUNT(*) FROM GXNFRMT WHERE MODL=M AND NAME='Money'", 1},
          {"SELECT COUNT(*) FROM GXNFRMT WHERE MODL=M", 1}}},
        {"a sub-model's row twice",
         added("QELSUBM",
               "1\r\n70\r\n70\r\n1\r\nOther\r\nOTHER\r\n\r\n\r\n\r\n0\r\nLogistics\r\nLOG\r\n\r\n1\r\n0\r\n0"
               "\r\n0\r\n0\r\n2\r\n"),
         "the row 70 of the table QELSUBM " + twice,
         {{"SELECT COUNT(*) FROM SUBM WHERE MODL=M", 1},
          {"SELECT COUNT(*) FROM SUBM WHERE MODL=M AND NAME='Ordering'", 1},
          {members, 3}}},
        {"a member twice in its sub-model",
         added("QELSUBO", "1\r\n20\r\n20\r\n1\r\n70\r\n4\r\n"),
         "the row 20 of the table QELSUBO " + aside + "the file holds it twice in one sub-model",
         {{members, 3}}},
        {"the model as a member",
         added("QELSUBO", "1\r\n1\r\n1\r\n1\r\n70\r\n4\r\n"),
         "the row 1 of the table QELSUBO " + unknown,
         {{members, 3}}},
        {"the sub-model as its own member",
         added("QELSUBO", "1\r\n70\r\n70\r\n1\r\n70\r\n4\r\n"),
         "the row 70 of the table QELSUBO " + unknown,
         {{members, 3}}},
        {"a member of an unknown sub-model",
         added("QELSUBO", "1\r\n34\r\n34\r\n1\r\n77\r\n4\r\n"),
         "the row 34 of the table QELSUBO " + unknown,
         {{members, 3}}},
        {"an index column of another table",
         replaced("1\r\n53\r\n53\r\n51\r\n33\r\n", "1\r\n53\r\n53\r\n51\r\n30\r\n"),
         "the row 53 of the table QELCIDX " + unknown,
         {{"SELECT COUNT(*) FROM MPDCIDX WHERE CIDX IN (SELECT OBJT FROM OBJT WHERE MODL=M)", 1}}},
        {"a key column of another table",
         replaced("1\r\n56\r\n56\r\n55\r\n31\r\n", "1\r\n56\r\n56\r\n55\r\n34\r\n"),
         "the row 56 of the table QELCKEY " + unknown,
         {{"SELECT COUNT(*) FROM MPDCKEY WHERE CKEY IN (SELECT OBJT FROM OBJT WHERE MODL=M)", 0}}},
        {"a reference couple whose parent column is of the child table",
         replaced("1\r\n45\r\n45\r\n30\r\n33\r\n", "1\r\n45\r\n45\r\n32\r\n33\r\n"),
         "the row 46 of the table QELCREF " + unknown,
         {{couples, 0}}},
        {"a reference couple whose child column is of the parent table",
         replaced("1\r\n45\r\n45\r\n30\r\n33\r\n", "1\r\n45\r\n45\r\n30\r\n31\r\n"),
         "the row 46 of the table QELCREF " + unknown,
         {{couples, 0}}},
        {"a second couple of a reference from one parent column",
         added2("QELCCOL", "1\r\n47\r\n47\r\n30\r\n34\r\n", "QELCREF", "1\r\n48\r\n48\r\n40\r\n47\r\n2\r\n"),
         "the row 48 of the table QELCREF " + aside + "another row of its table stands for the same object",
         {{couples, 1}}},
        {"a column whose table is a domain",
         replaced("1\r\n34\r\n34\r\nAmount\r\nAMOUNT\r\n\r\n\r\n\r\n21\r\n",
                  "1\r\n34\r\n34\r\nAmount\r\nAMOUNT\r\n\r\n\r\n\r\n10\r\n"),
         "the row 34 of the table QELCOLN " + unknown,
         {{"SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CODE='AMOUNT'", 0}},
         4},
        {"a column that is its own table",
         replaced("1\r\n34\r\n34\r\nAmount\r\nAMOUNT\r\n\r\n\r\n\r\n21\r\n",
                  "1\r\n34\r\n34\r\nAmount\r\nAMOUNT\r\n\r\n\r\n\r\n34\r\n"),
         "the row 34 of the table QELCOLN " + unknown,
         {{"SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CODE='AMOUNT'", 0}},
         4},
        {"two tablespaces of one code",
         added("QELTSPC", "1\r\n65\r\n65\r\nOther space\r\nTS_DATA\r\n\r\n\r\n\r\nsize 1M\r\n2\r\n"),
         "the row 65 of the table QELTSPC " + aside + "its code is the code of another row of its table",
         {{"SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CODE='TS_DATA'", 1},
          {"SELECT COUNT(*) FROM OBJT WHERE MODL=M AND CODE='TS_DATA' AND NAME='Data space'", 1}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = "R" + std::to_string(++n);
        std::string text = c.file;
        const std::size_t name = text.find("\r\nWarehouse\r\nWHS\r\n");
        ASSERT_NE(name, std::string::npos);
        text.replace(name, 18, "\r\nOdd " + code + "\r\n" + code + "\r\n");
        const std::string path = Path("odd.pdm");
        WriteFile(path, text);
        ClearMessagesWindow();
        automation::AnswerMessageBox("Do you want to create it", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        const CommandRun run = ConsolidateAsTheMenuDoes(path);
        const std::string messages = Messages();
        EXPECT_EQ(run.result, 1) << messages;
        const std::string m = std::to_string(ModelId(code.c_str()));
        ASSERT_NE(m, "0");
        EXPECT_NE(messages.find("Warning: " + c.warning), std::string::npos) << messages;
        for (const auto& [query, count] : c.checks) {
            std::string sql = query;
            for (std::size_t at = sql.find("=M"); at != std::string::npos; at = sql.find("=M", at + 1)) {
                if (at + 2 == sql.size() || sql[at + 2] == ' ' || sql[at + 2] == ')') {
                    sql.replace(at + 1, 1, m);
                }
            }
            EXPECT_EQ(QueryNumber(sql), count) << sql;
        }
        // Its warning lines, and no SQL error.
        EXPECT_EQ(CountInText(messages, "Warning: "), c.warnings) << messages;
        EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmDriversTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
