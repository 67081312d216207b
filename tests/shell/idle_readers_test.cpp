// A program that has read the dictionary and then waits on its user keeps no other program
// waiting: every reader outside a run ends its read transaction once it has its rows. On
// SQLite a session still inside one holds the file's read lock, and another program's commit
// waits on it until it gives up; on PostgreSQL a session idle in a transaction holds its
// locks against any change of the tables (an upgrade) for as long as it idles.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "foundation/color_chooser.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/message_boxes.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"
#include "repository/class_objects.h"
#include "repository/run_context.h"
#include "resources/dialogs_ids.h"
#include "resources/dictionary_users_ids.h"
#include "resources/run_dialogs_ids.h"
#include "resources/users_dialog_ids.h"
#include "shell/extraction_dialog.h"
#include "shell/model_pickers.h"
#include "shell/submodels_dialog.h"
#include "shell/user_picker.h"
#include "shell/users_dialog.h"
#include "tests/shell/list_dialogs_fixture.h"

namespace tq::test {
namespace {

using namespace lists;

class IdleReadersTest : public ListDialogsTest {
protected:
    void SetUp() override {
        ListDialogsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        MakeTwoProjects();
        MakeModel("Sales", "Orders", "");
    }

    // What another program meets while this one idles; empty when it goes on at once.
    std::string Held() const { return WhatKeepsAnotherUserWaiting(source_, GetParam()); }
};

// A reader, driven as the user drives it: `idle` is called while it waits on the user after
// it has read its rows.
struct Reader {
    const char* name;
    std::function<void(const std::function<void()>& idle)> drive;
};

// Opens the dialog, lets it read and settle, does what `act` does in it (a change that
// reads again), calls `idle` and then cancels it.
std::function<void(const std::function<void()>&)> Dialog(int dialogId, std::function<void()> show,
                                                         std::function<void(HWND)> act = nullptr) {
    return [=](const std::function<void()>& idle) {
        automation::OnDialogOpen(dialogId, [=](HWND dialog) {
            automation::PumpMessages();
            if (act) {
                act(dialog);
                automation::PumpMessages();
            }
            idle();
            automation::PressButton(dialog, IDCANCEL);
        });
        show();
    };
}

TEST_P(IdleReadersTest, NoReaderKeepsAnotherProgramWaitingWhileItIdles) {
    const Reader readers[] = {
        {"the login", [](const std::function<void()>& idle) { idle(); }},
        {"the projects list", Dialog(IDD_PROJECTS_LIST, [] { ShowProjectsDialog(nullptr); })},
        {"the projects list checking a typed author",
         Dialog(
             IDD_PROJECTS_LIST, [] { ShowProjectsDialog(nullptr); },
             [](HWND dialog) {
                 Grid grid{dialog, IDC_PROJ_GRID};
                 grid.Select("Sales");
                 automation::SetField(dialog, IDC_PROJ_AUTHOR, "TIGER");
                 grid.Click(0, grid.Find("stock"));
             })},
        {"the box after the projects list asked whether a project holds models",
         [](const std::function<void()>& idle) {
             automation::OnMessageBox("still holds some models", [idle] {
                 idle();
                 return IDOK;
             });
             automation::OnDialogOpen(IDD_PROJECTS_LIST, [](HWND dialog) {
                 automation::PumpMessages();
                 Grid{dialog, IDC_PROJ_GRID}.Select("Sales");
                 Press(dialog, IDC_LIST_DELETE);
                 automation::PressButton(dialog, IDCANCEL);
             });
             ShowProjectsDialog(nullptr);
         }},
        {"the box after the projects list looked for a typed author",
         [](const std::function<void()>& idle) {
             automation::OnMessageBox("READER' won't be able to modify", [idle] {
                 idle();
                 return IDOK;
             });
             automation::OnDialogOpen(IDD_PROJECTS_LIST, [](HWND dialog) {
                 automation::PumpMessages();
                 Grid grid{dialog, IDC_PROJ_GRID};
                 grid.Select("Sales");
                 automation::SetField(dialog, IDC_PROJ_AUTHOR, "READER");
                 grid.Click(0, grid.Find("stock"));
                 automation::PressButton(dialog, IDCANCEL);
             });
             ShowProjectsDialog(nullptr);
         }},
        {"the models list showing another project",
         Dialog(
             IDD_MODELS_LIST, [] { ShowModelsDialog(nullptr, nullptr); },
             [](HWND dialog) { Choose(dialog, IDC_MODL_PROJECT, "stock"); })},
        {"the models list with its project list",
         Dialog(IDD_MODELS_LIST, [] { ShowModelsDialog(nullptr, nullptr); })},
        {"the sub-models list with its project and model lists",
         Dialog(IDD_SUBMODELS_LIST, [] { ShowSubModelsDialog(nullptr, nullptr, nullptr, nullptr); })},
        {"the users list", Dialog(IDD_USERS, [] { ShowUsersDialog(nullptr); })},
        {"the project picker",
         Dialog(IDD_PICK_PROJECT, [] { PickProject(nullptr, nullptr, nullptr, nullptr); })},
        {"the model picker", Dialog(IDD_PICK_MODEL,
                                    [] {
                                        char name[31] = "";
                                        PickModel(nullptr, "Sales", "CDM", name, nullptr, nullptr);
                                    })},
        {"the user picker", Dialog(IDD_PICK_USER,
                                   [] {
                                       std::int32_t id = 0;
                                       PickDictionaryUser(nullptr, &id, nullptr);
                                   })},
        {"the extraction dialog's lists", Dialog(IDD_EXTRACTION,
                                                 [] {
                                                     RunContext run{};
                                                     InitRunContext(&run);
                                                     RunExtractionDialog(nullptr, &run);
                                                 })},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        bool idled = false;
        reader.drive([&] {
            idled = true;
            EXPECT_EQ(Held(), "");
        });
        EXPECT_TRUE(idled);
        // And once it is closed again.
        EXPECT_EQ(Held(), "");
    }
}

// Rows read as any reader reads them, its cursor closed: the transaction stays open.
void ReadModelCodes() {
    const DbCursor cursor = OpenTextStatementCursor(nullptr, "SELECT CODE FROM MODL");
    ASSERT_NE(cursor, 0);
    ASSERT_TRUE(ExecuteCursor(nullptr, cursor));
    while (FetchCursor(nullptr, cursor)) {
    }
    CloseCursor(cursor);
}

// Whatever box or dialog waits on the user after a read, the read ends before the wait,
// unless the transaction is still in hand: a run's, or that of the failed statement whose
// error box it is.
TEST_P(IdleReadersTest, NoBoxOrDialogKeepsAReadOpenWhileItWaits) {
    struct Wait {
        const char* name;
        std::function<void(const std::function<void()>& idle)> open;
        bool readEnds;
    };
    auto onBox = [](const char* text, const std::function<void()>& idle) {
        automation::OnMessageBox(text, [idle] {
            idle();
            return IDOK;
        });
    };
    auto onDialog = [](int templateId, const std::function<void()>& idle) {
        automation::OnDialogOpen(templateId, [idle](HWND dialog) {
            idle();
            automation::PressButton(dialog, IDCANCEL);
        });
    };
    const Wait waits[] = {
        {"the program's own error box",
         [&](const std::function<void()>& idle) {
             onBox("class object 7fff0001 undefined", idle);
             EXPECT_EQ(CreateClassObject(0x7fff0001), nullptr);
         },
         true},
        {"a notice",
         [&](const std::function<void()>& idle) {
             onBox("still holds some models", idle);
             ShowInfoBox(nullptr, IDS_PROJECT_HAS_MODELS);
         },
         true},
        {"the file dialog",
         [&](const std::function<void()>& idle) {
             onDialog(IDD_FILE_DIALOG, idle);
             char path[260] = "";
             EXPECT_EQ(RunFileDialog(nullptr, 0, "*.txt|*.txt|", path), 0);
         },
         true},
        {"the colour dialog",
         [&](const std::function<void()>& idle) {
             onDialog(IDD_COLOR_DIALOG, idle);
             DWORD colour = 0;
             EXPECT_EQ(ChooseColorDialog(nullptr, &colour), 0);
         },
         true},
        {"a box in a run",
         [&](const std::function<void()>& idle) {
             const RunHoldsTransaction run;
             onBox("class object 7fff0002 undefined", idle);
             CreateClassObject(0x7fff0002);
         },
         false},
        {"the SQL error box of a failed read",
         [&](const std::function<void()>& idle) {
             onBox("nosuchcolumn", idle);
             EXPECT_FALSE(ExecuteSqlText(nullptr, "SELECT nosuchcolumn FROM MODL"));
         },
         false},
    };
    for (const Wait& wait : waits) {
        SCOPED_TRACE(wait.name);
        ASSERT_NO_FATAL_FAILURE(ReadModelCodes());
        EXPECT_NE(Held(), "") << "the read holds nothing";
        bool idled = false;
        wait.open([&] {
            idled = true;
            EXPECT_EQ(Held().empty(), wait.readEnds) << Held();
        });
        EXPECT_TRUE(idled);
        // A read the wait kept is the reader's to end, and ends.
        EndReadTransaction(nullptr);
        EXPECT_EQ(Held(), "");
    }
}

// A list that cannot keep a row it has read (memory runs out) stops there and closes its
// cursor: whichever allocation of a list's filling fails, the read ends as the dialog waits.
TEST_P(IdleReadersTest, AListThatRunsOutOfMemoryEndsItsRead) {
    OnSubmodels([](HWND dialog, Grid grid) {
        Press(dialog, IDC_LIST_NEW);
        grid.Type(0, grid.Current(), "Overview");
        Press(dialog, kOk);
    });
    ASSERT_EQ(ShowSubModelsDialog(nullptr, nullptr, nullptr, nullptr), 1);
    // Opens the list, calls `arm` just before it is filled, and calls `idle` as it waits.
    using Drive = std::function<void(const std::function<void()>& arm, const std::function<void()>& idle)>;
    auto opened = [](int dialogId, std::function<void()> show) -> Drive {
        return [=](const std::function<void()>& arm, const std::function<void()>& idle) {
            automation::OnDialogOpen(dialogId, [idle](HWND dialog) {
                idle();
                automation::PressButton(dialog, IDCANCEL);
            });
            arm();
            show();
        };
    };
    auto refilled = [](int dialogId, std::function<void()> show, int comboId) -> Drive {
        return [=](const std::function<void()>& arm, const std::function<void()>& idle) {
            automation::OnDialogOpen(dialogId, [=](HWND dialog) {
                automation::PumpMessages();
                Choose(dialog, comboId, "stock");
                arm();
                Choose(dialog, comboId, "Sales");
                idle();
                automation::PressButton(dialog, IDCANCEL);
            });
            show();
        };
    };
    const std::pair<const char*, Drive> fills[] = {
        {"the projects list", opened(IDD_PROJECTS_LIST, [] { ShowProjectsDialog(nullptr); })},
        {"the models list",
         refilled(
             IDD_MODELS_LIST, [] { ShowModelsDialog(nullptr, nullptr); }, IDC_MODL_PROJECT)},
        {"the sub-models list",
         refilled(
             IDD_SUBMODELS_LIST, [] { ShowSubModelsDialog(nullptr, nullptr, nullptr, nullptr); },
             IDC_SUBM_PROJECT)},
    };
    for (const auto& [name, drive] : fills) {
        SCOPED_TRACE(name);
        int boxes = 0;
        for (int skip = 0; skip < 500; ++skip) {
            SCOPED_TRACE("allocation " + std::to_string(skip));
            automation::OnMessageBox("Can't allocate enough memory", [&] {
                ++boxes;
                return IDOK;
            });
            automation::AllowUnusedAnswers();
            std::optional<bool> failed;  // once the failures are stopped
            auto stopFailing = [&] {
                if (!failed) {
                    failed = !test_hooks::AllocationFailureAhead();
                    test_hooks::FailNextAllocations(0);
                }
            };
            drive([skip] { test_hooks::FailAllocationAfter(skip); },
                  [&] {
                      stopFailing();
                      EXPECT_EQ(Held(), "");
                  });
            stopFailing();
            automation::ClearAnswers();
            EXPECT_EQ(Held(), "");
            if (!*failed) {
                break;  // the whole filling went through
            }
        }
        EXPECT_GT(boxes, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, IdleReadersTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
