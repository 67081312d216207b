// Data-flow model files through the run drivers on every backend, with the classes and
// the "OFM" engines registered as whoever keeps data-flow models does: a generated model
// consolidated and extracted back equal, re-consolidated unchanged, simulated, replaced
// and compared; pairs matched by their ends; failures that leave the dictionary and the
// files as they were. The program itself routes no "OFM" file.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dataflow/dataflow_run_engines.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/users_login.h"
#include "foundation/messages/messages_window.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/model_file_rewrite.h"
#include "repository/run_drivers.h"
#include "repository/selection_set.h"
#include "repository/submodels.h"
#include "resources/messages_window_ids.h"
#include "tests/dataflow/dataflow_db_fixture.h"
#include "tests/dataflow/dataflow_file_builder.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/folder_listing.h"

namespace tq::test {

namespace {

// As the dialog leaves it by default: the whole model chosen.
int ChooseDfdRun(HWND window, RunContext* run, ModelFileHeader* header) {
    ChooseRun(window, run, header);
    for (LONG i = 0; header->submodels != nullptr && i < GetArrayCount(header->submodels); ++i) {
        SetSubmodelSelected(nullptr, static_cast<SubmodelRecord*>(GetPointerAt(header->submodels, i)), 1);
    }
    return IDOK;
}

}  // namespace

// What differs between a generated file and one extracted from it: the state marks, the
// dates, author and project id the dictionary gives, the extraction date and the numbers
// the extraction gives in its own order.
const std::set<std::string> kStamps = {"@", "USER", "CDAT", "MDAT", "EDAT", "POID", "NUMR"};

class DfdRunTest : public DfdDbTest {
protected:
    void SetUp() override {
        DfdDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        dir_ = MakeScratchDir();
        ASSERT_EQ(RegisterDataFlowRunEngines(), 1);
        UseRunDialogStandIns("OFM", ChooseDfdRun);
        ClearMessagesWindow();
        model_ = dir_ + "/flows.ofm";
        ASSERT_TRUE(GenerateDfdModelFile(model_, 5, &made_));
    }
    void TearDown() override {
        for (const std::string& answer : automation::PendingAnswers()) {
            ADD_FAILURE() << "unused answer: " << answer;
        }
        automation::ClearAnswers();
        test_hooks::FailModelFileRewriteAt(test_hooks::RewriteStep::kNone);
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetRunDriverState();
        ResetConsolidateObjectState();
        ResetSelectionState();
        ResetIdMapState();
        DfdDbTest::TearDown();
    }
    int Consolidate(const std::string& path, int mode) {
        g_runChoice.mode = mode;
        ConsolidationRequest request{0, nullptr, ""};
        CopyStringN(request.filePath, path.c_str(), kPathChars - 1);
        return ConsolidateModelFile(nullptr, &request);
    }
    int Compare(const std::string& path) {
        g_runChoice.mode = kRunModeCompare;
        ConsolidationRequest request{0, nullptr, ""};
        CopyStringN(request.filePath, path.c_str(), kPathChars - 1);
        return CompareModelFile(nullptr, &request);
    }
    // The first consolidation of the generated file, which becomes the dictionary's.
    void ConsolidateFirst() {
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << DfdMessages();
    }
    int Extract(const std::string& path) {
        g_runChoice.modelId = ModelId();
        CopyStringN(g_runChoice.filePath, path.c_str(), kPathChars - 1);
        ExtractionRequest request{1, nullptr, "", "", ""};
        return ExtractModel(nullptr, &request);
    }
    static LONG ModelId() { return QueryNumber("SELECT MODL FROM MODL WHERE CODE='FLW'"); }
    static long Objects() { return QueryNumber("SELECT COUNT(*) FROM OBJT"); }
    static long ClassRows() {
        long rows = 0;
        for (const char* table : kDataFlowTables) {
            rows += Count(table);
        }
        return rows;
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Every row of the dictionary's tables and of the data-flow tables but those set aside
    // ("TABLE.COLUMN", "TABLE.*"), text ids as they stand, sorted.
    static std::vector<std::string> DumpRows(const std::set<std::string>& aside) {
        std::vector<std::string> rows = DumpEveryTable(aside);
        if (!LoadSchemaTextFrom(ReadFile(TQ_DATAFLOW_TABLES), kSchemaTables)) {
            return {"<no data-flow schema>"};
        }
        std::vector<std::string> names;
        std::vector<DumpedTable> tables;
        for (const SchemaTable& t : SchemaTables()) {
            std::string name = t.name;
            std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            names.push_back(name);
            tables.push_back({nullptr, {}, {}});
            for (const SchemaColumn& c : t.columns) {
                tables.back().columns.push_back(SqlColumnName(c.name));
            }
        }
        FreeSchemaText();
        for (std::size_t i = 0; i < tables.size(); ++i) {
            tables[i].table = names[i].c_str();
            const std::vector<std::string> some = DumpTable(tables[i]);
            rows.insert(rows.end(), some.begin(), some.end());
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::string dir_;
    std::string model_;
    DfdFileObjects made_;
};

TEST_P(DfdRunTest, WithoutItsEnginesAnOfmFileRunsNothing) {
    ResetRunDriverState();
    RunDriverStepsOf().consolidationDialog = ChooseDfdRun;
    // The file as the format has it, DFDMODL second: its header is read and the run's
    // dialog shown, but no engine takes the type, so the run fails without a closing line.
    automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeConsolidate), 0);
    EXPECT_EQ(DfdMessages().find("End of the consolidation"), std::string::npos) << DfdMessages();
    EXPECT_EQ(Objects(), 0);
    // A data-flow type with the conceptual header table has no model header where its
    // format keeps one: the command ends there, saying that it cannot read the file.
    const std::string other = Path("other.ofm");
    {
        CdmFileBuilder b(other);
        b.Head("T-Quorvane/ofm");
        WriteModelTable(b, 1, "Flows", "FLW", "Sales", "SAL");
        ASSERT_TRUE(b.Close());
    }
    automation::AnswerMessageBox("Unknown file format", IDOK);
    EXPECT_EQ(Consolidate(other, kRunModeConsolidate), 0);
    // Registering twice keeps one entry; the built-in types cannot be taken over.
    EXPECT_EQ(RegisterDataFlowRunEngines(), 1);
    EXPECT_EQ(RegisterDataFlowRunEngines(), 1);
    EXPECT_EQ(RegisterModelTypeEngines("CDM", "OFM", nullptr, nullptr), 0);
    EXPECT_EQ(RegisterModelTypeEngines("XYZ", "mpd", nullptr, nullptr), 0);
}

TEST_P(DfdRunTest, AGeneratedModelComesBackEqualAndAgainUnchanged) {
    ConsolidateFirst();
    const long objects = Objects();
    EXPECT_EQ(Count("DFDFLOW"), static_cast<long>(made_.flows.size()));
    EXPECT_EQ(Count("DFDDFDI"), static_cast<long>(made_.flowInfos.size()));
    const std::string out = Path("out.ofm");
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    ASSERT_EQ(Extract(out), 1) << DfdMessages();
    EXPECT_EQ(CanonicalDfdFile(out, kStamps), CanonicalDfdFile(model_, kStamps));
    const std::string text = ReadFile(out);
    EXPECT_NE(text.find("T-Quorvane/OFM"), std::string::npos);
    EXPECT_NE(text.find("1.0.0"), std::string::npos);

    // The extracted file consolidated unchanged changes nothing; extracted again it is the
    // same file but for its extraction date.
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(out, kRunModeConsolidate), 1) << DfdMessages();
    EXPECT_EQ(Objects(), objects);
    const std::string again = Path("again.ofm");
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    ASSERT_EQ(Extract(again), 1) << DfdMessages();
    EXPECT_EQ(CanonicalDfdFile(again, {"EDAT"}), CanonicalDfdFile(out, {"EDAT"}));
}

TEST_P(DfdRunTest, SimulateReplaceAndCreate) {
    // Created in create mode from an empty dictionary.
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(model_, kRunModeCreate), 1) << DfdMessages();
    const long objects = Objects();
    const long rows = ClassRows();
    ASSERT_GT(rows, 0);
    automation::AnswerMessageBox("The simulation has been completed.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeSimulate), 1) << DfdMessages();
    EXPECT_EQ(Objects(), objects);
    // Replaced: every object made anew, nothing of the old model left.
    const long firstFlow = QueryNumber("SELECT MIN(FLOW) FROM DFDFLOW");
    automation::AnswerMessageBox("replace", IDOK);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeReplace), 1) << DfdMessages();
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(ClassRows(), rows);
    EXPECT_GT(QueryNumber("SELECT MIN(FLOW) FROM DFDFLOW"), firstFlow);
}

