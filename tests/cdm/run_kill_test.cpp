// A consolidation whose process is killed outright (SIGKILL, no handler, no clean-up)
// at several points of the run: killed before the commit, the dictionary is exactly as
// before; at every point the model file is whole (old or new), its backup is absent
// or complete, and no temporary file is left beside it. The run goes on in a forked child with its own
// connection, which kills itself at the chosen point; the parent then reads the dictionary through a new one.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cdm/cdm_extraction.h"
#include "cdm/cdm_run_engines.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_api.h"
#include "foundation/application.h"
#include "foundation/ini_profile.h"
#include "foundation/messages/messages_window.h"
#include "foundation/status_bar.h"
#include "platform/user/automation.h"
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
#include "tests/cdm/two_programs_fixture.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/folder_listing.h"
#include "tests/support/messages_text.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

[[noreturn]] void Die() {
    std::fflush(nullptr);
    raise(SIGKILL);
    _exit(5);
}

// Where the child kills itself.
enum class Point {
    kMidSection,
    kGraphics,
    kCommitQuestion,
    kNewFileOpen,
    kFileExtracted,
    kBackupDue,
    kBackupMade
};

class RunKillTest : public DictionaryRunsTest {
protected:
    // The child's side: its own connection and login, the hook that kills it, the run.
    [[noreturn]] void RunAndDieAt(Point point, const std::string& path) {
        ConnectForkedChild();
        g_runChoice.options.Confirmation = 1;
        g_runChoice.options.AutoExtract = 1;
        int pumps = 0;
        switch (point) {
            case Point::kMidSection:
                test_hooks::OnRunPump([&pumps] {
                    if (++pumps == 3) {
                        Die();
                    }
                });
                break;
            case Point::kGraphics:
                test_hooks::OnRunPump([] {
                    if (MessagesText().find("the symbols") != std::string::npos) {
                        Die();
                    }
                });
                break;
            case Point::kCommitQuestion:
                automation::OnMessageBox("commit the consolidation", []() -> int { Die(); });
                break;
            case Point::kNewFileOpen:
            case Point::kFileExtracted:
            case Point::kBackupDue:
            case Point::kBackupMade: {
                const test_hooks::RewriteStep at =
                    point == Point::kNewFileOpen     ? test_hooks::RewriteStep::kTemporary
                    : point == Point::kFileExtracted ? test_hooks::RewriteStep::kExtraction
                    : point == Point::kBackupDue     ? test_hooks::RewriteStep::kBackup
                                                     : test_hooks::RewriteStep::kRename;
                test_hooks::OnModelFileRewriteStep([at](test_hooks::RewriteStep step) {
                    if (step == at) {
                        Die();
                    }
                });
                break;
            }
        }
        automation::AnswerMessageBox("Do you want to create it", IDYES);
        if (point != Point::kCommitQuestion) {
            automation::AnswerMessageBox("commit the consolidation", IDYES);
        }
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        Consolidate(path);
        _exit(2);  // the run ended without reaching the point
    }

    // Runs the consolidation of `path` in a child killed at `point`; the parent's connection
    // is closed meanwhile and opened again afterwards.
    void KillAt(Point point, const std::string& path) {
        int status = 0;
        RunInForkedChild([&] { RunAndDieAt(point, path); }, &status);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
};

TEST_P(RunKillTest, KilledBeforeTheCommitTheDictionaryIsAsBefore) {
    const std::string path = dir_ + "/killed.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(path, 6, "Killed", "KIL", 5000, true));
    const std::string file = ReadFile(path);
    const std::vector<std::string> before = DumpUntouchedByKilledRun(GetParam());
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const std::string& row) {
        return row.find("Orders") != std::string::npos;
    })) << "the dump reads the rows";
    for (Point point : {Point::kMidSection, Point::kGraphics, Point::kCommitQuestion}) {
        SCOPED_TRACE(static_cast<int>(point));
        KillAt(point, path);
        EXPECT_EQ(DumpUntouchedByKilledRun(GetParam()), before);
        EXPECT_EQ(ReadFile(path), file);
        EXPECT_FALSE(FileExists(dir_ + "/killed.cns"));
    }
}

