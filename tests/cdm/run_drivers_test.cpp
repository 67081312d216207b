// The run drivers with the conceptual engine on every backend: each mode of a
// consolidation, the comparison and the extraction reach their final boxes with their
// Messages lines; the rewrite of the consolidated file keeps a whole backup and leaves
// the model file whole whatever step fails; the rights and types that stop a run.
//
// The run dialogs fill the run as the user would: a stand-in here sets the mode and the
// options that each test chooses.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cdm/cdm_extraction.h"
#include "cdm/cdm_run_engines.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/password_encoding.h"
#include "foundation/messages/messages_window.h"
#include "platform/user/automation.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/model_file_rewrite.h"
#include "repository/run_drivers.h"
#include "repository/selection_set.h"
#include "repository/submodels.h"
#include "resources/messages_window_ids.h"
#include "tests/cdm/cdm_db_fixture.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/folder_listing.h"
#include "tests/support/messages_text.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// What a run that updates an object writes anew even when nothing of it changed: its
// modification time, and its long texts and diagrams, stored again under new ids (and the
// counter of those). The texts are compared by their content; the diagrams by the extraction.
const std::set<std::string> kRestamped = {"*.MDAT",    "BLBJ.*",    "TXTS.*",
                                          "SEQN.CMPT", "MODL.GRPH", "SUBM.GRPH"};
// The columns of the conceptual model's rows that hold long-text ids, shown by their texts.
const std::set<std::string> kCdmTexts = {"MODL.DSCR",    "MODL.ANNT",    "OBJT.DSCR",    "OBJT.ANNT",
                                         "SUBM.DSCR",    "SUBM.ANNT",    "MCDDOMN.VALS", "MCDDOMN.CRUL",
                                         "MCDDOMN.SRUL", "MCDINFO.VALS", "MCDINFO.CRUL", "MCDINFO.SRUL",
                                         "MCDRULE.CEXP", "MCDRULE.SEXP", "MCDRULE.LOBJ"};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string Messages() {
    return MessagesText();
}

class RunDriversTest : public CdmDbTest {
protected:
    void SetUp() override {
        CdmDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        dir_ = MakeScratchDir();
        RegisterCdmRunEngines();
        UseRunDialogStandIns("CDM");
        ClearMessagesWindow();
        model_ = dir_ + "/orders.cdm";
        ASSERT_TRUE(GenerateCdmModelFile(model_, 4));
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
        CdmDbTest::TearDown();
    }
    int Consolidate(const std::string& path, int mode, int fromDde = 0) {
        g_runChoice.mode = mode;
        ConsolidationRequest request{fromDde, nullptr, ""};
        CopyStringN(request.filePath, path.c_str(), kPathChars - 1);
        return ConsolidateModelFile(nullptr, &request);
    }
    // The first consolidation of the generated file, which becomes the dictionary's.
    void ConsolidateFirst() {
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        g_runChoice.options.AutoExtract = 1;
        ASSERT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << Messages();
        g_runChoice.options.AutoExtract = 0;
        std::remove((dir_ + "/orders.cns").c_str());
    }
    // The model of two sub-models, "Overview" (entities 0-4) and "Detail" (5-9), consolidated
    // into the empty dictionary from `source`.
    void ConsolidateTwoSubModels(const std::string& source) {
        ASSERT_TRUE(GenerateCdmModelFile(source, 10, "Orders", "ORD", 1000, false, {"Sales", "SAL"}, 2));
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(source, kRunModeConsolidate), 1) << Messages();
    }
    // The whole model of that code extracted into `path`.
    static int Extract(const std::string& path, const std::string& code = "ORD") {
        RunContext run{};
        InitExtractionContext(&run);
        CopyStringN(run.modelType, "CDM", 3);
        run.modelId = QueryNumber("SELECT MODL FROM MODL WHERE CODE='" + code + "'");
        CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
        return ExtractCdmModelFile(nullptr, &run, 1);
    }
    static long Objects() { return QueryNumber("SELECT COUNT(*) FROM OBJT"); }
    static void AddReader() {
        UserRecord u{};
        std::snprintf(u.NAME, sizeof u.NAME, "%s", "reader");
        std::snprintf(u.PSWD, sizeof u.PSWD, "%s", "w");
        EncodeUserPassword(u.PSWD);
        u.LEVL = 0;
        ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &u));
        ASSERT_TRUE(CommitTransaction(nullptr));
        ASSERT_EQ(CheckDictionaryLogin(nullptr, "reader", "w", FALSE, FALSE), 0);
    }

    // Consolidates the generated file, keeps it as it was, and consolidates it again with the
    // (sub-)models that chooseRun takes (none when noneChosen).
    void ConsolidateTwiceUnchanged(ConsolidationDialogFn chooseRun, bool noneChosen);

    std::string dir_;
    std::string model_;
};