TEST_P(DfdRunTest, AConsolidationRewritesTheFileAndKeepsABackup) {
    const std::string before = ReadFile(model_);
    g_runChoice.options.AutoExtract = 1;
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << DfdMessages();
    EXPECT_EQ(ReadFile(Path("flows.cns")), before);
    EXPECT_EQ(CanonicalDfdFile(model_, kStamps), CanonicalDfdFile(Path("flows.cns"), kStamps));
    EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"flows.cns", "flows.ofm"}));
}

TEST_P(DfdRunTest, AComparisonReportsAChangeInEveryClassAndWritesNothing) {
    ConsolidateFirst();
    const std::string changed = Path("changed.ofm");
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    ASSERT_EQ(Extract(changed), 1);
    // Pairs change by naming other objects: the changed pair is a new one.
    const std::vector<CellEdit> edits = {
        {"DFDMODL", "VERS", "9.9"},
        {"DFDPRCS", "LABL", "Relabelled"},
        {"DFDENTT", "NAME", "Renamed"},
        {"DFDSTOR", "LABL", "Moved away"},
        {"DFDSPMG", "NAME", ""},
        {"DFDDOMN", "DTTP", "VA99"},
        {"DFDINFO", "UNIT", "lbs"},
        {"DFDFLOW", "TYPE", "7"},
        {"DFDOFFP", "REVR", "1"},
        {"DFDDFDI", "INFO", N(made_.infos.back())},
        {"DFDDSDI", "INFO", N(made_.infos.back())},
    };
    ASSERT_TRUE(EditModelFile(changed, edits));
    const long objects = Objects();
    const long stamp = QueryNumber("SELECT MAX(MDAT) FROM OBJT");
    automation::AnswerMessageBox("The comparison has been completed.", IDOK);
    ASSERT_EQ(Compare(changed), 1) << DfdMessages();
    const std::string report = DfdMessages();
    for (const char* change :
         {"9.9", "Relabelled", "Renamed", "Moved away", "VA99", "lbs", "Other flow", "Reversed"}) {
        EXPECT_NE(report.find(change), std::string::npos) << change << "\n" << report;
    }
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(QueryNumber("SELECT MAX(MDAT) FROM OBJT"), stamp);
}