TEST_P(RunKillTest, KilledInTheRewriteTheModelFileAndItsBackupAreWholeAndNoTemporaryStays) {
    struct Case {
        Point point;
        bool backup;  // the backup is complete by then
    };
    const Case cases[] = {
        {Point::kNewFileOpen, false},
        {Point::kFileExtracted, false},
        {Point::kBackupDue, false},
        {Point::kBackupMade, true},
    };
    long first = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.point));
        const std::string code = "K" + std::to_string(first);
        const std::string path = dir_ + "/" + code + ".cdm";
        ASSERT_TRUE(GenerateCdmModelFile(path, 3, "Model " + code, code, first, true));
        const std::string file = ReadFile(path);
        std::vector<std::string> names = FilesIn(dir_);
        KillAt(c.point, path);
        // The run was committed before its rewrite began.
        EXPECT_EQ(Count("MODL", "CODE='" + code + "'"), 1);
        EXPECT_EQ(ReadFile(path), file);
        const std::string backup = dir_ + "/" + code + ".cns";
        if (c.backup) {
            EXPECT_EQ(ReadFile(backup), file);
            names.push_back(code + ".cns");
            std::sort(names.begin(), names.end());
        } else {
            EXPECT_FALSE(FileExists(backup));
        }
        EXPECT_EQ(FilesIn(dir_), names);
        first += 1000;
    }
}

TEST_P(RunConcurrencyTest, TwoConsolidationsAtOnceNeverShareAnId) {
    std::vector<Run> runs = Files({"ALPHA", "BETA"});
    Start(runs);
    for (const Run& run : runs) {
        ExpectSucceeded(run.pid);
    }
    ExpectModelsWhole(runs);
}

// Both runs find the project missing; the second one to get there waits for the first to
// end and then finds its project instead of making another with the same code.
TEST_P(RunConcurrencyTest, TwoRunsCreatingOneNewProjectMakeItOnce) {
    std::vector<Run> runs = Files({"GAMMA", "DELTA"}, {"Shared", "SHR"});
    Start(runs);
    for (const Run& run : runs) {
        ExpectSucceeded(run.pid);
    }
    ExpectModelsWhole(runs);
    EXPECT_EQ(Count("PROJ", "CODE='SHR'"), 1);
    EXPECT_EQ(Count("MODL", "PROJ=(SELECT PROJ FROM PROJ WHERE CODE='SHR')"), 2);
}

// A user who leaves the commit question open keeps nobody else from drawing ids: the other
// run ends while the first is still held at its question.
TEST_P(RunConcurrencyTest, ARunHeldAtItsCommitQuestionDoesNotHoldUpAnother) {
    std::vector<Run> runs = Files({"HELD", "FREE"});
    std::vector<Run> held(runs.begin(), runs.begin() + 1), free(runs.begin() + 1, runs.end());
    ASSERT_NO_FATAL_FAILURE(StartHeldAtCommitQuestion(held, std::chrono::seconds(20)));
    Start(free);
    ExpectSucceeded(free[0].pid);
    int status = 0;
    EXPECT_EQ(waitpid(held[0].pid, &status, WNOHANG), 0) << "the held run ended before the other";
    ReleaseHeld();
    ExpectSucceeded(held[0].pid);
    ExpectModelsWhole(runs);
}

// A run that must wait for another user's run creating the same project, while that run
// sits at its commit question: the wait is told in the status bar, and ends either at the
// bound the settings give ("CreationWaitSeconds") with a box that says why, or at Cancel.
// Either way the waiting run stops and commits nothing; the held run then commits its project
// as the only one of its code.
class CreationWaitTest : public RunConcurrencyTest {
protected:
    enum class End { kBound, kCancel };

