// The whole road of a conceptual and of a physical model through the running program, on
// both databases: consolidated from the menu and poked over DDE, compared, and extracted
// from the menu and by a DDE request, every dialog and box answered as a user or the
// modeller would.

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <set>
#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/install_dialog.h"
#include "foundation/messages/messages_window.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "resources/messages_window_ids.h"
#include "resources/repository_ids.h"
#include "resources/run_dialogs_ids.h"
#include "resources/shell_ids.h"
#include "shell/connection_settings.h"
#include "shell/dictionary_connection.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/pdm/pdm_file_builder.h"
#include "tests/shell/dde_peer_client.h"
#include "tests/shell/list_dialogs_fixture.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/messages_text.h"

namespace tq::test {
namespace {

class RunRoadTest : public ShellFixture, public ::testing::WithParamInterface<DbBackend> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        if (GetParam() == DbBackend::PostgreSQL) {
            TQ_REQUIRE_POSTGRES();
        }
        source_ = MakeTestDataSource(GetParam());
        ASSERT_FALSE(source_.name.empty());
        client_.emplace(root_);
        models_ = MakeScratchDir();
        WriteAppIniString("DefaultDtbs", "nowhere");  // starts without asking anything
        window_ = Start();
        ASSERT_NE(window_, nullptr);
        SetApplicationRunning(1);
        // The user connects to an installed dictionary.
        ConnectionSettings& s = CurrentConnection();
        s.loaded = TRUE;
        s.defaultDatabase = s.database = source_.name;
        s.defaultUser = s.user = source_.user.empty() ? "tq" : source_.user;
        s.defaultDictUser = s.dictUser = "ADMIN";
        s.password = source_.password;
        s.dictPassword = "Admin Pw";
        AnswerInstall("Admin Pw");
        ASSERT_EQ(ConnectDictionary(window_, FALSE, FALSE, FALSE), 1);
        ASSERT_TRUE(StartSequencesApart());
        ClearMessagesWindow();
    }
    // A command chosen from the menu, run to its end.
    void Choose(UINT command) {
        ASSERT_TRUE(automation::ChooseMenuItem(window_, command));
        automation::PumpMessages();
    }
    void TearDown() override {
        if (IsWindow(window_)) {
            EXPECT_EQ(Exit(window_), 0);
        }
        SetApplicationRunning(0);
        client_.reset();
        for (const std::string& answer : automation::PendingAnswers()) {
            ADD_FAILURE() << "unused answer: " << answer;
        }
        ShellFixture::TearDown();
    }

    static std::string Messages() { return MessagesText(); }
    void ExpectLines(std::initializer_list<const char*> lines) {
        const std::string text = Messages();
        for (const char* line : lines) {
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        }
        ClearMessagesWindow();
    }
    // A consolidation as its dialog offers it, from the menu or poked, creating a model (in
    // a new project, the model is created without a question of its own).
    static void AnswerNewModelConsolidation(bool newProject) {
        automation::OnDialogOpen(IDD_CONSOLIDATION,
                                 [](HWND dialog) { automation::PressButton(dialog, IDOK); });
        automation::AnswerMessageBox(newProject ? "create the project" : "Do you want to create it", IDYES);
        automation::AnswerMessageBox("commit the consolidation", IDYES);
        automation::AnswerMessageBox("update the consolidated file", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    }
    // The dictionary's name of the object of that code (in the model of that code).
    static std::string NameOf(const std::string& code, const std::string& model = "") {
        DbCursor c = AllocateCursor(nullptr);
        char name[31] = "";
        const std::string sql =
            "SELECT NAME FROM OBJT WHERE CODE='" + code + "'" +
            (model.empty() ? "" : " AND MODL=(SELECT MODL FROM MODL WHERE CODE='" + model + "')");
        const bool found = c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) &&
                           BindColumnString(c, 1, name, sizeof name) && FetchCursor(nullptr, c);
        if (c) {
            CloseCursor(c);
        }
        return found ? name : "<none>";
    }
    static void AnswerExtraction(const std::string& model, const std::string& folder, const std::string& name,
                                 const std::string& type = "CDM") {
        automation::OnDialogOpen(IDD_EXTRACTION, [=](HWND dialog) {
            lists::Choose(dialog, IDC_EXTR_PROJECT, "Sales");
            lists::Choose(dialog, IDC_EXTR_TYPE, type);
            lists::Choose(dialog, IDC_EXTR_MODEL, model);
            SetDlgItemText(dialog, IDC_EXTR_FOLDER, folder.c_str());
            SetDlgItemText(dialog, IDC_EXTR_FILE_NAME, name.c_str());
            automation::PressButton(dialog, IDOK);
        });
    }

