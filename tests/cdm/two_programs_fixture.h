// Runs of the program in forked children over one dictionary that already holds a model
// ("Orders", ORD): each child connects and logs in on its own, runs a consolidation with its
// answers set beforehand, and may be held at its commit question while another child runs.
// The parent follows them through files the children write, never by sleeping a fixed time.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cdm/cdm_extraction.h"
#include "cdm/cdm_run_engines.h"
#include "dictionary_db/db_connection.h"
#include "foundation/application.h"
#include "foundation/date_time.h"
#include "foundation/ini_profile.h"
#include "foundation/messages/messages_window.h"
#include "foundation/status_bar.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/model_file_rewrite.h"
#include "repository/run_drivers.h"
#include "repository/run_progress.h"
#include "repository/selection_set.h"
#include "resources/messages_window_ids.h"
#include "resources/repository_ids.h"
#include "tests/cdm/cdm_db_fixture.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/messages_text.h"
#include "tests/support/test_env.h"

namespace tq::test {

inline bool FileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// A dictionary holding the model ORD, and consolidations of model files into it.
class DictionaryRunsTest : public CdmDbTest {
protected:
    void SetUp() override {
        CdmDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        dir_ = MakeScratchDir();
        RegisterCdmRunEngines();
        UseRunDialogStandIns("CDM");
        g_runChoice.mode = kRunModeConsolidate;
        ClearMessagesWindow();
        if (!firstModel_) {
            return;
        }
        // The dictionary already holds a model, which every kill must leave alone.
        const std::string first = dir_ + "/orders.cdm";
        ASSERT_TRUE(GenerateCdmModelFile(first, 4));
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        ASSERT_EQ(Consolidate(first), 1) << MessagesText();
    }
    void TearDown() override {
        automation::ClearAnswers();
        test_hooks::OnModelFileRewriteStep(nullptr);
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetRunProgressState();
        ResetRunDriverState();
        ResetConsolidateObjectState();
        ResetSelectionState();
        ResetIdMapState();
        CdmDbTest::TearDown();
    }

    static int Consolidate(const std::string& path, int fromDde = 0) {
        ConsolidationRequest request{fromDde, nullptr, ""};
        CopyStringN(request.filePath, path.c_str(), kPathChars - 1);
        return ConsolidateModelFile(nullptr, &request);
    }

    std::string dir_;
    bool firstModel_ = true;
};

// Two programs consolidating into one dictionary at the same time, each a forked child with
// its own connection, the parent watching them through files they write.
class RunConcurrencyTest : public DictionaryRunsTest {
protected:
    // The children write their bounds to this process's settings, which later tests read.
    void TearDown() override {
        WriteAppIniString("CreationWaitSeconds", nullptr);
        WriteAppIniString("RowWaitSeconds", nullptr);
        DictionaryRunsTest::TearDown();
    }

    struct Run {
        std::string code;
        std::string path;
        pid_t pid = -1;
    };

    // A file for each code, numbered alike, so that only the dictionary tells their ids apart.
    std::vector<Run> Files(const std::vector<std::string>& codes,
                           const std::pair<std::string, std::string>& project = {"Sales", "SAL"}) {
        std::vector<Run> runs;
        for (const std::string& code : codes) {
            runs.push_back({code, dir_ + "/" + code + ".cdm"});
            EXPECT_TRUE(
                GenerateCdmModelFile(runs.back().path, 40, "Model " + code, code, 10000, true, project));
        }
        return runs;
    }

    // Starts one program per file; `prepare` sets up the child's answers before its run.
    void Start(std::vector<Run>& runs, const std::function<void(const Run&)>& prepare = nullptr) {
        DiscardDictionaryConnection(nullptr);
        std::fflush(nullptr);
        for (Run& run : runs) {
            run.pid = fork();
            ASSERT_GE(run.pid, 0);
            if (run.pid == 0) {
                ConnectForkedChild();
                automation::AnswerMessageBox("Do you want to create", IDYES);
                automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
                if (prepare) {
                    prepare(run);
                }
                const int result = Consolidate(run.path);
                std::fflush(nullptr);
                _exit(result == 1 ? 0 : 2);
            }
        }
    }

