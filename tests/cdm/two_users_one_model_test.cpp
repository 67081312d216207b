// Two users' runs on one model at once: the second user's run starts while the first user's
// sits at "Do you want to commit the consolidation ?", and meets what the first changed. It
// waits for the first run to end (on PostgreSQL where their work meets, on SQLite, which takes
// one writer at a time, as it begins), then asks what it would have asked had it started
// after the first run, and each answer decides as it would have then. Nothing either user
// wrote is lost unasked, and the dictionary keeps its invariants.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "resources/repository_ids.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/cdm/two_programs_fixture.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class TwoUsersTest : public RunConcurrencyTest {
protected:
    // What the second user's run did: how it ended (0 completed, 2 not), the questions it was
    // asked and its Messages window.
    struct Second {
        int status = -1;
        std::string waiting;  // what its status bar said while it waited
        std::string asked;
        std::string messages;
    };

    // Both users extracted the model ORD and `edit` changed each file: `first` true for the
    // first user's. The first user's run is held at its commit question; the second's runs,
    // answering with `answer`, until it tells a wait for the first, which is then let go.
    Second RunBoth(const std::function<bool(const std::string& path, bool first)>& edit,
                   const std::function<void(const std::string& asked)>& answer) {
        std::vector<Run> held = {ExtractedFile("FIRST")}, other = {ExtractedFile("SECOND")};
        EXPECT_TRUE(edit(held[0].path, true));
        EXPECT_TRUE(edit(other[0].path, false));
        const std::string waiting = dir_ + "/waiting", asked = dir_ + "/asked", messages = dir_ + "/messages";
        StartHeldAtCommitQuestion(held, std::chrono::seconds(600), [](const Run&) {
            TakeTheWholeFile();
            StampAMinuteLater();
        });
        Start(other, [&](const Run&) {
            // Its end is answered below, after its log is noted.
            automation::ClearAnswers();
            TakeTheWholeFile();
            ShowWaitsInAStatusBar();
            // Nobody cancels these waits: only a hung run may end them.
            WriteAppIniInt("RowWaitSeconds", 600);
            WriteAppIniInt("CreationWaitSeconds", 600);
            test_hooks::OnRunPump([waiting] { NoteAWaitOnAnotherUser(waiting); });
            answer(asked);
            for (const char* end :
                 {"The consolidation has been completed.", "The consolidation has not been"}) {
                automation::OnMessageBox(end, [messages]() -> int {
                    WriteFile(messages, MessagesText());
                    return IDOK;
                });
            }
            automation::AllowUnusedAnswers();
        });
        Second second;
        const pid_t ended = WaitUntilTold(other[0].pid, waiting, std::chrono::seconds(120), &second.status);
        EXPECT_EQ(ended, 0) << "the second run did not wait for the first, status " << second.status;
        // What the second run asks, it asks of what the first committed.
        EXPECT_EQ(ReadFile(asked), "") << "asked before the first run ended";
        ReleaseHeld();
        ExpectSucceeded(held[0].pid);
        if (ended == 0) {
            EXPECT_EQ(waitpid(other[0].pid, &second.status, 0), other[0].pid);
        }
        second.status = WIFEXITED(second.status) ? WEXITSTATUS(second.status) : -1;
        second.waiting = ReadFile(waiting);
        second.asked = ReadFile(asked);
        second.messages = ReadFile(messages);
        ReconnectAsAdmin();
        EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
        return second;
    }

    static std::function<void(const std::string&)> AnswerConfirmations(int button) {
        return [button](const std::string& asked) {
            AnswerEachQuestion(IDD_CONFIRM_WITH_ALL, IDC_CONFIRM_TEXT, asked,
                               [button](HWND dialog) { automation::PressButton(dialog, button); });
        };
    }

    static long Id(const std::string& code) {
        return QueryNumber("SELECT OBJT FROM OBJT WHERE CODE='" + code + "'");
    }
};