// A comparison reads what it shows of the dictionary a class at a time: the pairs it matches
// by their ends, and the ends of the flows it reports whatever their class, come from reads of
// the whole model, so that its statements do not grow with the model.
TEST_P(DfdRunTest, AComparisonSendsAsManyStatementsWhateverTheModelsSize) {
    struct Size {
        int processes;
        const char* name;
        const char* code;
    };
    std::vector<long> executions;
    for (const Size& size : {Size{5, "Flows", "FLW"}, Size{20, "Larger", "LRG"}}) {
        DfdFileObjects made;
        const std::string source = Path(std::string(size.code) + ".ofm");
        const std::string changed = Path(std::string(size.code) + "-changed.ofm");
        ASSERT_TRUE(GenerateDfdModelFile(source, size.processes, &made, 1000, size.name, size.code));
        automation::AnswerMessageBox(executions.empty() ? "create the project" : "does not exist", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(source, kRunModeConsolidate), 1) << DfdMessages();
        g_runChoice.modelId =
            QueryNumber(std::string("SELECT MODL FROM MODL WHERE CODE='") + size.code + "'");
        CopyStringN(g_runChoice.filePath, changed.c_str(), kPathChars - 1);
        ExtractionRequest request{1, nullptr, "", "", ""};
        automation::AnswerMessageBox("The extraction has been completed.", IDOK);
        ASSERT_EQ(ExtractModel(nullptr, &request), 1) << DfdMessages();
        // Every flow relabelled, so that each is reported beside its dictionary row.
        std::vector<CellEdit> edits;
        for (std::size_t i = 0; i < made.flows.size(); ++i) {
            const long n = static_cast<long>(i);
            edits.push_back({"DFDFLOW", "LABL", "Relabelled " + N(n), "CODE", "FLO" + N(n)});
        }
        ASSERT_TRUE(EditModelFile(changed, edits));
        ClearMessagesWindow();
        automation::AnswerMessageBox("The comparison has been completed.", IDOK);
        const long executed = odbc::ExecutionCount();
        ASSERT_EQ(Compare(changed), 1) << DfdMessages();
        executions.push_back(odbc::ExecutionCount() - executed);
        const std::string report = DfdMessages();
        for (std::size_t i = 0; i < made.flows.size(); ++i) {
            EXPECT_NE(report.find("Relabelled " + N(static_cast<long>(i))), std::string::npos) << report;
        }
    }
    EXPECT_EQ(executions[0], executions[1]);
}