    static void ExpectSucceeded(pid_t pid) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    // Starts the runs, each held at its commit question until the file `release_` is there
    // (at most `hold`), and returns once one sits at it (given `reach` to get there). `prepare`
    // as for Start.
    void StartHeldAtCommitQuestion(std::vector<Run>& held, std::chrono::seconds hold,
                                   const std::function<void(const Run&)>& prepare = nullptr,
                                   std::chrono::seconds reach = std::chrono::seconds(120)) {
        const std::string atQuestion = dir_ + "/held-at-question";
        release_ = dir_ + "/release";
        Start(held, [&](const Run& run) {
            if (prepare) {
                prepare(run);
            }
            g_runChoice.options.Confirmation = 1;
            automation::OnMessageBox("commit the consolidation", [&]() -> int {
                WriteFile(atQuestion, "");
                WaitForFile(release_, hold);
                return IDYES;
            });
        });
        ASSERT_TRUE(WaitForFile(atQuestion, reach));
    }
    void ReleaseHeld() { WriteFile(release_, ""); }

    // Whole or not at all: the parent reads the file as soon as it appears.
    static void WriteWhole(const std::string& path, const std::string& text) {
        WriteFile(path + ".part", text);
        std::rename((path + ".part").c_str(), path.c_str());
    }
    static std::string ProgressText() {
        char text[256] = {};
        GetDlgItemText(GetProgressDialog(), IDC_PROGRESS_TEXT, text, sizeof text);
        return text;
    }

    // In a child, at each pump: the first time the status bar tells of a wait for another
    // user, its text goes to the file `waiting` and the progress box's to `waiting`.box, and
    // true; the first pump after the wait notes the progress box's text in `waiting`.after.
    static bool NoteAWaitOnAnotherUser(const std::string& waiting) {
        const StatusBarData* bar = GetStatusBarData(GetStatusBarWindow());
        if (bar == nullptr) {
            return false;
        }
        const bool told = std::string(bar->text).find("Waiting for another user") != std::string::npos;
        if (FileExists(waiting)) {
            if (!told && !FileExists(waiting + ".after")) {
                WriteWhole(waiting + ".after", ProgressText());
            }
            return false;
        }
        if (!told) {
            return false;
        }
        WriteWhole(waiting + ".box", ProgressText());
        WriteWhole(waiting, bar->text);
        return true;
    }