TEST_P(RunDriversTest, AConsolidationEndsWithItsBoxAfterItsLinesAndRewritesTheFileWithABackup) {
    const std::string before = ReadFile(model_);
    g_runChoice.options.AutoExtract = 1;
    g_runChoice.options.ConfirmExtraction = 1;
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("update the consolidated file", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << Messages();
    const std::string lines = Messages();
    for (const char* line :
         {"Consolidating the model CDM 'Orders' of the project 'Sales'", "Consolidating the entities",
          "End of the consolidation", "Extracting the entities", "End of the extraction"}) {
        EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;
    }
    EXPECT_NE(lines.find("Updating the file " + model_), std::string::npos);

    // The file is the dictionary's now; the backup holds what was consolidated.
    EXPECT_EQ(ReadFile(dir_ + "/orders.cns"), before);
    const std::set<std::string> stamps = {"@", "USER", "CDAT", "MDAT", "EDAT", "POID"};
    EXPECT_EQ(CanonicalModelFile(model_, stamps), CanonicalModelFile(dir_ + "/orders.cns", stamps));
    EXPECT_NE(ReadFile(model_), before);
    EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"orders.cdm", "orders.cns"}));

    // Answered No, the file stays as it is; an old backup is replaced without a question.
    const std::string rewritten = ReadFile(model_);
    automation::AnswerMessageBox("update the consolidated file", IDNO);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << Messages();
    EXPECT_EQ(ReadFile(model_), rewritten);
    g_runChoice.options.ConfirmExtraction = 0;
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << Messages();
    EXPECT_EQ(ReadFile(dir_ + "/orders.cns"), rewritten);
}

TEST_P(RunDriversTest, SimulationAndComparisonWriteNothingAndNeverRewriteTheFile) {
    ConsolidateFirst();
    const long objects = Objects();
    const std::string before = ReadFile(model_);
    g_runChoice.options.AutoExtract = 1;
    struct Case {
        int mode;
        const char* box;
        const char* end;
    };
    for (const Case& c :
         {Case{kRunModeSimulate, "The simulation has been completed.", "End of the simulation"},
          Case{kRunModeCompare, "The comparison has been completed.", "End of the comparison"}}) {
        automation::AnswerMessageBox(c.box, IDOK);
        g_runChoice.mode = c.mode;
        ConsolidationRequest request{0, nullptr, ""};
        CopyStringN(request.filePath, model_.c_str(), kPathChars - 1);
        const int result = c.mode == kRunModeCompare ? CompareModelFile(nullptr, &request)
                                                     : ConsolidateModelFile(nullptr, &request);
        EXPECT_EQ(result, 1) << Messages();
        EXPECT_NE(Messages().find(c.end), std::string::npos) << Messages();
        EXPECT_EQ(Objects(), objects);
        EXPECT_EQ(ReadFile(model_), before);
    }
    EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"orders.cdm"}));
}

TEST_P(RunDriversTest, AReaderMaySimulateButNotConsolidate) {
    ConsolidateFirst();
    AddReader();
    automation::AnswerMessageBox("You are not allowed to do this operation.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeConsolidate), 0);
    automation::AnswerMessageBox("The simulation has been completed.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeSimulate), 1) << Messages();
}

// The name the run dialog gives the model, and the run of "Detail" alone under it.
std::string g_modelNamed;
int ChooseDetailNamingTheModel(HWND hwnd, RunContext* run, ModelFileHeader* header) {
    g_chosenSubmodel = "DET";
    if (!g_modelNamed.empty()) {
        CopyStringN(run->modelName, g_modelNamed.c_str(), 30);
    }
    return ChooseOneSubmodel(hwnd, run, header);
}

// A run of the sub-model "Detail" alone leaves the model's own row as it stands, though the
// file changes its label and the dialog may rename it: for a user who owns neither the model
// nor its project, whose right is to the sub-models alone, and for an administrator alike.
// With the main model chosen, the same file does change the row.
TEST_P(RunDriversTest, ARunOfSubModelsAloneLeavesTheModelsOwnRow) {
    ConsolidateTwoSubModels(dir_ + "/two.cdm");
    if (HasFatalFailure()) {
        return;
    }
    const std::string path = dir_ + "/edited.cdm";
    ASSERT_EQ(Extract(path), 1);
    ASSERT_TRUE(EditModelFile(path, {{"QELMODL", "@", "2"}, {"QELMODL", "LABL", "Changed label"}}));
    UserRecord writer{};
    std::snprintf(writer.NAME, sizeof writer.NAME, "%s", "writer");
    std::snprintf(writer.PSWD, sizeof writer.PSWD, "%s", "w");
    ASSERT_TRUE(EncodeUserPassword(writer.PSWD));
    writer.LEVL = 1;
    ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &writer));
    ASSERT_TRUE(CommitTransaction(nullptr));
    const std::vector<std::string> columns = {"NAME", "CODE", "LABL", "VERS", "MDAT", "MUSR"};
    const auto modelRow = [&] {
        const auto rows = ReadTableCells("MODL", columns);
        RollbackTransaction(nullptr);
        return rows;
    };
    const auto before = modelRow();
    ASSERT_EQ(before.size(), 1u);
    struct Case {
        const char* user;
        const char* password;
        const char* named;
    };
    for (const Case& c : {Case{"writer", "w", ""}, Case{"writer", "w", "Renamed"},
                          Case{"ADMIN", kAdminPassword, ""}, Case{"ADMIN", kAdminPassword, "Renamed"}}) {
        SCOPED_TRACE(std::string(c.user) + " naming the model '" + c.named + "'");
        ASSERT_EQ(CheckDictionaryLogin(nullptr, c.user, c.password, FALSE, FALSE), 0);
        UseRunDialogStandIns("CDM", ChooseDetailNamingTheModel);
        g_modelNamed = c.named;
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        EXPECT_EQ(Consolidate(path, kRunModeConsolidate), 1) << Messages();
        EXPECT_EQ(modelRow(), before);
    }
    UseRunDialogStandIns("CDM", ChooseEveryModel);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    EXPECT_EQ(Consolidate(path, kRunModeConsolidate), 1) << Messages();
    const auto after = modelRow();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0][2], "Changed label");
}