TEST_P(DfdRunTest, PairsAreFoundByTheirEnds) {
    ConsolidateFirst();
    const long pairs = Count("DFDDFDI");
    const long storePairs = Count("DFDDSDI");
    const long objects = Objects();
    const std::string out = Path("out.ofm");
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    ASSERT_EQ(Extract(out), 1);
    // Marked new, as a modelling program marks what it adds, the pairs find their rows.
    ASSERT_TRUE(EditModelFile(
        out,
        {{"DFDDFDI", "@", "1"}, {"DFDDFDI", "DFDI", "0"}, {"DFDDSDI", "@", "1"}, {"DFDDSDI", "DSDI", "0"}}));
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(out, kRunModeConsolidate), 1) << DfdMessages();
    EXPECT_EQ(Count("DFDDFDI"), pairs);
    EXPECT_EQ(Count("DFDDSDI"), storePairs);
    EXPECT_EQ(Objects(), objects);
    ClearMessagesWindow();
    automation::AnswerMessageBox("The comparison has been completed.", IDOK);
    ASSERT_EQ(Compare(out), 1) << DfdMessages();
    EXPECT_EQ(DfdMessages().find("Changes on"), std::string::npos) << DfdMessages();
    // A new pair that names another flow is another pair.
    const LONG lastFlow = QueryNumber("SELECT MAX(FLOW) FROM DFDFLOW");
    ASSERT_TRUE(EditModelFile(out, {{"DFDDFDI", "FLOW", N(lastFlow)}, {"DFDDFDI", "OID", "99999"}}));
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(out, kRunModeConsolidate), 1) << DfdMessages();
    EXPECT_EQ(Count("DFDDFDI"), pairs + 1);
}