// Both relabel the entity ENT0. The second run, which read the entity's row before the first
// committed, is asked whether to update it over the first user's change.
class LostUpdateTest : public TwoUsersTest {
protected:
    void BothRelabel(int choice, int button, int status, const std::string& label) {
        const auto relabel = [](const std::string& path, bool first) {
            return EditModelFile(
                path, {{"QELENTT", "@", "2", "CODE", "ENT0"},
                       {"QELENTT", "LABL", first ? "First label" : "Second label", "CODE", "ENT0"}});
        };
        const Second second = RunBoth(relabel, [choice, button](const std::string& asked) {
            AnswerEachQuestion(IDD_UPDATE_WITH_ALL, IDC_UPDATE_TEXT, asked, [choice, button](HWND dialog) {
                if (choice != 0) {
                    automation::ClickControl(dialog, choice);
                }
                automation::PressButton(dialog, button);
            });
        });
        EXPECT_EQ(second.status, status) << second.messages;
        // Once, naming the first user and when they changed it.
        EXPECT_EQ(second.asked.find("The object 'Entity \"ENT0\"' has been modified by ADMIN ("), 0u)
            << second.asked;
        EXPECT_EQ(second.asked.find(") after you'd extracted it.\n"), second.asked.size() - 28)
            << second.asked;
        EXPECT_EQ(Count("MCDENTT", "LABL='" + label + "'"), 1);
        EXPECT_EQ(Count("MCDENTT", "LABL IN ('First label','Second label')"), 1);
    }
};

TEST_P(LostUpdateTest, UpdatingOverTheOtherUsersChangeAskedWritesTheSecondLabel) {
    BothRelabel(IDC_UPDATE_THIS, IDOK, 0, "Second label");
}

TEST_P(LostUpdateTest, NotUpdatingKeepsTheFirstUsersLabel) {
    BothRelabel(IDC_UPDATE_NOT_THIS, IDOK, 0, "First label");
}

TEST_P(LostUpdateTest, CancelStopsTheRunAndKeepsTheFirstUsersLabel) {
    BothRelabel(0, IDCANCEL, 2, "First label");
}

// The first user deletes the entity ENT3; the second relabels it and gives it a new property.
// Once the first has committed, the second is asked whether to recreate the entity: No leaves
// it and its new property out, Yes makes it anew, with the property.
class DeletedObjectTest : public TwoUsersTest {
protected:
    void DeleteAndRelabel(int button) {
        const long entity = Id("ENT3"), item = Id("ITEM0");
        const auto edit = [&](const std::string& path, bool first) {
            if (first) {
                return EditModelFile(path, {{"QELENTT", "@", "4", "CODE", "ENT3"}});
            }
            return EditModelFile(
                path,
                {{"QELENTT", "@", "2", "CODE", "ENT3"}, {"QELENTT", "LABL", "Relabelled", "CODE", "ENT3"}},
                {},
                {{"QELPENT",
                  {{"@", "1"},
                   {"OID", "99001"},
                   {"PENT", "99001"},
                   {"ENTT", N(entity)},
                   {"INFO", N(item)},
                   {"MAND", "1"},
                   {"NUMR", "3"}}}});
        };
        const Second second = RunBoth(edit, AnswerConfirmations(button));
        EXPECT_EQ(second.status, 0) << second.messages;
        EXPECT_NE(
            second.asked.find("The Entity \"ENT3\" has been deleted from the dictionary. Do you want to "
                              "recreate it?"),
            std::string::npos)
            << second.asked;
        const bool recreated = button == IDC_CONFIRM_YES;
        EXPECT_NE(second.messages.find("End of the consolidation"), std::string::npos) << second.messages;
        EXPECT_EQ(second.messages.find("Updating the Entity \"ENT3\""), std::string::npos) << second.messages;
        EXPECT_EQ(second.messages.find("Creating the Entity \"ENT3\"") != std::string::npos, recreated)
            << second.messages;
        EXPECT_EQ(Count("OBJT", "CODE='ENT3'"), recreated ? 1 : 0);
        EXPECT_EQ(Count("MCDENTT", "LABL='Relabelled' AND ENTT IN (SELECT OBJT FROM OBJT WHERE CODE='ENT3')"),
                  recreated ? 1 : 0);
        EXPECT_EQ(
            Count("MCDPENT", "INFO=" + N(item) + " AND ENTT IN (SELECT OBJT FROM OBJT WHERE CODE='ENT3')"),
            recreated ? 1 : 0);
        EXPECT_EQ(Count("MCDENTT", "ENTT=" + N(entity)), 0);
        EXPECT_EQ(Count("MCDPENT", "ENTT=" + N(entity)), 0);
    }
};

TEST_P(DeletedObjectTest, NoLeavesTheDeletedEntityAndItsNewPropertyOut) {
    DeleteAndRelabel(IDC_CONFIRM_NO);
}

TEST_P(DeletedObjectTest, YesRecreatesTheEntityWithItsNewProperty) {
    DeleteAndRelabel(IDC_CONFIRM_YES);
}