    DataSource source_;
    HWND window_ = nullptr;
    std::optional<dde_peer::Client> client_;
    std::string models_;
};

// What differs between a consolidated file and its extraction.
const std::set<std::string> kStamps = {"@", "USER", "CDAT", "MDAT", "EDAT", "POID"};

TEST_P(RunRoadTest, AModelGoesInAndComesOutByTheMenuAndByDde) {
    // From the menu: the file dialog, the run's dialog and its questions.
    const std::string orders = models_ + "/orders.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(orders, 4));
    const std::string ordersAsWritten = ReadFile(orders);
    automation::AnswerNextFileDialog(orders);
    AnswerNewModelConsolidation(true);
    Choose(IDM_CONSOLIDATION);
    ExpectLines({"Consolidating the model CDM 'Orders' of the project 'Sales'", "End of the consolidation",
                 "Updating the file"});
    EXPECT_EQ(ReadFile(models_ + "/orders.cns"), ordersAsWritten);

    // Over DDE: the same without the file dialog; the poke is acknowledged.
    const std::string billing = models_ + "/billing.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(billing, 4, "Billing", "BIL"));
    AnswerNewModelConsolidation(false);
    EXPECT_EQ(client_->Poke("CONSOLIDATE", billing), "connected\nacknowledged\n");
    ExpectLines({"Consolidating the model CDM 'Billing' of the project 'Sales'", "End of the consolidation"});
    // Both roads stored the same model under its own name.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MODL"), 2);

    // The rewritten file compared with the dictionary: no difference, nothing written.
    const long stamp = QueryNumber("SELECT MAX(MDAT) FROM OBJT");
    automation::AnswerNextFileDialog(orders);
    automation::OnDialogOpen(IDD_COMPARISON, [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    automation::AnswerMessageBox("The comparison has been completed.", IDOK);
    Choose(IDM_COMPARISON);
    ExpectLines({"End of the comparison"});
    EXPECT_EQ(QueryNumber("SELECT MAX(MDAT) FROM OBJT"), stamp);

    // Extracted from the menu over an existing file, after the question.
    const std::string out = models_ + "/out.cdm";
    WriteFile(out, "old");
    AnswerExtraction("Orders", models_, "out.cdm");
    automation::AnswerMessageBox("already exists", IDYES);
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    Choose(IDM_EXTRACTION);
    ExpectLines({"End of the extraction"});
    EXPECT_EQ(CanonicalModelFile(out, kStamps), CanonicalModelFile(orders, kStamps));

    // Requested over DDE: the dialog shows, and the answer is the final file name.
    const std::string requested = models_ + "/requested.cdm";
    AnswerExtraction("Billing", models_, "requested.cdm");
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    EXPECT_EQ(client_->Request("EXTRACT -f=" + requested + " -t:cdm -p='Sales'"),
              "connected\nanswered " + requested + "\\x00\n");
    EXPECT_EQ(CanonicalModelFile(requested, kStamps), CanonicalModelFile(billing, kStamps));
}

// The same road for a physical model: consolidated from the menu with its questions, its
// tables and columns in the dictionary, compared, changed on both sides and asked about,
// then extracted from the menu and by a DDE request.
TEST_P(RunRoadTest, APhysicalModelGoesInAndComesOutByTheMenuAndByDde) {
    const std::string stock = models_ + "/stock.pdm";
    ASSERT_TRUE(GeneratePdmModelFile(stock, 3, false, "STK"));
    automation::AnswerNextFileDialog(stock);
    AnswerNewModelConsolidation(true);
    Choose(IDM_CONSOLIDATION);
    ExpectLines({"Consolidating the model PDM 'Generated STK' of the project 'Sales'",
                 "Consolidating the tables", "Consolidating the columns", "Consolidating the references",
                 "End of the consolidation", "Updating the file"});
    const std::string inModel =
        "EXISTS (SELECT 1 FROM OBJT O, MODL M WHERE O.MODL=M.MODL AND M.CODE='STK' AND ";
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDTABL WHERE " + inModel + "O.OBJT=MPDTABL.TABL)"), 3);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDCOLN WHERE " + inModel + "O.OBJT=MPDCOLN.COLN)"),
              3 * 2 + 2);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDREFR WHERE " + inModel + "O.OBJT=MPDREFR.REFR)"), 2);
    EXPECT_EQ(NameOf("T1", "STK"), "Table 1");

    // A second model poked over DDE, into the project that now exists.
    const std::string depot = models_ + "/depot.pdm";
    ASSERT_TRUE(GeneratePdmModelFile(depot, 2, false, "DEP"));
    AnswerNewModelConsolidation(false);
    EXPECT_EQ(client_->Poke("CONSOLIDATE", depot), "connected\nacknowledged\n");
    ExpectLines(
        {"Consolidating the model PDM 'Generated DEP' of the project 'Sales'", "End of the consolidation"});
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MODL"), 2);

    // The rewritten file compared with the dictionary: no difference, nothing written.
    const long stamp = QueryNumber("SELECT MAX(MDAT) FROM OBJT");
    automation::AnswerNextFileDialog(stock);
    automation::OnDialogOpen(IDD_COMPARISON, [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    automation::AnswerMessageBox("The comparison has been completed.", IDOK);
    Choose(IDM_COMPARISON);
    ExpectLines({"Comparing the model PDM 'Generated STK' of the project 'Sales'", "End of the comparison"});
    EXPECT_EQ(QueryNumber("SELECT MAX(MDAT) FROM OBJT"), stamp);

    // The first table renamed in the file and, since the file's extraction, in the
    // dictionary: the question names it, and the file's version is taken.
    const long extracted = static_cast<long>(time(nullptr)) - 3600;
    ASSERT_TRUE(EditModelFile(stock, {{"QELMODL", "EDAT", std::to_string(extracted)},
                                      {"QELTABL", "@", "2"},
                                      {"QELTABL", "NAME", "Stock table"}}));
    std::string asked;
    automation::AnswerNextFileDialog(stock);
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [&](HWND question) {
        char text[512] = "";
        GetDlgItemText(question, IDC_UPDATE_TEXT, text, sizeof text);
        asked = text;
        automation::ClickControl(question, IDC_UPDATE_THIS);
        automation::PressButton(question, IDOK);
    });
    automation::AnswerMessageBox("commit the consolidation", IDYES);
    automation::AnswerMessageBox("update the consolidated file", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    Choose(IDM_CONSOLIDATION);
    EXPECT_NE(asked.find("\"T0\"' has been modified by ADMIN"), std::string::npos) << asked;
    ExpectLines({"End of the consolidation"});
    EXPECT_EQ(NameOf("T0", "STK"), "Stock table");

    // Extracted from the menu: the file the consolidation rewrote, object for object.
    const std::string out = models_ + "/out.pdm";
    AnswerExtraction("Generated STK", models_, "out.pdm", "PDM");
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    Choose(IDM_EXTRACTION);
    ExpectLines({"Extracting the model PDM 'Generated STK' of the project 'Sales'", "Extracting the tables",
                 "End of the extraction"});
    const std::string extractedText = CanonicalModelFile(out, kStamps);
    EXPECT_NE(extractedText.find("NAME=Stock table "), std::string::npos) << extractedText;
    EXPECT_EQ(extractedText, CanonicalModelFile(stock, kStamps));

    // Requested over DDE.
    const std::string requested = models_ + "/requested.pdm";
    AnswerExtraction("Generated DEP", models_, "requested.pdm", "PDM");
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    EXPECT_EQ(client_->Request("EXTRACT -f=" + requested + " -t:pdm -p='Sales'"),
              "connected\nanswered " + requested + "\\x00\n");
    EXPECT_EQ(CanonicalModelFile(requested, kStamps), CanonicalModelFile(depot, kStamps));
}

// An object changed in the file and, since the file's extraction, in the dictionary: the
// menu's run asks about it, Display shows both versions, and the dictionary follows the
// answer, Cancel leaving it and the file as they were; each run that goes through rewrites
// the file, so each round edits it afresh.
TEST_P(RunRoadTest, AnObjectChangedOnBothSidesIsShownAndTheAnswerDecides) {
    const std::string orders = models_ + "/orders.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(orders, 4));
    automation::AnswerNextFileDialog(orders);
    AnswerNewModelConsolidation(true);
    Choose(IDM_CONSOLIDATION);
    ClearMessagesWindow();
    std::string inDictionary = "Entity 0";
    ASSERT_EQ(NameOf("ENT0"), inDictionary);

    struct Round {
        const char* fileName;
        int answer;  // IDCANCEL: Cancel
        const char* nameAfter;
    };
    const Round rounds[] = {
        {"Entity kept in the dictionary", IDC_UPDATE_NOT_THIS, "Entity 0"},
        {"Entity taken from the file", IDC_UPDATE_THIS, "Entity taken from the file"},
        {"Entity of a cancelled run", IDCANCEL, "Entity taken from the file"},
    };
    for (const Round& r : rounds) {
        // The file says the entity changed, and that it was extracted an hour before the
        // dictionary's last change.
        const long extracted = static_cast<long>(time(nullptr)) - 3600;
        ASSERT_TRUE(EditModelFile(orders, {{"QELMODL", "EDAT", std::to_string(extracted)},
                                           {"QELENTT", "@", "2"},
                                           {"QELENTT", "NAME", r.fileName}}));
        std::string asked, shown, nameRow;
        automation::AnswerNextFileDialog(orders);
        automation::OnDialogOpen(IDD_CONSOLIDATION,
                                 [](HWND dialog) { automation::PressButton(dialog, IDOK); });
        automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [&, answer = r.answer](HWND question) {
            char text[512] = "";
            GetDlgItemText(question, IDC_UPDATE_TEXT, text, sizeof text);
            asked = text;
            automation::OnDialogOpen(IDD_OBJECT_DIFFERENCES, [&](HWND differences) {
                char caption[128] = "";
                GetWindowText(differences, caption, sizeof caption);
                shown = caption;
                RecordTable* table = GetListControlTable(differences, IDC_DIFF_LIST);
                char file[64] = "", dictionary[64] = "";
                if (table != nullptr && CountTableRows(table) > 0) {
                    FormatTableCell(table, 0, 1, file, 60);
                    FormatTableCell(table, 0, 2, dictionary, 60);
                }
                nameRow = std::string(file) + "|" + dictionary;
                automation::PressButton(differences, IDOK);
            });
            automation::PressButton(question, IDC_UPDATE_DISPLAY);
            if (answer == IDCANCEL) {
                automation::PressButton(question, IDCANCEL);
                return;
            }
            automation::ClickControl(question, answer);
            automation::PressButton(question, IDOK);
        });
        const std::string fileBefore = ReadFile(orders);
        if (r.answer != IDCANCEL) {
            automation::AnswerMessageBox("commit the consolidation", IDYES);
            automation::AnswerMessageBox("update the consolidated file", IDYES);
            automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        } else {
            automation::AnswerMessageBox("The consolidation has not been completed.", IDOK);
        }
        Choose(IDM_CONSOLIDATION);
        EXPECT_NE(asked.find("The object 'Entity \"ENT0\"' has been modified by ADMIN"), std::string::npos)
            << r.fileName << ": " << asked;
        EXPECT_EQ(shown, "Entity \"ENT0\"") << r.fileName;
        EXPECT_EQ(nameRow, std::string(r.fileName) + "|" + inDictionary) << r.fileName;
        inDictionary = r.nameAfter;
        EXPECT_EQ(NameOf("ENT0"), r.nameAfter) << r.fileName;
        if (r.answer == IDCANCEL) {
            EXPECT_EQ(ReadFile(orders), fileBefore);  // nothing to rewrite
            ClearMessagesWindow();
        } else {
            ExpectLines({"End of the consolidation"});
        }
    }
}