    void HoldOneAndWaitWithTheOther(End end) {
        std::vector<Run> runs = Files({"HOLD", "WAIT"}, {"Shared", "SHR"});
        const std::string waiting = dir_ + "/waiting", told = dir_ + "/told", stopped = dir_ + "/stopped";
        std::vector<Run> held(runs.begin(), runs.begin() + 1), other(runs.begin() + 1, runs.end());
        ASSERT_NO_FATAL_FAILURE(StartHeldAtCommitQuestion(held, std::chrono::seconds(600)));
        Start(other, [&](const Run&) {
            ShowWaitsInAStatusBar();
            // Only the bound ends a wait that nobody cancels; without one the test would hang.
            WriteAppIniInt("CreationWaitSeconds", end == End::kBound ? 1 : 600);
            test_hooks::OnRunPump([&] {
                if (NoteAWaitOnAnotherUser(waiting) && end == End::kCancel) {
                    PostMessage(GetProgressDialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
                }
            });
            if (end == End::kBound) {
                automation::OnMessageBox("has not ended within 1 seconds", [&]() -> int {
                    WriteFile(told, "");
                    return IDOK;
                });
            } else {
                automation::AnswerMessageBox("Do you want to stop", IDYES);
            }
            automation::OnMessageBox("The consolidation has not been completed.", [&]() -> int {
                WriteFile(stopped, MessagesText());
                return IDOK;
            });
            automation::AllowUnusedAnswers();
        });
        int status = 0;
        ASSERT_EQ(waitpid(other[0].pid, &status, 0), other[0].pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
        EXPECT_EQ(ReadFile(waiting).find("Waiting for another user, whose run also creates 'Shared', 'SHR'"),
                  0u);
        if (end == End::kBound) {
            EXPECT_TRUE(FileExists(told)) << "no box said why the run stopped";
            // The log says it too, once the box is gone.
            EXPECT_NE(
                ReadFile(stopped).find("Another user's run also creates 'Shared', 'SHR' and has not ended "
                                       "within 1 seconds. Nothing was changed"),
                std::string::npos)
                << ReadFile(stopped);
        }
        EXPECT_EQ(waitpid(held[0].pid, &status, WNOHANG), 0) << "the held run ended before the other";
        ReleaseHeld();
        ExpectSucceeded(held[0].pid);
        ExpectModelsWhole(held);
        EXPECT_EQ(Count("PROJ", "CODE='SHR'"), 1);
        EXPECT_EQ(Count("MODL", "CODE='WAIT'"), 0);
        EXPECT_EQ(Count("OBJT", "MODL NOT IN (SELECT MODL FROM MODL)"), 0);
    }
};

TEST_P(CreationWaitTest, AWaitOnAnotherUsersRunEndsAtItsBoundWithABoxAndNothingCommitted) {
    HoldOneAndWaitWithTheOther(End::kBound);
}

TEST_P(CreationWaitTest, CancelEndsAWaitOnAnotherUsersRunAndNothingIsCommitted) {
    HoldOneAndWaitWithTheOther(End::kCancel);
}

// Two runs on one model that both add the same new sub-model: the first sits at its commit
// question after adding it, the second gets to its own adding meanwhile and waits, said in its
// status bar. Once the first commits, the second finds its sub-model and takes it instead of
// adding another of the same code, whether the model was matched by its id or by its name.
class SubmodelCreationTest : public RunConcurrencyTest {
protected:
    enum class Match { kById, kByKey };

    // The model as the dictionary gives it, its one sub-model made a new one, "Regional", "REG".
    // A file matched by key updates every object it names, which would make the second run wait
    // on the first's rows long before its sub-models: that file holds the model and sub-models only.
    Run SubmodelFile(const std::string& code, Match match) {
        Run run = ExtractedFile(code);
        std::vector<CellEdit> edits = {
            {"QELSUBM", "@", "1"}, {"QELSUBM", "NAME", "Regional"}, {"QELSUBM", "CODE", "REG"}};
        std::set<std::string> keep;
        if (match == Match::kByKey) {
            edits.push_back({"QELMODL", "OID", "999999"});
            edits.push_back({"QELMODL", "MODL", "999999"});
            keep = {"QELHEAD", "QELMODL", "QELSUBM"};
        }
        EXPECT_TRUE(EditModelFile(run.path, edits, keep));
        return run;
    }

    void BothAddOneSubmodel(Match match) {
        const long members = Count("SUBO", "1=1");
        std::vector<Run> held = {SubmodelFile("FIRST", match)}, other = {SubmodelFile("SECOND", match)};
        const std::string waiting = dir_ + "/waiting", asked = dir_ + "/asked";
        ASSERT_NO_FATAL_FAILURE(StartHeldAtCommitQuestion(held, std::chrono::seconds(600),
                                                          [&](const Run&) { TakeTheWholeFile(); }));
        Start(other, [&](const Run&) {
            TakeTheWholeFile();
            ShowWaitsInAStatusBar();
            test_hooks::OnRunPump([&] { NoteAWaitOnAnotherUser(waiting); });
            automation::OnMessageBox("Do you want to update the sub-model", [&]() -> int {
                WriteFile(asked, "");
                return IDYES;
            });
        });
        // A second run that never gets to the wait would pass here whatever it did: it must
        // wait at the sub-model, not on the first run's rows, nor end before it.
        int status = 0;
        pid_t ended = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!FileExists(waiting) && ended == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended = waitpid(other[0].pid, &status, WNOHANG);
        }
        const bool waited = FileExists(waiting);
        EXPECT_EQ(ended, 0) << "the second run ended while the first was open, status " << status;
        ReleaseHeld();
        ExpectSucceeded(held[0].pid);
        if (ended == 0) {
            ExpectSucceeded(other[0].pid);
        }
        EXPECT_TRUE(waited) << "the second run never waited for the first's sub-model";
        // The second run waits for the whole model, before it reads any of its rows.
        EXPECT_EQ(ReadFile(waiting).find("Waiting for another user, whose run writes to the model 'Orders'"),
                  0u);
        // Only a run that matched its model by id asks before it takes the sub-model found.
        EXPECT_EQ(FileExists(asked), match == Match::kById);
        ReconnectAsAdmin();
        const std::string model = "MODL=(SELECT MODL FROM MODL WHERE CODE='ORD')";
        EXPECT_EQ(Count("SUBM", model + " AND CODE='REG'"), 1);
        EXPECT_EQ(Count("SUBM", model + " AND NAME='Regional'"), 1);
        EXPECT_EQ(Count("SUBM", model + " AND CODE='OVW'"), 1);
        EXPECT_EQ(Count("MODL", "CODE='ORD'"), 1);
        // The sub-model's members are the file's, each once.
        const long regional = Count("SUBO", "SUBM=(SELECT SUBM FROM SUBM WHERE CODE='REG')");
        EXPECT_EQ(regional, match == Match::kById ? members : 0);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM (SELECT DISTINCT SUBM,OBJT FROM SUBO) m"),
                  Count("SUBO", "1=1"));
    }
};