    // In a child: a frame with its status bar, where a run tells its wait.
    static void ShowWaitsInAStatusBar() {
        HWND frame = CreateWindow("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  GetAppInstance(), nullptr);
        RegisterStatusBarClass(GetAppInstance());
        SetCurrentStatusBar(CreateStatusBarWindow(GetAppInstance(), frame, WS_CHILD | WS_VISIBLE));
    }

    // How a wait on another user's run ends.
    enum class End { kOtherCommits, kBound, kCancel };

    // In a child: its wait is told in a status bar (noted in the file `waiting`) and ends at
    // the bound of the setting `bound` (1 s for kBound, else long), at Cancel once told
    // (kCancel), or when the other run commits. The box at the bound notes itself in `told`.
    static void EndTheWait(End end, const char* bound, const std::string& waiting, const std::string& told) {
        ShowWaitsInAStatusBar();
        // Only the bound ends a wait that nobody cancels; without one the test would hang.
        WriteAppIniInt(bound, end == End::kBound ? 1 : 600);
        test_hooks::OnRunPump([waiting, end] {
            if (NoteAWaitOnAnotherUser(waiting) && end == End::kCancel) {
                PostMessage(GetProgressDialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            }
        });
        automation::OnMessageBox("has not ended within 1 seconds", [told]() -> int {
            WriteFile(told, "");
            return IDOK;
        });
        automation::AnswerMessageBox("Do you want to stop", IDYES);
    }

    // In the parent: the child's progress box, where the user looks during a run (the log may
    // cover the status bar), told the wait as the status bar did, and told the run's hint again
    // once a wait that ended with the other run's commit was over.
    static void ExpectTheProgressBoxTellsTheWait(const std::string& waiting, End end) {
        EXPECT_EQ(ReadFile(waiting + ".box"), ReadFile(waiting));
        if (end == End::kOtherCommits) {
            EXPECT_EQ(ReadFile(waiting + ".after"), "Click on Cancel to stop the Consolidation...");
        }
    }

    // In the parent: waits (at most `limit`) until the child `pid` has told its wait in the
    // file `waiting`; the child's id when it ended before, with its `status`, else 0.
    static pid_t WaitUntilTold(pid_t pid, const std::string& waiting, std::chrono::seconds limit,
                               int* status) {
        const auto until = std::chrono::steady_clock::now() + limit;
        pid_t ended = 0;
        while (!FileExists(waiting) && ended == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended = waitpid(pid, status, WNOHANG);
        }
        return ended;
    }

    // Back in the parent: no id given twice, and each model extracts back equal to its file.
    void ExpectModelsWhole(const std::vector<Run>& runs) {
        ReconnectAsAdmin();
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT"),
                  QueryNumber("SELECT COUNT(DISTINCT OBJT) FROM OBJT"));
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MODL"),
                  QueryNumber("SELECT COUNT(DISTINCT MODL) FROM MODL"));
        const std::set<std::string> stamps = {"@", "USER", "CDAT", "MDAT", "EDAT", "POID"};
        for (const Run& r : runs) {
            SCOPED_TRACE(r.code);
            RunContext run{};
            InitExtractionContext(&run);
            CopyStringN(run.modelType, "CDM", 3);
            run.modelId = QueryNumber("SELECT MODL FROM MODL WHERE CODE='" + r.code + "'");
            const std::string back = dir_ + "/" + r.code + ".back.cdm";
            CopyStringN(run.filePath, back.c_str(), kPathChars - 1);
            ASSERT_EQ(ExtractCdmModelFile(nullptr, &run, 1), 1);
            EXPECT_EQ(CanonicalModelFile(back, stamps), CanonicalModelFile(r.path, stamps));
        }
    }

    // The model `model` (0: the dictionary's first, "ORD") as extracted into the file `code`.cdm.
    Run ExtractedFile(const std::string& code, long model = 0) {
        Run run{code, dir_ + "/" + code + ".cdm"};
        RunContext extraction{};
        InitExtractionContext(&extraction);
        CopyStringN(extraction.modelType, "CDM", 3);
        extraction.modelId = model != 0 ? model : QueryNumber("SELECT MODL FROM MODL WHERE CODE='ORD'");
        CopyStringN(extraction.filePath, run.path.c_str(), kPathChars - 1);
        EXPECT_EQ(ExtractCdmModelFile(nullptr, &extraction, 1), 1);
        RollbackTransaction(nullptr);
        return run;
    }

    // In a child: the user takes the whole file; they do not take the file's model as a new
    // reference, so the model's row stays as it is.
    static void TakeTheWholeFile() {
        UseRunDialogStandIns("CDM", ChooseEveryModel);
        g_runChoice.mode = kRunModeConsolidate;
        automation::AnswerMessageBox("consolidation conditions are unusual", IDNO);
        automation::AllowUnusedAnswers();
    }

    // In the first user's program: what its run writes is stamped a minute later than the
    // clock says, so that it is later than a file the second user extracted meanwhile
    // whatever second each fell in (the stamps keep whole seconds).
    static void StampAMinuteLater() {
        test_hooks::UseClock([] { return static_cast<TimeValue>(std::time(nullptr)) + 60; });
    }

    // In a program: every question the dialog `templateId` asks is answered by `answer`, its
    // text (control `textControl`) added as a line to the file `asked`.
    static void AnswerEachQuestion(int templateId, int textControl, const std::string& asked,
                                   const std::function<void(HWND)>& answer) {
        automation::OnDialogOpen(templateId, [=](HWND dialog) {
            AnswerEachQuestion(templateId, textControl, asked, answer);
            char text[512] = "";
            GetWindowText(GetDlgItem(dialog, textControl), text, sizeof text);
            WriteFile(asked, ReadFile(asked) + text + "\n");
            answer(dialog);
        });
    }

    std::string release_;
};

}  // namespace tq::test