// Another program on the same dictionary never waits on this one while it waits on its user:
// neither after a command of the menu or a peer's request, nor while a run's dialog is open.
TEST_P(RunRoadTest, NoCommandLeavesTheDictionaryHeldWhileTheProgramIdles) {
    auto idle = [&](const std::string& when) {
        automation::PumpMessages();
        EXPECT_EQ(WhatKeepsAnotherUserWaiting(source_, GetParam()), "") << when;
    };
    auto idleIn = [&](const std::string& when) {
        return [=](HWND dialog) {
            idle(when);
            automation::PressButton(dialog, IDOK);
        };
    };
    const std::string orders = models_ + "/orders.cdm", billing = models_ + "/billing.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(orders, 4));
    ASSERT_TRUE(GenerateCdmModelFile(billing, 4, "Billing", "BIL"));

    automation::AnswerNextFileDialog(orders);
    automation::OnDialogOpen(IDD_CONSOLIDATION, idleIn("in the consolidation dialog"));
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("commit the consolidation", IDYES);
    automation::AnswerMessageBox("update the consolidated file", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    Choose(IDM_CONSOLIDATION);
    idle("after a consolidation from the menu");

    AnswerNewModelConsolidation(false);
    EXPECT_EQ(client_->Poke("CONSOLIDATE", billing), "connected\nacknowledged\n");
    idle("after a consolidation poked by a peer");

    automation::AnswerNextFileDialog(orders);
    automation::OnDialogOpen(IDD_COMPARISON, idleIn("in the comparison dialog"));
    automation::AnswerMessageBox("The comparison has been completed.", IDOK);
    Choose(IDM_COMPARISON);
    idle("after a comparison");

    automation::OnDialogOpen(IDD_EXTRACTION, [&](HWND dialog) {
        lists::Choose(dialog, IDC_EXTR_PROJECT, "Sales");
        lists::Choose(dialog, IDC_EXTR_MODEL, "Orders");
        SetDlgItemText(dialog, IDC_EXTR_FOLDER, models_.c_str());
        SetDlgItemText(dialog, IDC_EXTR_FILE_NAME, "out.cdm");
        idleIn("in the extraction dialog")(dialog);
    });
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    Choose(IDM_EXTRACTION);
    idle("after an extraction from the menu");

    AnswerExtraction("Billing", models_, "requested.cdm");
    automation::AnswerMessageBox("The extraction has been completed.", IDOK);
    EXPECT_EQ(client_->Request("EXTRACT -f=" + models_ + "/requested.cdm -t:cdm -p='Sales'"),
              "connected\nanswered " + models_ + "/requested.cdm\\x00\n");
    idle("after an extraction requested by a peer");

    automation::OnDialogOpen(IDD_PROJECTS_LIST, [&](HWND dialog) {
        automation::OnDialogOpen(IDD_MODELS_LIST, idleIn("in the models list opened from the projects list"));
        lists::Grid{dialog, IDC_PROJ_GRID}.Select("Sales");
        lists::Press(dialog, IDC_PROJ_MODELS);
        idleIn("in the projects list")(dialog);
    });
    Choose(IDM_PROJECTS);
    idle("after the projects list");
}

// A named pipe chosen as the model file is refused at once, with the box that names it: the
// program never waits inside the file's open for a writer that will not come, and the
// dictionary stays as it was.
TEST_P(RunRoadTest, ANamedPipeChosenAsTheModelFileIsRefusedAtOnce) {
    const std::string path = models_ + "/pipe.cdm";
    FifoWatchdog pipe(path, std::chrono::seconds(10));
    ASSERT_TRUE(pipe.Made());
    for (const UINT command : {IDM_CONSOLIDATION, IDM_COMPARISON}) {
        automation::AnswerNextFileDialog(path);
        automation::AnswerMessageBox("Can't open the file '" + path + "'", IDOK);
        Choose(command);
    }
    pipe.Done();
    EXPECT_FALSE(pipe.Waited()) << "a command waited for the pipe's other end";
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MODL"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, RunRoadTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