TEST_P(SubmodelCreationTest, TwoRunsAddingOneNewSubmodelToAModelMatchedByIdMakeItOnce) {
    BothAddOneSubmodel(Match::kById);
}

TEST_P(SubmodelCreationTest, TwoRunsAddingOneNewSubmodelToAModelMatchedByKeyMakeItOnce) {
    BothAddOneSubmodel(Match::kByKey);
}

// The second run's wait for the first's sub-model ends at its bound: a box says why, and the
// run commits nothing of what it did before, its change of an entity neither.
TEST_P(SubmodelCreationTest, AWaitForAnotherUsersSubmodelEndsAtItsBoundAndNothingIsCommitted) {
    std::vector<Run> held = {SubmodelFile("FIRST", Match::kById)},
                     other = {SubmodelFile("SECOND", Match::kById)};
    ASSERT_TRUE(EditModelFile(other[0].path, {{"QELENTT", "@", "2"}, {"QELENTT", "LABL", "Relabelled"}}));
    const std::string told = dir_ + "/told";
    ASSERT_NO_FATAL_FAILURE(
        StartHeldAtCommitQuestion(held, std::chrono::seconds(600), [](const Run&) { TakeTheWholeFile(); }));
    Start(other, [&](const Run&) {
        TakeTheWholeFile();
        ShowWaitsInAStatusBar();
        WriteAppIniInt("RowWaitSeconds", 1);
        automation::OnMessageBox("the model 'Orders' and has not ended within 1 seconds", [&]() -> int {
            WriteFile(told, MessagesText());
            return IDOK;
        });
        automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
    });
    int status = 0;
    ASSERT_EQ(waitpid(other[0].pid, &status, 0), other[0].pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
    EXPECT_TRUE(FileExists(told)) << "no box said why the run stopped";
    // It waited for the model before it read or wrote any of its rows.
    EXPECT_EQ(ReadFile(told).find("Updating the Entity \"ENT0\""), std::string::npos) << ReadFile(told);
    EXPECT_EQ(waitpid(held[0].pid, &status, WNOHANG), 0) << "the held run ended before the other";
    ReleaseHeld();
    ExpectSucceeded(held[0].pid);
    ReconnectAsAdmin();
    EXPECT_EQ(Count("SUBM", "CODE='REG'"), 1);
    EXPECT_EQ(Count("MCDENTT", "LABL='Relabelled'"), 0);
    EXPECT_EQ(Count("MCDENTT", "LABL='Entity label'"), Count("MCDENTT", "1=1"));
}

// Two runs on one model that both relabel one entity: the first sits at its commit question
// after its update, and the second's update of the same row waits for it, said in its status
// bar. The wait ends when the first commits (the second, asked whether to update the entity
// over the first's change, then commits its own label over it), at the bound the settings give
// ("RowWaitSeconds") with a box, or at Cancel; at either of the last two the second run commits nothing and
// the first's label stands.
class RowWaitTest : public RunConcurrencyTest {
protected:
    void BothRelabelOneEntity(End end) {
        std::vector<Run> held = {ExtractedFile("FIRST")}, other = {ExtractedFile("SECOND")};
        ASSERT_TRUE(EditModelFile(held[0].path, {{"QELENTT", "@", "2"}, {"QELENTT", "LABL", "First label"}}));
        ASSERT_TRUE(
            EditModelFile(other[0].path, {{"QELENTT", "@", "2"}, {"QELENTT", "LABL", "Second label"}}));
        const std::string waiting = dir_ + "/waiting", told = dir_ + "/told", asked = dir_ + "/asked";
        ASSERT_NO_FATAL_FAILURE(StartHeldAtCommitQuestion(held, std::chrono::seconds(600), [](const Run&) {
            TakeTheWholeFile();
            StampAMinuteLater();
        }));
        Start(other, [&](const Run&) {
            TakeTheWholeFile();
            EndTheWait(end, "RowWaitSeconds", waiting, told);
            AnswerEachQuestion(IDD_UPDATE_WITH_ALL, IDC_UPDATE_TEXT, asked, [](HWND dialog) {
                automation::ClickControl(dialog, IDC_UPDATE_THIS);
                automation::PressButton(dialog, IDOK);
            });
            automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
            automation::AllowUnusedAnswers();
        });
        int status = 0;
        pid_t ended = 0;
        if (end == End::kOtherCommits) {
            // The first run is released only once the second tells its wait.
            ended = WaitUntilTold(other[0].pid, waiting, std::chrono::seconds(120), &status);
            EXPECT_EQ(ended, 0) << "the second run ended while the first was open, status " << status;
        } else {
            ASSERT_EQ(waitpid(other[0].pid, &status, 0), other[0].pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
            EXPECT_EQ(waitpid(held[0].pid, &status, WNOHANG), 0) << "the held run ended before the other";
        }
        EXPECT_EQ(ReadFile(waiting).find("Waiting for another user, whose run writes to the model 'Orders'"),
                  0u)
            << ReadFile(waiting);
        EXPECT_EQ(FileExists(told), end == End::kBound) << "the box said why the run stopped";
        ReleaseHeld();
        ExpectSucceeded(held[0].pid);
        if (end == End::kOtherCommits && ended == 0) {
            ExpectSucceeded(other[0].pid);
        }
        EXPECT_EQ(ReadFile(asked).find("The object 'Entity \"ENT0\"' has been modified by ADMIN"),
                  end == End::kOtherCommits ? 0 : std::string::npos)
            << ReadFile(asked);
        ExpectTheProgressBoxTellsTheWait(waiting, end);
        ReconnectAsAdmin();
        const bool secondCommitted = end == End::kOtherCommits;
        EXPECT_EQ(Count("MCDENTT", "LABL='First label'"), secondCommitted ? 0 : 1);
        EXPECT_EQ(Count("MCDENTT", "LABL='Second label'"), secondCommitted ? 1 : 0);
    }
};

TEST_P(RowWaitTest, AWaitOnAnotherUsersRowsIsToldAndEndsWhenThatRunCommits) {
    BothRelabelOneEntity(End::kOtherCommits);
}

TEST_P(RowWaitTest, AWaitOnAnotherUsersRowsEndsAtItsBoundWithABoxAndNothingCommitted) {
    BothRelabelOneEntity(End::kBound);
}

TEST_P(RowWaitTest, CancelEndsAWaitOnAnotherUsersRowsAndNothingIsCommitted) {
    BothRelabelOneEntity(End::kCancel);
}

// Two runs on one model that both change its description and its sub-model's: the second
// waits for the first, which sits at its commit question, and ends after it. Each run reads
// the texts it replaces once the rows are its own, so the first's texts go when the second
// replaces them: none stays in the dictionary named by no row.
TEST_P(RowWaitTest, TwoRunsReplacingOneModelsTextsLeaveNoTextWithoutItsRow) {
    std::vector<Run> held = {ExtractedFile("FIRST")}, other = {ExtractedFile("SECOND")};
    for (auto& [run, who] : {std::pair{&held[0], "First"}, std::pair{&other[0], "Second"}}) {
        ASSERT_TRUE(EditModelFile(run->path, {{"QELMODL", "@", "2"},
                                              {"QELMODL", "DESC", std::string(who) + " model text"},
                                              {"QELSUBM", "@", "2"},
                                              {"QELSUBM", "DESC", std::string(who) + " sub-model text"}}));
    }
    const std::string waiting = dir_ + "/waiting", told = dir_ + "/told";
    ASSERT_NO_FATAL_FAILURE(
        StartHeldAtCommitQuestion(held, std::chrono::seconds(600), [](const Run&) { TakeTheWholeFile(); }));
    Start(other, [&](const Run&) {
        TakeTheWholeFile();
        EndTheWait(End::kOtherCommits, "RowWaitSeconds", waiting, told);
        automation::AllowUnusedAnswers();
    });
    int status = 0;
    const pid_t ended = WaitUntilTold(other[0].pid, waiting, std::chrono::seconds(120), &status);
    EXPECT_EQ(ended, 0) << "the second run ended while the first was open, status " << status;
    ReleaseHeld();
    ExpectSucceeded(held[0].pid);
    if (ended == 0) {
        ExpectSucceeded(other[0].pid);
    }
    ReconnectAsAdmin();
    const auto texts = [](const std::string& like) {
        return QueryNumber("SELECT COUNT(*) FROM TXTS WHERE TDAT LIKE '" + like + "%'");
    };
    EXPECT_EQ(texts("First"), 0) << "the first run's texts stayed, named by no row";
    EXPECT_EQ(texts("Second"), 2);
    EXPECT_EQ(Count("MODL", "CODE='ORD' AND DSCR IN (SELECT BLBJ FROM TXTS WHERE TDAT='Second model text')"),
              1);
    EXPECT_EQ(Count("SUBM", "DSCR IN (SELECT BLBJ FROM TXTS WHERE TDAT='Second sub-model text')"), 1);
    EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
}

// Two programs on one SQLite dictionary, which takes one writer at a time: a run that will
// write takes the file's write lock as it begins. The second of two runs waits there for the
// first, which sits at its commit question, told in its status bar, never with the driver's own
// words; the wait ends when the first commits (the second then runs to its end), at the bound
// the settings give ("RowWaitSeconds") with a box that says why, or at Cancel. At either of the
// last two the second commits nothing. Two runs started at once both complete.
class OneWriterTest : public RunConcurrencyTest {
protected:
    void HoldOneAndRunTheOther(End end) {
        std::vector<Run> held = Files({"HOLD"}), other = Files({"WAIT"});
        const std::string waiting = dir_ + "/waiting", told = dir_ + "/told", stopped = dir_ + "/stopped";
        ASSERT_NO_FATAL_FAILURE(StartHeldAtCommitQuestion(held, std::chrono::seconds(600)));
        const auto started = std::chrono::steady_clock::now();
        Start(other, [&](const Run&) {
            EndTheWait(end, "RowWaitSeconds", waiting, told);
            automation::OnMessageBox("The consolidation has not been completed.", [&]() -> int {
                WriteFile(stopped, MessagesText());
                return IDOK;
            });
            automation::AllowUnusedAnswers();
        });
        int status = 0;
        pid_t ended = 0;
        if (end == End::kOtherCommits) {
            // The first run is released only once the second tells its wait.
            ended = WaitUntilTold(other[0].pid, waiting, std::chrono::seconds(60), &status);
            EXPECT_EQ(ended, 0) << "the second run ended while the first was open, status " << status;
            ReleaseHeld();
            ExpectSucceeded(held[0].pid);
            if (ended == 0) {
                ExpectSucceeded(other[0].pid);
            }
        } else {
            ASSERT_EQ(waitpid(other[0].pid, &status, 0), other[0].pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
            // Told and bounded by the settings, not by the driver's long wait.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
            EXPECT_EQ(waitpid(held[0].pid, &status, WNOHANG), 0) << "the held run ended before the other";
            EXPECT_EQ(ReadFile(stopped).find("locked"), std::string::npos) << ReadFile(stopped);
            EXPECT_EQ(ReadFile(stopped).find(
                          "Another user's run writes to this dictionary and has not ended within 1 "
                          "seconds. Nothing was changed") != std::string::npos,
                      end == End::kBound)
                << ReadFile(stopped);
            ReleaseHeld();
            ExpectSucceeded(held[0].pid);
        }
        EXPECT_EQ(ReadFile(waiting).find("Waiting for another user, whose run writes to this dictionary"), 0u)
            << ReadFile(waiting);
        ExpectTheProgressBoxTellsTheWait(waiting, end);
        EXPECT_EQ(FileExists(told), end == End::kBound) << "the box said why the run stopped";
        ReconnectAsAdmin();
        EXPECT_EQ(Count("MODL", "CODE='HOLD'"), 1);
        EXPECT_EQ(Count("MODL", "CODE='WAIT'"), end == End::kOtherCommits ? 1 : 0);
        if (end == End::kOtherCommits) {
            ExpectModelsWhole({held[0], other[0]});
        }
    }
};

TEST_P(OneWriterTest, ARunWaitsToldForAnotherUsersRunAndRunsOnceThatRunCommits) {
    HoldOneAndRunTheOther(End::kOtherCommits);
}

TEST_P(OneWriterTest, AWaitForAnotherUsersRunEndsAtItsBoundWithABoxAndNothingCommitted) {
    HoldOneAndRunTheOther(End::kBound);
}

TEST_P(OneWriterTest, CancelEndsAWaitForAnotherUsersRunAndNothingIsCommitted) {
    HoldOneAndRunTheOther(End::kCancel);
}

// Another program reading the SQLite file (another user's extraction or comparison): its open
// read transaction holds the file's read lock until it ends.
class OtherReader {
public:
    explicit OtherReader(const DataSource& source) {
        std::int32_t models = -1;
        ok_ = odbc::Succeeded(odbc::AllocEnv(&env_)) && odbc::Succeeded(odbc::AllocConnect(env_, &dbc_)) &&
              odbc::Succeeded(odbc::DataSourceConnect(dbc_, source.name, "Timeout=200")) &&
              odbc::Succeeded(odbc::SetAutoCommit(dbc_, false)) &&
              odbc::Succeeded(odbc::AllocStmt(dbc_, &stmt_)) &&
              odbc::Succeeded(odbc::BindColLong(stmt_, 1, &models)) &&
              odbc::Succeeded(odbc::ExecDirect(stmt_, "SELECT COUNT(*) FROM MODL")) &&
              odbc::Succeeded(odbc::Fetch(stmt_)) && odbc::Succeeded(odbc::CloseCursor(stmt_));
    }
    ~OtherReader() {
        if (stmt_ != nullptr) {
            odbc::DropStmt(stmt_);
        }
        if (dbc_ != nullptr) {
            odbc::Transact(env_, dbc_, false);
            odbc::Disconnect(dbc_);
            odbc::FreeConnect(dbc_);
        }
        if (env_ != nullptr) {
            odbc::FreeEnv(env_);
        }
    }
    OtherReader(const OtherReader&) = delete;
    OtherReader& operator=(const OtherReader&) = delete;
    bool Reading() const { return ok_; }

private:
    odbc::Handle env_ = nullptr, dbc_ = nullptr;
    odbc::Statement* stmt_ = nullptr;
    bool ok_ = false;
};

// A run that has written waits at its commit on another program still reading the file: its
// wait and the box at its bound say so, not that another run changed the same objects.
TEST_P(OneWriterTest, ARunsCommitWaitingOnAnotherUsersReadingSaysSo) {
    std::vector<Run> other = Files({"WAIT"});
    const std::string waiting = dir_ + "/waiting", told = dir_ + "/told", stopped = dir_ + "/stopped";
    {
        const OtherReader reader(source_);
        ASSERT_TRUE(reader.Reading());
        Start(other, [&](const Run&) {
            EndTheWait(End::kBound, "RowWaitSeconds", waiting, told);
            automation::OnMessageBox("The consolidation has not been completed.", [&]() -> int {
                WriteFile(stopped, MessagesText());
                return IDOK;
            });
            automation::AllowUnusedAnswers();
        });
        int status = 0;
        ASSERT_EQ(waitpid(other[0].pid, &status, 0), other[0].pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
    }
    EXPECT_EQ(ReadFile(waiting).find("Waiting for another user, whose run reads this dictionary"), 0u)
        << ReadFile(waiting);
    EXPECT_NE(ReadFile(stopped).find("Another user's run reads this dictionary and has not ended within 1 "
                                     "seconds. Nothing was changed"),
              std::string::npos)
        << ReadFile(stopped);
    EXPECT_TRUE(FileExists(told)) << "the box said why the run stopped";
    ReconnectAsAdmin();
    EXPECT_EQ(Count("MODL", "CODE='WAIT'"), 0);
}

TEST_P(OneWriterTest, TwoRunsStartedAtOnceBothComplete) {
    std::vector<Run> runs = Files({"ALPHA", "BETA", "GAMMA"});
    Start(runs);
    for (const Run& run : runs) {
        ExpectSucceeded(run.pid);
    }
    ExpectModelsWhole(runs);
}

// A dictionary that lacks its counter rows (made before they came with the installation):
// both runs insert the first row of each counter at once, and both succeed.
class FreshDictionaryConcurrencyTest : public RunConcurrencyTest {
protected:
    FreshDictionaryConcurrencyTest() { firstModel_ = false; }
};

TEST_P(FreshDictionaryConcurrencyTest, BothRunsSucceedAsTheyCreateTheCounters) {
    ASSERT_TRUE(RunAndCommit("DELETE FROM SEQN WHERE SEQN<>'USER'"));
    ASSERT_EQ(Count("OBJT", "1=1"), 0);
    std::vector<Run> runs = Files({"ALPHA", "BETA"});
    Start(runs);
    for (const Run& run : runs) {
        ExpectSucceeded(run.pid);
    }
    ExpectModelsWhole(runs);
    EXPECT_EQ(Count("PROJ", "CODE='SAL'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, RunKillTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, RunConcurrencyTest, ::testing::Values(DbBackend::PostgreSQL), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, CreationWaitTest, ::testing::Values(DbBackend::PostgreSQL), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, SubmodelCreationTest, ::testing::Values(DbBackend::PostgreSQL),
                         BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, RowWaitTest, ::testing::Values(DbBackend::PostgreSQL), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, OneWriterTest, ::testing::Values(DbBackend::SQLite), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, FreshDictionaryConcurrencyTest, ::testing::Values(DbBackend::PostgreSQL),
                         BackendName);

}  // namespace
}  // namespace tq::test
