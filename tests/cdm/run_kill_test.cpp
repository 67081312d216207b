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
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cdm/cdm_extraction.h"
#include "cdm/cdm_run_engines.h"
#include "dictionary_db/db_connection.h"
#include "foundation/messages_window.h"
#include "platform/user/automation.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/model_file_rewrite.h"
#include "repository/run_drivers.h"
#include "repository/run_progress.h"
#include "repository/selection_set.h"
#include "resources/messages_window_ids.h"
#include "tests/cdm/cdm_db_fixture.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/folder_listing.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

std::string MessagesText() {
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    if (edit == nullptr) {
        return "";
    }
    std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
    GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

// Every row of every table as text, sorted within each table.
std::string DumpDictionary(DbBackend backend) {
    const char* listing = backend == DbBackend::SQLite
                              ? "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"
                              : "SELECT table_name FROM information_schema.tables "
                                "WHERE table_schema=current_schema() ORDER BY table_name";
    std::vector<std::string> tables;
    {
        DbCursor c = AllocateCursor(nullptr);
        char name[256] = "";
        if (c && ExecuteSqlTextOnCursor(nullptr, c, listing) && BindColumnString(c, 1, name, sizeof name)) {
            while (FetchCursor(nullptr, c)) {
                tables.emplace_back(name);
            }
        }
        if (c) {
            CloseCursor(c);
        }
    }
    std::string dump;
    for (const std::string& table : tables) {
        DbCursor c = AllocateCursor(nullptr);
        const std::string sql = "SELECT * FROM " + table;
        std::vector<std::string> rows;
        if (c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str())) {
            const int columns = GetResultColumnCount(c);
            std::vector<std::vector<char>> cells(static_cast<size_t>(std::max(columns, 0)),
                                                 std::vector<char>(4096));
            bool bound = true;
            for (int i = 0; i < columns; ++i) {
                bound = bound && BindColumnString(c, i + 1, cells[i].data(), 4096);
            }
            for (;;) {
                for (auto& cell : cells) {
                    cell[0] = '\0';
                }
                if (!bound || !FetchCursor(nullptr, c)) {
                    break;
                }
                std::string row;
                for (const auto& cell : cells) {
                    row += cell.data();
                    row += '|';
                }
                rows.push_back(row);
            }
        } else {
            rows.push_back("<unreadable>");
        }
        if (c) {
            CloseCursor(c);
        }
        std::sort(rows.begin(), rows.end());
        dump += "== " + table + "\n";
        for (const std::string& row : rows) {
            dump += row + "\n";
        }
    }
    return dump;
}

bool FileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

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

class RunKillTest : public CdmDbTest {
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

    std::string dir_;
};

TEST_P(RunKillTest, KilledBeforeTheCommitTheDictionaryIsAsBefore) {
    const std::string path = dir_ + "/killed.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(path, 6, "Killed", "KIL", 5000, true));
    const std::string file = ReadFile(path);
    const std::string before = DumpDictionary(GetParam());
    ASSERT_NE(before.find("Orders"), std::string::npos) << "the dump reads the rows";
    for (Point point : {Point::kMidSection, Point::kGraphics, Point::kCommitQuestion}) {
        SCOPED_TRACE(static_cast<int>(point));
        KillAt(point, path);
        EXPECT_EQ(DumpDictionary(GetParam()), before);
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

// Two programs consolidating two models into one dictionary at the same time (a SQLite
// dictionary takes one writer at a time).
using RunConcurrencyTest = RunKillTest;

TEST_P(RunConcurrencyTest, TwoConsolidationsAtOnceNeverShareAnId) {
    const std::vector<std::pair<std::string, long>> models = {{"ALPHA", 10000}, {"BETA", 10000}};
    std::vector<std::string> paths;
    for (const auto& [code, first] : models) {
        paths.push_back(dir_ + "/" + code + ".cdm");
        ASSERT_TRUE(GenerateCdmModelFile(paths.back(), 40, "Model " + code, code, first, true));
    }
    DiscardDictionaryConnection(nullptr);
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (const std::string& path : paths) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ConnectForkedChild();
            automation::AnswerMessageBox("Do you want to create it", IDYES);
            automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
            const int result = Consolidate(path);
            std::fflush(nullptr);
            _exit(result == 1 ? 0 : 2);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    ReconnectAsAdmin();
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT"), QueryNumber("SELECT COUNT(DISTINCT OBJT) FROM OBJT"));
    const std::set<std::string> stamps = {"@", "USER", "CDAT", "MDAT", "EDAT", "POID"};
    for (size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(models[i].first);
        RunContext run{};
        InitExtractionContext(&run);
        CopyStringN(run.modelType, "CDM", 3);
        run.modelId = QueryNumber("SELECT MODL FROM MODL WHERE CODE='" + models[i].first + "'");
        const std::string back = dir_ + "/" + models[i].first + ".back.cdm";
        CopyStringN(run.filePath, back.c_str(), kPathChars - 1);
        ASSERT_EQ(ExtractCdmModelFile(nullptr, &run, 1), 1);
        EXPECT_EQ(CanonicalModelFile(back, stamps), CanonicalModelFile(paths[i], stamps));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RunKillTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, RunConcurrencyTest, ::testing::Values(DbBackend::PostgreSQL), BackendName);

}  // namespace
}  // namespace tq::test