TEST_P(RunDriversTest, AFileOfAnotherTypeRunsNoEngineAndEndsUncompleted) {
    const std::string path = dir_ + "/other.xyz";
    {
        CdmFileBuilder b(path);
        b.Head("T-Quorvane/XYZ");
        WriteModelTable(b, 1, "Flows", "FLW", "Sales", "SAL");
        ASSERT_TRUE(b.Close());
    }
    automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
    EXPECT_EQ(Consolidate(path, kRunModeConsolidate), 0);
    EXPECT_EQ(Messages().find("End of the consolidation"), std::string::npos) << Messages();
    EXPECT_EQ(Objects(), 0);
}

// From DDE the answer is the rewrite's: a committed run whose file was not rewritten
// answers 0.
TEST_P(RunDriversTest, FromDdeTheResultIsTheRewrite) {
    ConsolidateFirst();
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeConsolidate, 1), 0);
    g_runChoice.options.AutoExtract = 1;
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    EXPECT_EQ(Consolidate(model_, kRunModeConsolidate, 1), 1) << Messages();
}

TEST_P(RunDriversTest, ARewriteThatFailsAtAnyStepLeavesTheModelFileWhole) {
    using test_hooks::RewriteStep;
    ConsolidateFirst();
    g_runChoice.options.AutoExtract = 1;
    const std::string before = ReadFile(model_);
    struct Case {
        RewriteStep step;
        const char* box;
        bool backup;
    };
    const Case cases[] = {
        {RewriteStep::kTemporary, "has not been updated", false},
        {RewriteStep::kExtraction, "The extraction has not been completed.", false},
        {RewriteStep::kBackup, "has not been updated", false},
        {RewriteStep::kRename, "has not been updated", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        test_hooks::FailModelFileRewriteAt(c.step);
        automation::AnswerMessageBox(c.box, IDOK);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        EXPECT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << Messages();
        EXPECT_EQ(ReadFile(model_), before);
        std::vector<std::string> expected = {"orders.cdm"};
        if (c.backup) {
            expected.push_back("orders.cns");
            EXPECT_EQ(ReadFile(dir_ + "/orders.cns"), before);
        }
        EXPECT_EQ(FilesIn(dir_), expected);
    }
}

TEST(ModelFileBackup, TakesTheExtensionCnsOrCn1) {
    const std::pair<const char*, const char*> cases[] = {
        {"/m/orders.cdm", "/m/orders.cns"}, {"/m/orders.cns", "/m/orders.cn1"},
        {"/m/ORDERS.CNS", "/m/ORDERS.cn1"}, {"/m/orders", "/m/orders.cns"},
        {"/m.d/orders", "/m.d/orders.cns"}, {"/m/a.b.cdm", "/m/a.b.cns"},
    };
    for (const auto& [path, backup] : cases) {
        EXPECT_EQ(ModelFileBackupPath(path), backup) << path;
    }
}

TEST_P(RunDriversTest, AnExtractionEndsWithItsBoxAndHandsBackWhatWasUsed) {
    ConsolidateFirst();
    g_runChoice.modelId = QueryNumber("SELECT MODL FROM MODL WHERE CODE='ORD'");
    const std::string out = dir_ + "/out.cdm";
    CopyStringN(g_runChoice.filePath, out.c_str(), kPathChars - 1);
    ExtractionRequest request{1, nullptr, "", "", ""};
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    EXPECT_EQ(ExtractModel(nullptr, &request), 1) << Messages();
    EXPECT_STREQ(request.filePath, out.c_str());
    EXPECT_STREQ(request.modelType, "CDM");
    EXPECT_NE(Messages().find("End of the extraction"), std::string::npos);
    // An existing file is replaced only when the user agrees.
    automation::AnswerMessageBox("already exists", IDNO);
    automation::AnswerMessageBox("The extraction has not been completed.", IDOK);
    const std::string written = ReadFile(out);
    EXPECT_EQ(ExtractModel(nullptr, &request), 0);
    EXPECT_EQ(ReadFile(out), written);
}

// Files the user gets follow the umask as any program's; a rewritten file keeps its mode.
TEST_P(RunDriversTest, ExtractedFilesFollowTheUmaskAndTheRewrittenFileKeepsItsMode) {
    ConsolidateFirst();
    struct Case {
        const char* file;
        mode_t umask;
        mode_t existing;  // 0: a new file
        mode_t expected;
    };
    const Case cases[] = {
        {"new022.cdm", 022, 0, 0644},
        {"new077.cdm", 077, 0, 0600},
        {"replaced.cdm", 077, 0664, 0664},
    };
    g_runChoice.modelId = QueryNumber("SELECT MODL FROM MODL WHERE CODE='ORD'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = dir_ + "/" + c.file;
        if (c.existing != 0) {
            WriteFile(out, "old");
            ASSERT_EQ(::chmod(out.c_str(), c.existing), 0);
            automation::AnswerMessageBox("already exists", IDYES);
        }
        CopyStringN(g_runChoice.filePath, out.c_str(), kPathChars - 1);
        ExtractionRequest request{1, nullptr, "", "", ""};
        automation::AnswerMessageBox("The extraction has been completed.", IDOK);
        const mode_t before = ::umask(c.umask);
        const int result = ExtractModel(nullptr, &request);
        ::umask(before);
        ASSERT_EQ(result, 1) << Messages();
        EXPECT_EQ(ModeOf(out), c.expected);
    }

    // The consolidated file rewritten under a strict umask: it and its backup keep its mode.
    ASSERT_EQ(::chmod(model_.c_str(), 0664), 0);
    g_runChoice.options.AutoExtract = 1;
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    const mode_t before = ::umask(077);
    const int result = Consolidate(model_, kRunModeConsolidate);
    ::umask(before);
    ASSERT_EQ(result, 1) << Messages();
    EXPECT_EQ(ModeOf(model_), 0664u);
    EXPECT_EQ(ModeOf(dir_ + "/orders.cns"), 0664u);
    EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"new022.cdm", "new077.cdm", "orders.cdm", "orders.cns",
                                                       "replaced.cdm"}));
}