// The second user's file is another model's, taken for ORD by its keys: its run finds ENT2 by
// its code before the first commits the entity's deletion, and makes it anew once it has, as
// it would have found none had it started after, with the new texts it gives it.
TEST_P(DeletedObjectTest, ARunByKeyMakesAnewTheEntityTheOtherUserDeleted) {
    const auto edit = [](const std::string& path, bool first) {
        if (first) {
            return EditModelFile(path, {{"QELENTT", "@", "4", "CODE", "ENT2"}});
        }
        return EditModelFile(path, {{"QELMODL", "OID", "999999"},
                                    {"QELMODL", "MODL", "999999"},
                                    {"QELENTT", "LABL", "Relabelled", "CODE", "ENT2"},
                                    {"QELENTT", "NOTE", "Noted again", "CODE", "ENT2"}});
    };
    const Second second = RunBoth(edit, [](const std::string&) {});
    EXPECT_EQ(second.status, 0) << second.messages;
    EXPECT_EQ(second.asked, "");
    EXPECT_NE(second.messages.find("Creating the Entity \"ENT2\""), std::string::npos) << second.messages;
    EXPECT_EQ(Count("MCDENTT", "LABL='Relabelled' AND ENTT IN (SELECT OBJT FROM OBJT WHERE CODE='ENT2')"), 1);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM TXTS WHERE TDAT LIKE 'Noted again%'"), 1);
}

// Each user adds an entity of the code SAMECODE. The second is asked whether the first's is
// to be replaced by its own: either way the model holds one entity of that code.
class SameCodeTest : public TwoUsersTest {
protected:
    void BothAdd(int button, const std::string& name) {
        const long model = QueryNumber("SELECT MODL FROM MODL WHERE CODE='ORD'");
        const auto add = [model](const std::string& path, bool first) {
            return EditModelFile(path, {}, {},
                                 {{"QELENTT",
                                   {{"@", "1"},
                                    {"OID", "99001"},
                                    {"ENTT", "99001"},
                                    {"MODL", N(model)},
                                    {"NAME", first ? "First same" : "Second same"},
                                    {"CODE", "SAMECODE"},
                                    {"NUMR", "5"}}}});
        };
        const Second second = RunBoth(add, AnswerConfirmations(button));
        EXPECT_EQ(second.status, 0) << second.messages;
        EXPECT_EQ(second.waiting.find(GetParam() == DbBackend::PostgreSQL
                                          ? "Waiting for another user, whose run also creates the Entity "
                                            "\"SAMECODE\"..."
                                          : "Waiting for another user, whose run writes to this dictionary"),
                  0u)
            << second.waiting;
        EXPECT_EQ(second.asked,
                  "Do you want to replace the object 'First same', 'SAMECODE' by object 'Second same', "
                  "'SAMECODE'?\n");
        EXPECT_EQ(Count("OBJT", "CODE='SAMECODE'"), 1);
        EXPECT_EQ(Count("OBJT", "CODE='SAMECODE' AND NAME='" + name + "'"), 1);
        EXPECT_EQ(Count("MCDENTT", "ENTT IN (SELECT OBJT FROM OBJT WHERE CODE='SAMECODE')"), 1);
    }
};

TEST_P(SameCodeTest, YesReplacesTheFirstUsersEntityByTheSecondsOwn) {
    BothAdd(IDC_CONFIRM_YES, "Second same");
}

TEST_P(SameCodeTest, NoKeepsTheFirstUsersEntity) {
    BothAdd(IDC_CONFIRM_NO, "First same");
}

// Both runs store the model's diagram and its sub-model's: each value they replace is the one
// the dictionary holds when they replace it, so none stays behind named by no row.
class DiagramWritesTest : public TwoUsersTest {};

TEST_P(DiagramWritesTest, NoDiagramValueStaysWithoutItsRow) {
    const Second second = RunBoth([](const std::string&, bool) { return true; }, [](const std::string&) {});
    EXPECT_EQ(second.status, 0) << second.messages;
    EXPECT_EQ(second.asked, "");
    const std::string model = "(SELECT MODL FROM MODL WHERE CODE='ORD')";
    // The model's diagram and its sub-model's, the second user's.
    EXPECT_EQ(Count("BLBJ", "BTYP=2 AND MODL=" + model), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, LostUpdateTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, DeletedObjectTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, SameCodeTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, DiagramWritesTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