TEST_P(DfdRunTest, AReaderMaySimulateButNotConsolidate) {
    ConsolidateFirst();
    UserRecord u{};
    std::snprintf(u.NAME, sizeof u.NAME, "%s", "reader");
    std::snprintf(u.PSWD, sizeof u.PSWD, "%s", "w");
    EncodeUserPassword(u.PSWD);
    u.LEVL = 0;
    ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &u));
    ASSERT_TRUE(CommitTransaction(nullptr));
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "reader", "w", FALSE, FALSE), 0);
    automation::AnswerMessageBox("You are not allowed to do this operation.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeConsolidate), 0);
    automation::AnswerMessageBox("The simulation has been completed.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeSimulate), 1) << DfdMessages();
}

// A run matched by key writes only the objects that differ from the dictionary's: one the file
// holds as the dictionary does keeps its rows, texts and stamps, so that the statements the
// run sends do not grow with such objects; one that differs in a single value is written and
// stamped, and nothing else.
TEST_P(DfdRunTest, ARunMatchedByKeyWritesOnlyTheObjectsThatDiffer) {
    // What the run may change whatever the objects: the model and sub-model rows with their
    // texts and stamps, and the id counters.
    const std::set<std::string> runRows = {"MODL.*", "SUBM.*", "SEQN.*", "BLBJ.*", "TXTS.*"};
    struct Size {
        int processes;
        const char* name;
        const char* code;
    };
    std::vector<long> executions;
    for (const Size& size : {Size{5, "Flows", "FLW"}, Size{20, "Larger", "LRG"}}) {
        const std::string source = Path(std::string(size.code) + ".ofm");
        const std::string another = Path(std::string(size.code) + "-another.ofm");
        ASSERT_TRUE(GenerateDfdModelFile(source, size.processes, nullptr, 1000, size.name, size.code));
        ASSERT_TRUE(GenerateDfdModelFile(another, size.processes, nullptr, 50000, size.name, size.code));
        automation::AnswerMessageBox(executions.empty() ? "create the project" : "does not exist", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(source, kRunModeConsolidate), 1) << DfdMessages();
        // Stamps of nobody, so that a stamp of the run shows whatever the clock did.
        ASSERT_TRUE(RunAndCommit("UPDATE OBJT SET MUSR=0"));
        const std::vector<std::string> before = DumpRows(runRows);
        automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        const long executed = odbc::ExecutionCount();
        ASSERT_EQ(Consolidate(another, kRunModeConsolidate), 1) << DfdMessages();
        executions.push_back(odbc::ExecutionCount() - executed);
        EXPECT_EQ(DumpRows(runRows), before) << size.name;
    }
    EXPECT_EQ(executions[0], executions[1]);

    // One more change at a time in another model's file of the model Flows: only the rows of
    // the object changed last differ afterwards. # in a query is that object's id.
    DfdFileObjects numbers;
    const std::string scratch = Path("numbers.ofm");
    ASSERT_TRUE(GenerateDfdModelFile(scratch, 5, &numbers, 60000));
    struct Case {
        const char* what;
        CellEdit edit;
        std::string check;      // holds afterwards
        const char* kept = "";  // a text of the object the change leaves: its id stays
    };
    const Case cases[] = {
        {"a value of the class row",
         {"DFDPRCS", "LABL", "Relabelled", "CODE", "PRC0"},
         "SELECT COUNT(*) FROM DFDPRCS WHERE PRCS=# AND LABL='Relabelled'",
         "SELECT DSCR FROM OBJT WHERE OBJT=#"},
        {"a flag of the class row",
         {"DFDFLOW", "ENB1", "1", "CODE", "FLO0"},
         "SELECT COUNT(*) FROM DFDFLOW WHERE FLOW=# AND ENB1=1"},
        {"a reference of the class row",
         {"DFDFLOW", "OBJ2", N(numbers.processes[3]), "CODE", "FLO1"},
         "SELECT COUNT(*) FROM DFDFLOW,OBJT WHERE FLOW=# AND OBJ2=OBJT AND CODE='PRC3'",
         "SELECT ANNT FROM OBJT WHERE OBJT=#"},
        {"a long text of the class row",
         {"DFDDOMN", "VALS", "A\r\nC", "CODE", "DOM0"},
         "SELECT COUNT(*) FROM DFDDOMN,TXTS WHERE DOMN=# AND VALS=BLBJ AND TDAT LIKE 'A%C'",
         "SELECT SRUL FROM DFDDOMN WHERE DOMN=#"},
        {"a value of a connector",
         {"DFDOFFP", "REVR", "1", "CODE", "OFF0"},
         "SELECT COUNT(*) FROM DFDOFFP WHERE OFFP=# AND REVR=1"},
        {"the description",
         {"DFDINFO", "DESC", "Described otherwise", "CODE", "ITM0"},
         "SELECT COUNT(*) FROM OBJT,TXTS WHERE OBJT=# AND DSCR=BLBJ AND TDAT='Described otherwise'",
         "SELECT VALS FROM DFDINFO WHERE INFO=#"},
        {"a description given",
         {"DFDINFO", "DESC", "Now described", "CODE", "ITM1"},
         "SELECT COUNT(*) FROM OBJT,TXTS WHERE OBJT=# AND DSCR=BLBJ AND TDAT='Now described'"},
        {"a description taken",
         {"DFDPRCS", "DESC", "", "CODE", "PRC2"},
         "SELECT COUNT(*) FROM OBJT WHERE OBJT=# AND DSCR=0"},
        {"the annotation",
         {"DFDSTOR", "NOTE", "Noted otherwise", "CODE", "STO1"},
         "SELECT COUNT(*) FROM OBJT,TXTS WHERE OBJT=# AND ANNT=BLBJ AND TDAT='Noted otherwise'"},
        {"the name",
         {"DFDENTT", "NAME", "Renamed", "CODE", "ENT1"},
         "SELECT COUNT(*) FROM OBJT WHERE OBJT=# AND NAME='Renamed'"},
        {"the number",
         {"DFDSTOR", "NUMR", "77", "CODE", "STO0"},
         "SELECT COUNT(*) FROM OBJT WHERE OBJT=# AND NUMR=77",
         "SELECT ANNT FROM OBJT WHERE OBJT=#"},
    };
    const auto withId = [](std::string query, LONG id) {
        for (std::size_t x; (x = query.find('#')) != std::string::npos;) {
            query.replace(x, 1, std::to_string(id));
        }
        return query;
    };
    std::vector<CellEdit> edits;
    for (const Case& c : cases) {
        const std::string path = Path(std::string("changed-") + c.edit.whereValue + ".ofm");
        edits.push_back(c.edit);
        ASSERT_TRUE(GenerateDfdModelFile(path, 5, nullptr, 60000));
        ASSERT_TRUE(EditModelFile(path, edits)) << c.what;
        const LONG id = QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='" + c.edit.whereValue +
                                    "' AND MODL=" + std::to_string(ModelId()));
        ASSERT_GT(id, 0) << c.what;
        ASSERT_TRUE(RunAndCommit("UPDATE OBJT SET MUSR=0"));
        const std::string kept = withId(c.kept, id);
        const long keptText = kept.empty() ? 0 : QueryNumber(kept);
        const std::vector<std::string> before = DumpRows(runRows);
        automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(path, kRunModeConsolidate), 1) << DfdMessages();
        const std::vector<std::string> after = DumpRows(runRows);
        EXPECT_EQ(QueryNumber(withId(c.check, id)), 1) << c.what;
        if (!kept.empty()) {
            EXPECT_GT(keptText, 0) << c.what;
            EXPECT_EQ(QueryNumber(kept), keptText) << c.what;
        }
        // The rows that went or came: the object's own, the OBJT row (stamped) among them.
        std::vector<std::string> changed;
        std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                      std::back_inserter(changed));
        const std::string key = "=" + std::to_string(id) + " ";
        bool stamped = false;
        for (const std::string& row : changed) {
            const std::size_t first = row.find(' ');
            EXPECT_EQ(row.compare(row.find('=', first), key.size(), key), 0) << c.what << ": " << row;
            stamped = stamped || row.rfind("OBJT ", 0) == 0;
        }
        EXPECT_TRUE(stamped) << c.what;
    }

    // Objects are found by their code: a connector whose code changed is another one, made
    // beside the one of its old code, which is left as it was.
    const std::string recoded = Path("recoded.ofm");
    edits.push_back({"DFDOFFP", "CODE", "OFF9", "CODE", "OFF2"});
    ASSERT_TRUE(GenerateDfdModelFile(recoded, 5, nullptr, 60000));
    ASSERT_TRUE(EditModelFile(recoded, edits));
    ASSERT_TRUE(RunAndCommit("UPDATE OBJT SET MUSR=0"));
    const std::vector<std::string> before = DumpRows(runRows);
    automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(recoded, kRunModeConsolidate), 1) << DfdMessages();
    const std::vector<std::string> after = DumpRows(runRows);
    const LONG made = QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='OFF9'");
    std::vector<std::string> changed;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(changed));
    EXPECT_EQ(changed.size(), 2u);  // its OBJT and DFDOFFP rows
    const std::string key = "=" + std::to_string(made) + " ";
    for (const std::string& row : changed) {
        EXPECT_EQ(row.compare(row.find('=', row.find(' ')), key.size(), key), 0) << row;
    }
    EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
}