// The file consolidated, not rewritten from the dictionary, and consolidated again unchanged:
// its objects are matched by key. A run by key leaves alone every object it finds as the file
// has it: no line, no stamp, no text stored anew; apart from the model's and sub-models' own
// stamps, not a row of the dictionary changes, and the model extracts as before.
//
// With no (sub-)model chosen, the objects the sub-models hold (entities, associations, links,
// relationships, inheritances and their links) are skipped, and what hangs on them (the
// properties) goes with them without a word: the run writes only what no sub-model holds
// (domains, data items, rules). A rule's object list still names the entities it skipped:
// each is found by its key, as the run matches objects, and its file number never passes
// for a dictionary id.
void RunDriversTest::ConsolidateTwiceUnchanged(ConsolidationDialogFn chooseRun, bool noneChosen) {
    {
        UseRunDialogStandIns("CDM", chooseRun);
        g_runChoice.options.AutoExtract = 1;
        g_runChoice.options.ConfirmExtraction = 1;
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("update the consolidated file", IDNO);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << Messages();
        ASSERT_EQ(Extract(dir_ + "/first.cdm"), 1);
        const std::set<std::string> aside = {"MODL.MDAT", "SUBM.MDAT", "BLBJ.*",   "TXTS.*",
                                             "SEQN.CMPT", "MODL.GRPH", "SUBM.GRPH"};
        const std::set<std::string>& texts = kCdmTexts;
        const std::vector<std::string> before = DumpEveryTable(aside, texts);
        const std::vector<std::string> listsBefore = ObjectListsByCode();
        RollbackTransaction(nullptr);
        ASSERT_GT(std::count_if(before.begin(), before.end(),
                                [](const std::string& row) { return row.rfind("MCDLINK ", 0) == 0; }),
                  0);
        ClearMessagesWindow();
        automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
        automation::AnswerMessageBox("update the consolidated file", IDNO);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << Messages();
        const std::string lines = Messages();
        for (const char* never : {"left aside", "Creating", "Deleting"}) {
            EXPECT_EQ(lines.find(never), std::string::npos) << never << " in\n" << lines;
        }
        const std::vector<std::string> after = DumpEveryTable(aside, texts);
        const std::vector<std::string> listsAfter = ObjectListsByCode();
        RollbackTransaction(nullptr);
        ASSERT_FALSE(listsBefore.empty());
        EXPECT_EQ(ListsNamingNoObject(listsBefore), std::vector<std::string>{});
        EXPECT_EQ(listsAfter, listsBefore);
        for (const std::vector<std::string>* rows : {&before, &after}) {
            EXPECT_EQ(std::count(rows->begin(), rows->end(), "<query failed>"), 0);
            for (const std::string& row : *rows) {
                EXPECT_EQ(row.find("<query failed>"), std::string::npos) << row;
            }
        }
        std::string changed;
        for (const auto& [from, to, mark] :
             {std::tuple{&before, &after, "- "}, std::tuple{&after, &before, "+ "}}) {
            std::vector<std::string> only;
            std::set_difference(from->begin(), from->end(), to->begin(), to->end(), std::back_inserter(only));
            for (const std::string& row : only) {
                changed += mark + row + "\n";
            }
        }
        EXPECT_EQ(changed, "");
        // The classes of the objects the run wrote, by its lines ("Updating the Domain "DOM0"",
        // "Updating the Property of Entity between ..."): no object, only the sub-model chosen,
        // whose row a run writes again from its file.
        std::set<std::string> updated;
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::string prefix = "Updating the ";
            if (line.rfind(prefix, 0) == 0) {
                const std::string object = line.substr(prefix.size());
                updated.insert(object.substr(0, std::min(object.find(" \""), object.find(" between "))));
            }
        }
        EXPECT_EQ(updated, noneChosen ? std::set<std::string>{} : std::set<std::string>{"sub-model 'OVW'"});
        ASSERT_EQ(Extract(dir_ + "/second.cdm"), 1);
        const std::set<std::string> unread = {"EDAT", "MDAT"};
        EXPECT_EQ(CanonicalModelFile(dir_ + "/second.cdm", unread),
                  CanonicalModelFile(dir_ + "/first.cdm", unread));
    }
}

