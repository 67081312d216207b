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

#include <string>
#include <vector>

#include "cdm/cdm_extraction.h"
#include "cdm/cdm_run_engines.h"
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
#include "tests/support/folder_listing.h"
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
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    if (edit == nullptr) {
        return "";
    }
    std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
    GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
    return text;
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
    // (sub-)models that chooseRun takes.
    void ConsolidateTwiceUnchanged(ConsolidationDialogFn chooseRun);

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
// its objects are matched by key. Those the choice of (sub-)models leaves out still take their
// dictionary ids, and those it takes are found by key, so that the objects that depend on them
// are found in turn instead of being left aside. A run by key updates every object it finds
// from the file, which stores its texts anew and stamps it; apart from that, not a row of the
// dictionary changes, and the model extracts as before.
void RunDriversTest::ConsolidateTwiceUnchanged(ConsolidationDialogFn chooseRun) {
    {
        UseRunDialogStandIns("CDM", chooseRun);
        g_runChoice.options.AutoExtract = 1;
        g_runChoice.options.ConfirmExtraction = 1;
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("update the consolidated file", IDNO);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(model_, kRunModeConsolidate), 1) << Messages();
        auto extract = [&](const std::string& path) {
            RunContext run{};
            InitExtractionContext(&run);
            CopyStringN(run.modelType, "CDM", 3);
            run.modelId = QueryNumber("SELECT MODL FROM MODL WHERE CODE='ORD'");
            CopyStringN(run.filePath, path.c_str(), kPathChars - 1);
            return ExtractCdmModelFile(nullptr, &run, 1);
        };
        ASSERT_EQ(extract(dir_ + "/first.cdm"), 1);
        const std::vector<std::string> before = DumpEveryTable(kRestamped, kCdmTexts);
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
        const std::vector<std::string> after = DumpEveryTable(kRestamped, kCdmTexts);
        RollbackTransaction(nullptr);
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
        ASSERT_EQ(extract(dir_ + "/second.cdm"), 1);
        EXPECT_EQ(CanonicalModelFile(dir_ + "/second.cdm", {"EDAT", "MDAT"}),
                  CanonicalModelFile(dir_ + "/first.cdm", {"EDAT", "MDAT"}));
    }
}

TEST_P(RunDriversTest, TheSameFileConsolidatedTwiceWithNoModelChosenChangesNothing) {
    ConsolidateTwiceUnchanged(ChooseRun);
}

TEST_P(RunDriversTest, TheSameFileConsolidatedTwiceWithEveryModelChosenChangesNothing) {
    ConsolidateTwiceUnchanged(ChooseEveryModel);
}

INSTANTIATE_TEST_SUITE_P(Backends, RunDriversTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