// A long text the dictionary refuses to store fails its row, and the run keeps nothing.
TEST_P(DfdRunTest, ARefusedLongTextLeavesNoRow) {
    ASSERT_TRUE(EditModelFile(model_, {{"DFDDOMN", "SRUL", "REFUSED rule"}}));
    if (GetParam() == DbBackend::PostgreSQL) {
        ASSERT_TRUE(
            RunAndCommit("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.TDAT LIKE "
                         "'%REFUSED%' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                         "LANGUAGE plpgsql"));
        ASSERT_TRUE(
            RunAndCommit("CREATE TRIGGER refuse BEFORE INSERT ON TXTS FOR EACH ROW EXECUTE FUNCTION "
                         "refuse()"));
    } else {
        ASSERT_TRUE(
            RunAndCommit("CREATE TRIGGER refuse BEFORE INSERT ON TXTS WHEN NEW.TDAT LIKE '%REFUSED%' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("", IDOK, "SQL Error");
    automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeConsolidate), 0) << DfdMessages();
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(ClassRows(), 0);
    EXPECT_EQ(Count("PROJ"), 0);
}

// An extraction whose dictionary read fails halfway keeps the old file and no temporary.
TEST_P(DfdRunTest, AFetchFailingMidSectionFailsTheExtraction) {
    ConsolidateFirst();
    if (GetParam() == DbBackend::PostgreSQL) {
        ASSERT_TRUE(RunAndCommit("ALTER TABLE DFDFLOW ALTER COLUMN OBJ1 TYPE bigint"));
    }
    const std::string out = Path("kept.ofm");
    WriteFile(out, "old content");
    // A reference no 32-bit value can hold, in the last flow.
    ASSERT_TRUE(
        RunAndCommit("UPDATE DFDFLOW SET OBJ1=99999999999 WHERE FLOW=(SELECT MAX(FLOW) FROM DFDFLOW)"));
    automation::AnswerMessageBox("already exists", IDYES);
    automation::AnswerMessageBox("The extraction has not been completed.", IDOK);
    g_runChoice.modelId = ModelId();
    CopyStringN(g_runChoice.filePath, out.c_str(), kPathChars - 1);
    ExtractionRequest request{0, nullptr, "", "", ""};
    EXPECT_EQ(ExtractModel(nullptr, &request), 0) << DfdMessages();
    EXPECT_EQ(ReadFile(out), "old content");
    EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"flows.ofm", "kept.ofm"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DfdRunTest, TQ_DB_BACKENDS);

}  // namespace tq::test