TEST_P(RunDriversTest, TheSameFileConsolidatedTwiceWithNoModelChosenLeavesWhatTheSubModelsHoldAlone) {
    ConsolidateTwiceUnchanged(ChooseRun, true);
}

TEST_P(RunDriversTest, TheSameFileConsolidatedTwiceWithEveryModelChosenChangesNothing) {
    ConsolidateTwiceUnchanged(ChooseEveryModel, false);
}

// A model of two sub-models, extracted and changed in both, consolidated with only "Detail"
// chosen: matched by id (the file's model is the dictionary's) and matched by key (the file
// names a model the dictionary lacks, and the user takes the one of its name), each from the
// same dictionary. Both leave the objects of "Overview" and what hangs on them as they were,
// without a word, and both leave the same rows.
TEST_P(RunDriversTest, APartialRunByKeyLeavesTheSameRowsAsByIdAndNothingOutsideTheChoice) {
    const std::string source = dir_ + "/two.cdm";
    ConsolidateTwoSubModels(source);
    if (HasFatalFailure()) {
        return;
    }
    const std::string byId = dir_ + "/by-id.cdm", byKey = dir_ + "/by-key.cdm";
    ASSERT_EQ(Extract(byId), 1);

    auto id = [](const std::string& code) {
        return std::to_string(QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='" + code + "'"));
    };
    // Entities 0-4 stand in "Overview", 5-9 in "Detail", each with what names it first.
    std::vector<CellEdit> edits = {{"QELMODL", "@", "2"}};
    auto change = [&](const char* table, const char* column, const std::string& value,
                      const char* whereColumn, const std::string& whereValue) {
        edits.push_back({table, "@", "2", whereColumn, whereValue});
        edits.push_back({table, column, value, whereColumn, whereValue});
    };
    for (const char* code : {"ENT1", "ENT5"}) {
        change("QELENTT", "LABL", std::string("Relabelled ") + code, "CODE", code);
    }
    for (const char* code : {"ENT2", "ENT6"}) {
        change("QELPENT", "MAND", "0", "ENTT", id(code));
    }
    for (const char* code : {"ASS0", "ASS3"}) {
        change("QELPASS", "MAND", "1", "ASSC", id(code));
    }
    for (const char* name : {"Link 0", "Link 3"}) {
        change("QELLINK", "CMAX", "1", "NAME", name);
    }
    for (const char* code : {"REL0", "REL6"}) {
        change("QELRLSH", "NAME1", "owns", "CODE", code);
    }
    for (const char* code : {"ENT0", "ENT6"}) {
        change("QELINHR", "LABL", "Relabelled", "ENTT", id(code));
    }
    for (const char* code : {"ENT1", "ENT7"}) {
        edits.push_back({"QELLINH", "@", "2", "ENTT", id(code)});
    }
    change("QELINFO", "LABL", "Relabelled", "CODE", "ITEM3");
    ASSERT_TRUE(EditModelFile(byId, edits));
    WriteFile(byKey, ReadFile(byId));
    ASSERT_TRUE(EditModelFile(byKey, {{"QELMODL", "OID", "999999"}, {"QELMODL", "MODL", "999999"}}));

    // The objects of "Overview" and the properties that hang on its entities and associations.
    const std::string overview = "SELECT OBJT FROM SUBO WHERE SUBM=(SELECT SUBM FROM SUBM WHERE CODE='OVW')";
    const std::set<std::string> outside =
        QueryIds({overview, "SELECT PENT FROM MCDPENT WHERE ENTT IN (" + overview + ")",
                  "SELECT PASS FROM MCDPASS WHERE ASSC IN (" + overview + ")"});
    ASSERT_GE(outside.size(), 20u);
    const std::vector<std::string> before = DumpEveryTable({}, kCdmTexts);
    const std::vector<std::string> listsBefore = ObjectListsByCode();
    RollbackTransaction(nullptr);
    ASSERT_FALSE(listsBefore.empty());

    // Each run is answered No at the commit, after its rows are dumped: the next starts from
    // the same dictionary.
    UseRunDialogStandIns("CDM", ChooseOneSubmodel);
    g_chosenSubmodel = "DET";
    g_runChoice.options.Confirmation = 1;
    struct Result {
        std::vector<std::string> rows, all, lists;
        std::string lines;
    };
    auto run = [&](const std::string& path, bool byKeyRun) {
        // Held apart from the call: a run that never reaches its commit leaves the answer behind.
        auto r = std::make_shared<Result>();
        ClearMessagesWindow();
        if (byKeyRun) {
            automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
        }
        automation::OnMessageBox("commit the consolidation", [r] {
            r->rows = DumpEveryTable(kRestamped, kCdmTexts);
            r->all = DumpEveryTable({}, kCdmTexts);
            r->lists = ObjectListsByCode();
            return IDNO;
        });
        automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
        EXPECT_EQ(Consolidate(path, kRunModeConsolidate), 0) << Messages();
        r->lines = Messages();
        return *r;
    };
    const Result keyed = run(byKey, true);
    const Result matched = run(byId, false);
    for (const Result* r : {&keyed, &matched}) {
        SCOPED_TRACE(r == &keyed ? "by key" : "by id");
        EXPECT_EQ(r->lines.find("left aside"), std::string::npos) << r->lines;
        EXPECT_EQ(ObjectRowsOf(r->all, outside, "MCD"), ObjectRowsOf(before, outside, "MCD"));
        // The rules name entities of "Overview": the lists still name them.
        EXPECT_EQ(r->lists, listsBefore);
        // What "Detail" changed did reach the dictionary.
        EXPECT_EQ(std::count_if(r->all.begin(), r->all.end(),
                                [](const std::string& row) {
                                    return row.find("LABL=Relabelled ENT5") != std::string::npos;
                                }),
                  1);
    }
    std::string differ;
    for (const auto& [from, to, mark] : {std::tuple{&matched.rows, &keyed.rows, "- by id only: "},
                                         std::tuple{&keyed.rows, &matched.rows, "+ by key only: "}}) {
        std::vector<std::string> only;
        std::set_difference(from->begin(), from->end(), to->begin(), to->end(), std::back_inserter(only));
        for (const std::string& row : only) {
            differ += mark + row + "\n";
        }
    }
    EXPECT_EQ(differ, "");
}

// Entities 0-4 stand in "Overview", 5-9 in "Detail". A rule lists every link, relationship,
// property, inheritance and inheritance link of the model. Consolidated with "Detail" alone
// chosen, by id and by key, the rule, written again, still lists each of them: those that
// hang on an entity of "Overview" (its properties, its inheritance's links, a link or
// relationship of "Detail" to it) are not written, yet the dictionary holds them.
TEST_P(RunDriversTest, APartialRunsListsKeepWhatHangsOnAnObjectOutsideTheChoice) {
    const std::string source = dir_ + "/two.cdm";
    ConsolidateTwoSubModels(source);
    if (HasFatalFailure()) {
        return;
    }
    const long model = QueryNumber("SELECT MODL FROM MODL WHERE CODE='ORD'");
    const std::string byId = dir_ + "/by-id.cdm", byKey = dir_ + "/by-key.cdm";
    ASSERT_EQ(Extract(byId), 1);

    std::vector<std::string> every;
    for (const auto& [table, key] :
         {std::pair{"MCDLINK", "LNKN"}, std::pair{"MCDRLSH", "RLSH"}, std::pair{"MCDPENT", "PENT"},
          std::pair{"MCDPASS", "PASS"}, std::pair{"MCDINHR", "INHR"}, std::pair{"MCDLINH", "LINH"}}) {
        const std::string sql = std::string("SELECT ") + key + " FROM " + table + " ORDER BY " + key;
        DbCursor c = AllocateCursor(nullptr);
        std::int32_t id = 0;
        ASSERT_TRUE(c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) && BindColumnLong(c, 1, &id));
        while (FetchCursor(nullptr, c)) {
            every.push_back(std::to_string(id));
        }
        CloseCursor(c);
    }
    const std::string overview = "SELECT OBJT FROM SUBO WHERE SUBM=(SELECT SUBM FROM SUBM WHERE CODE='OVW')";
    ASSERT_GT(QueryNumber("SELECT COUNT(*) FROM MCDPENT WHERE ENTT IN (" + overview + ")"), 0);
    ASSERT_GT(
        QueryNumber("SELECT COUNT(*) FROM MCDLINH WHERE INHR IN (SELECT INHR FROM MCDINHR WHERE ENTT IN (" +
                    overview + "))"),
        0);
    RollbackTransaction(nullptr);
    std::string list;
    for (const std::string& id : every) {
        list += (list.empty() ? "" : "\r\n") + id;
    }
    ASSERT_TRUE(EditModelFile(byId, {{"QELRULE", "@", "2", "CODE", "RUL0"},
                                     {"QELRULE", "LOBJ", list, "CODE", "RUL0"},
                                     {"QELRULE", "LABL", "Relabelled", "CODE", "RUL0"}}));
    WriteFile(byKey, ReadFile(byId));
    ASSERT_TRUE(EditModelFile(byKey, {{"QELMODL", "OID", "999999"}, {"QELMODL", "MODL", "999999"}}));

    // Each run is answered No at the commit, after the list is read: the next starts from the
    // same dictionary.
    UseRunDialogStandIns("CDM", ChooseOneSubmodel);
    g_chosenSubmodel = "DET";
    g_runChoice.options.Confirmation = 1;
    for (const bool byKeyRun : {false, true}) {
        SCOPED_TRACE(byKeyRun ? "by key" : "by id");
        ClearMessagesWindow();
        if (byKeyRun) {
            automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
        }
        auto listed = std::make_shared<std::vector<std::string>>();
        automation::OnMessageBox("commit the consolidation", [listed, model] {
            *listed = ListedIds("MCDRULE", "RULS", model, "RUL0");
            return IDNO;
        });
        automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
        EXPECT_EQ(Consolidate(byKeyRun ? byKey : byId, kRunModeConsolidate), 0) << Messages();
        EXPECT_EQ(*listed, every);
        EXPECT_EQ(Messages().find("left aside"), std::string::npos) << Messages();
    }
}

// Entities 0-4 stand in "Overview", 5-9 in "Detail", and the relationship REL6 of "Detail" is
// made to join ENT6 to ENT4 of "Overview". Each case runs on the extracted model:
// - "Detail" alone, relabelled alone: REL6, passed over with ENT4, keeps its membership, as
//   every member the file lists;
// - "Detail" alone, ENT5 deleted with its properties and everything that joins it, as a
//   modelling program writes it: the rows that join it to "Overview" are passed over with it,
//   and go with ENT5: no row names an object the run deleted, and the user is told once;
// - the same deletion over the whole model, where the file itself deletes those rows: no word.
TEST_P(RunDriversTest, APartialRunKeepsPassedOverMembersAndLeavesNoRowNamingWhatItDeletes) {
    const std::string source = dir_ + "/two.cdm";
    ConsolidateTwoSubModels(source);
    if (HasFatalFailure()) {
        return;
    }
    auto id = [](const std::string& code) {
        return std::to_string(QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='" + code + "'"));
    };
    ASSERT_TRUE(ExecuteSqlText(
        nullptr, ("UPDATE MCDRLSH SET ENT2=" + id("ENT4") + " WHERE RLSH=" + id("REL6")).c_str()));
    ASSERT_TRUE(CommitTransaction(nullptr));
    const std::string extracted = dir_ + "/extracted.cdm";
    ASSERT_EQ(Extract(extracted), 1);

    const auto members = [](const std::string& code) {
        return QueryIds(
            {"SELECT OBJT FROM SUBO WHERE SUBM=(SELECT SUBM FROM SUBM WHERE CODE='" + code + "')"});
    };
    const std::string ent5 = id("ENT5");
    std::vector<CellEdit> deletion = {{"QELENTT", "@", "4", "CODE", "ENT5"}};
    std::set<std::string> gone = {ent5};
    for (const auto& [table, ids] :
         {std::pair{"QELPENT", "SELECT PENT FROM MCDPENT WHERE ENTT=" + ent5},
          std::pair{"QELRLSH", "SELECT RLSH FROM MCDRLSH WHERE ENT1=" + ent5 + " OR ENT2=" + ent5},
          std::pair{"QELLINK", "SELECT LNKN FROM MCDLINK WHERE ENTT=" + ent5},
          std::pair{"QELLINH", "SELECT LINH FROM MCDLINH WHERE ENTT=" + ent5}}) {
        const std::set<std::string> rows = QueryIds({ids});
        ASSERT_FALSE(rows.empty()) << table;
        for (const std::string& row : rows) {
            deletion.push_back({table, "@", "4", "OID", row});
            gone.insert(row);
        }
    }
    const std::set<std::string> detail = members("DET"), overview = members("OVW");
    ASSERT_EQ(detail.count(id("REL6")), 1u);
    RollbackTransaction(nullptr);
    const auto without = [&gone](std::set<std::string> ids) {
        for (const std::string& g : gone) {
            ids.erase(g);
        }
        return ids;
    };

    const std::string told =
        "Warning: deleting the Entity \"ENT5\" also deletes what depends on it outside the chosen sub-models";
    struct Case {
        const char* what;
        bool wholeModel;
        std::vector<CellEdit> edits;
        std::set<std::string> detail, overview;
        std::size_t toldLines;
    } cases[] = {
        {"the sub-model relabelled",
         false,
         {{"QELSUBM", "@", "2", "CODE", "DET"}, {"QELSUBM", "LABL", "Relabelled", "CODE", "DET"}},
         detail,
         overview,
         0},
        {"an entity deleted with what joins it", false, deletion, without(detail), without(overview), 1},
        {"the same over the whole model", true, deletion, without(detail), without(overview), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseRunDialogStandIns("CDM", c.wholeModel ? ChooseEveryModel : ChooseOneSubmodel);
        g_chosenSubmodel = "DET";
        g_runChoice.options.Confirmation = 1;
        const std::string path = dir_ + "/case.cdm";
        WriteFile(path, ReadFile(extracted));
        ASSERT_TRUE(EditModelFile(path, c.edits));
        ClearMessagesWindow();
        // Read at the commit's question, answered No: each case starts from the same dictionary.
        struct Seen {
            std::set<std::string> detail, overview;
            std::vector<std::string> breaks;
        };
        auto seen = std::make_shared<Seen>();
        automation::OnMessageBox("commit the consolidation", [seen, members] {
            seen->detail = members("DET");
            seen->overview = members("OVW");
            seen->breaks = DictionaryInvariantBreaks();
            return IDNO;
        });
        automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
        EXPECT_EQ(Consolidate(path, kRunModeConsolidate), 0) << Messages();
        EXPECT_EQ(seen->detail, c.detail);
        EXPECT_EQ(seen->overview, c.overview);
        EXPECT_EQ(seen->breaks, std::vector<std::string>{});
        EXPECT_EQ(CountInText(Messages(), "outside the chosen sub-models"), c.toldLines) << Messages();
        EXPECT_EQ(CountInText(Messages(), told), c.toldLines) << Messages();
    }
}

// A partial run finds what hangs on the objects it skips in what it reads of the model anyway:
// with "Detail" alone chosen, by id and by key, it reads as much for a model of 40 entities as
// for one of 10, though four times the properties, links and inheritance links hang on the
// entities of "Overview".
TEST_P(RunDriversTest, APartialRunReadsAsMuchForFourTimesWhatHangsOnTheObjectsItSkips) {
    std::vector<long> byId, byKey;
    for (const int entities : {10, 40}) {
        const std::string code = "SZ" + std::to_string(entities);
        const std::string source = dir_ + "/" + code + ".cdm", extracted = dir_ + "/" + code + "-id.cdm",
                          matched = dir_ + "/" + code + "-key.cdm";
        ASSERT_TRUE(
            GenerateCdmModelFile(source, entities, "Sized " + code, code, 1000, false, {"Sales", "SAL"}, 2));
        UseRunDialogStandIns("CDM");
        automation::AnswerMessageBox(byId.empty() ? "create the project" : "create it", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(source, kRunModeConsolidate), 1) << Messages();
        ASSERT_EQ(Extract(extracted, code), 1);
        ASSERT_TRUE(EditModelFile(extracted, {{"QELMODL", "@", "2"}}));
        WriteFile(matched, ReadFile(extracted));
        ASSERT_TRUE(EditModelFile(matched, {{"QELMODL", "OID", "999999"}, {"QELMODL", "MODL", "999999"}}));
        UseRunDialogStandIns("CDM", ChooseOneSubmodel);
        g_chosenSubmodel = "DET";
        for (std::vector<long>* reads : {&byId, &byKey}) {
            if (reads == &byKey) {
                automation::AnswerMessageBox("consolidation conditions are unusual", IDYES);
            }
            automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
            const long before = odbc::ReadExecutionCount();
            ASSERT_EQ(Consolidate(reads == &byKey ? matched : extracted, kRunModeConsolidate), 1)
                << Messages();
            reads->push_back(odbc::ReadExecutionCount() - before);
        }
    }
    EXPECT_EQ(byId[0], byId[1]);
    EXPECT_EQ(byKey[0], byKey[1]);
}

INSTANTIATE_TEST_SUITE_P(Backends, RunDriversTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
