// Two users' runs on one model at once: the second user's run starts while the first user's
// sits at "Do you want to commit the consolidation ?", and meets what the first changed. It
// waits for the first run to end (on PostgreSQL where their work meets, on SQLite, which takes
// one writer at a time, as it begins), then asks what it would have asked had it started
// after the first run, and each answer decides as it would have then. Nothing either user
// wrote is lost unasked, and the dictionary keeps its invariants.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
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
        return RunTogether(held, other, answer);
    }

    // The runs of the files `held` and `other` (one each) as RunBoth runs them.
    Second RunTogether(std::vector<Run>& held, std::vector<Run>& other,
                       const std::function<void(const std::string& asked)>& answer) {
        const std::string waiting = dir_ + "/waiting", asked = dir_ + "/asked", messages = dir_ + "/messages";
        for (const std::string& noted : {waiting, waiting + ".box", waiting + ".after", asked, messages}) {
            std::remove(noted.c_str());
        }
        std::remove((dir_ + "/held-at-question").c_str());
        std::remove((dir_ + "/release").c_str());
        StartHeldAtCommitQuestion(held, std::chrono::seconds(600), [](const Run&) {
            TakeTheWholeFile();
            StampAMinuteLater();
        });
        Start(other, [&](const Run&) { PrepareSecond(waiting, asked, messages, answer); });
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
        return Ended(second.status, waiting, asked, messages);
    }

    // The same two runs in turn: the second starts once the first has committed.
    Second RunInTurn(std::vector<Run>& first, std::vector<Run>& other,
                     const std::function<void(const std::string& asked)>& answer) {
        const std::string waiting = dir_ + "/turn-waiting", asked = dir_ + "/turn-asked",
                          messages = dir_ + "/turn-messages";
        for (const std::string& noted : {waiting, waiting + ".box", waiting + ".after", asked, messages}) {
            std::remove(noted.c_str());
        }
        Start(first, [](const Run&) {
            TakeTheWholeFile();
            StampAMinuteLater();
        });
        ExpectSucceeded(first[0].pid);
        Start(other, [&](const Run&) { PrepareSecond(waiting, asked, messages, answer); });
        int status = -1;
        EXPECT_EQ(waitpid(other[0].pid, &status, 0), other[0].pid);
        return Ended(status, waiting, asked, messages);
    }

    // In the second user's program: its answers, and what it tells noted in the files named.
    static void PrepareSecond(const std::string& waiting, const std::string& asked,
                              const std::string& messages,
                              const std::function<void(const std::string& asked)>& answer) {
        // Its end is answered below, after its log is noted.
        automation::ClearAnswers();
        TakeTheWholeFile();
        ShowWaitsInAStatusBar();
        // Nobody cancels these waits: only a hung run may end them.
        WriteAppIniInt("RowWaitSeconds", 600);
        WriteAppIniInt("CreationWaitSeconds", 600);
        test_hooks::OnRunPump([waiting] { NoteAWaitOnAnotherUser(waiting); });
        answer(asked);
        for (const char* end : {"The consolidation has been completed.", "The consolidation has not been"}) {
            automation::OnMessageBox(end, [messages]() -> int {
                WriteFile(messages, MessagesText());
                return IDOK;
            });
        }
        automation::AllowUnusedAnswers();
    }

    // Back in the parent, once both runs have ended: the second's, with the dictionary's
    // invariants checked.
    Second Ended(int status, const std::string& waiting, const std::string& asked,
                 const std::string& messages) {
        Second second;
        second.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
                                          ? "Waiting for another user, whose run writes to the model 'Orders'"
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

// Two runs on one model at once store what the same two runs store in turn, the first user's
// first, and ask the second user what it would have been asked then. Each case runs twice, on
// two models alike: at once on the one, in turn on the other; the two models extract alike.
class TwoRunsAsInTurnTest : public TwoUsersTest {
protected:
    struct Case {
        const char* what;
        // Changes a user's file of the model `model`: `first` for the first user's.
        std::function<bool(TwoRunsAsInTurnTest& t, const std::string& path, bool first, long model)> edit;
        std::function<void(const std::string& asked)> answer;
        // What the case shows besides, in the model `model` the two runs wrote at once.
        std::function<void(TwoRunsAsInTurnTest& t, long model)> check;
    };

    // A new model of four entities, `code` in the project `project`, drawn.
    long MakeModel(const std::pair<std::string, std::string>& project, const std::string& code) {
        const std::string path = dir_ + "/" + project.second + code + ".cdm";
        EXPECT_TRUE(GenerateCdmModelFile(path, 4, "Model " + code, code, 1000, true, project));
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("Do you want to create", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
        automation::AllowUnusedAnswers();
        EXPECT_EQ(Consolidate(path), 1) << MessagesText();
        automation::ClearAnswers();
        return QueryNumber("SELECT MODL FROM MODL WHERE CODE='" + code +
                           "' AND PROJ=(SELECT PROJ FROM PROJ " + "WHERE CODE='" + project.second + "')");
    }

public:
    long IdIn(long model, const std::string& code) {
        return QueryNumber("SELECT OBJT FROM OBJT WHERE MODL=" + N(model) + " AND CODE='" + code + "'");
    }
    int CountIn(long model, const std::string& table, const std::string& where) {
        return Count(table, "MODL=" + N(model) + " AND " + where);
    }

protected:
    // The model as its extraction reads, its numbers by order and its stamps and project left out.
    std::string Extracted(long model, const std::string& name) {
        const Run back = ExtractedFile(name, model);
        return CanonicalModelFile(back.path, {"@", "USER", "CDAT", "MDAT", "EDAT", "POID", "PNAM", "PCOD"});
    }

    static std::string WithoutDigits(std::string text) {
        std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
        return text;
    }

    void RunCase(const Case& c, int number) {
        SCOPED_TRACE(c.what);
        const std::string code = "M" + N(number);
        const long together = MakeModel({"Together", "TOG"}, code);
        const long inTurn = MakeModel({"In turn", "TRN"}, code);
        ASSERT_NE(together, 0);
        ASSERT_NE(inTurn, 0);
        std::vector<Run> held = {ExtractedFile("A" + code, together)},
                         other = {ExtractedFile("B" + code, together)};
        std::vector<Run> first = {ExtractedFile("C" + code, inTurn)},
                         then = {ExtractedFile("D" + code, inTurn)};
        ASSERT_TRUE(c.edit(*this, held[0].path, true, together));
        ASSERT_TRUE(c.edit(*this, other[0].path, false, together));
        ASSERT_TRUE(c.edit(*this, first[0].path, true, inTurn));
        ASSERT_TRUE(c.edit(*this, then[0].path, false, inTurn));
        const Second atOnce = RunTogether(held, other, c.answer);
        const Second alone = RunInTurn(first, then, c.answer);
        EXPECT_EQ(atOnce.status, alone.status) << atOnce.messages << "\n----\n" << alone.messages;
        EXPECT_EQ(WithoutDigits(atOnce.asked), WithoutDigits(alone.asked));
        EXPECT_EQ(Extracted(together, "X" + code), Extracted(inTurn, "Y" + code));
        if (c.check) {
            c.check(*this, together);
        }
    }

    static std::function<void(const std::string&)> AnswerUpdates(int choice) {
        return [choice](const std::string& asked) {
            AnswerEachQuestion(IDD_UPDATE_WITH_ALL, IDC_UPDATE_TEXT, asked, [choice](HWND dialog) {
                automation::ClickControl(dialog, choice);
                automation::PressButton(dialog, IDOK);
            });
        };
    }
    static std::vector<CellEdit> Relabel(const std::string& code, const std::string& label) {
        return {{"QELENTT", "@", "2", "CODE", code}, {"QELENTT", "LABL", label, "CODE", code}};
    }
    static std::vector<CellEdit> Delete(const std::string& code) {
        return {{"QELENTT", "@", "4", "CODE", code}};
    }
};

TEST_P(TwoRunsAsInTurnTest, EachCaseStoresWhatTheRunsInTurnStore) {
    using T = TwoRunsAsInTurnTest;
    const auto none = [](const std::string&) {};
    const Case cases[] = {
        {"changed by both",
         [](T&, const std::string& path, bool first, long) {
             return EditModelFile(path, Relabel("ENT0", first ? "First label" : "Second label"));
         },
         AnswerUpdates(IDC_UPDATE_THIS),
         [](T& t, long model) {
             EXPECT_EQ(t.CountIn(model, "OBJT", "CODE='ENT0'"), 1);
             EXPECT_EQ(Count("MCDENTT", "LABL='Second label' AND ENTT=" + N(t.IdIn(model, "ENT0"))), 1);
         }},
        {"deleted and changed",
         [](T&, const std::string& path, bool first, long) {
             return EditModelFile(path, first ? Delete("ENT3") : Relabel("ENT3", "Relabelled"));
         },
         AnswerConfirmations(IDC_CONFIRM_NO),
         [](T& t, long model) { EXPECT_EQ(t.CountIn(model, "OBJT", "CODE='ENT3'"), 0); }},
        {"deleted and given new rows",
         [](T& t, const std::string& path, bool first, long model) {
             if (first) {
                 return EditModelFile(path, Delete("ENT1"));
             }
             return EditModelFile(path, {}, {},
                                  {{"QELRLSH",
                                    {{"@", "1"},
                                     {"OID", "99001"},
                                     {"RLSH", "99001"},
                                     {"NAME", "Added"},
                                     {"CODE", "ADDREL"},
                                     {"NUMR", "9"},
                                     {"ENTT1", N(t.IdIn(model, "ENT1"))},
                                     {"ENTT2", N(t.IdIn(model, "ENT3"))},
                                     {"NAME1", "has"},
                                     {"MANY1", "1"},
                                     {"NAME2", "belongs"},
                                     {"MAND2", "1"}}},
                                   {"QELPENT",
                                    {{"@", "1"},
                                     {"OID", "99002"},
                                     {"PENT", "99002"},
                                     {"ENTT", N(t.IdIn(model, "ENT1"))},
                                     {"INFO", N(t.IdIn(model, "ITEM6"))},
                                     {"MAND", "1"},
                                     {"NUMR", "3"}}}});
         },
         AnswerConfirmations(IDC_CONFIRM_NO),
         [](T& t, long model) {
             EXPECT_EQ(t.CountIn(model, "OBJT", "CODE IN ('ENT1','ADDREL')"), 0);
             // ENT3's own property of the item alone.
             EXPECT_EQ(Count("MCDPENT", "INFO=" + N(t.IdIn(model, "ITEM6"))), 1);
         }},
        {"deleted and recreated",
         [](T&, const std::string& path, bool first, long) {
             return EditModelFile(path, first ? Delete("ENT2") : Relabel("ENT2", "Relabelled"));
         },
         AnswerConfirmations(IDC_CONFIRM_YES),
         [](T& t, long model) {
             // Back with its relationship, its properties, its inheritance link and its link.
             const std::string entity = N(t.IdIn(model, "ENT2"));
             EXPECT_EQ(Count("MCDENTT", "LABL='Relabelled' AND ENTT=" + entity), 1);
             EXPECT_EQ(Count("MCDRLSH", "ENT1=" + entity), 1);
             EXPECT_EQ(Count("MCDPENT", "ENTT=" + entity), 2);
             EXPECT_EQ(Count("MCDLINH", "ENTT=" + entity), 1);
             EXPECT_EQ(Count("MCDLINK", "ENTT=" + entity), 1);
         }},
        {"one new code",
         [](T&, const std::string& path, bool first, long model) {
             return EditModelFile(path, {}, {},
                                  {{"QELENTT",
                                    {{"@", "1"},
                                     {"OID", "99001"},
                                     {"ENTT", "99001"},
                                     {"MODL", N(model)},
                                     {"NAME", first ? "First same" : "Second same"},
                                     {"CODE", "SAMECODE"},
                                     {"NUMR", "5"}}}});
         },
         AnswerConfirmations(IDC_CONFIRM_YES),
         [](T& t, long model) {
             EXPECT_EQ(t.CountIn(model, "OBJT", "CODE='SAMECODE' AND NAME='Second same'"), 1);
             EXPECT_EQ(t.CountIn(model, "OBJT", "CODE='SAMECODE'"), 1);
         }},
        {"code exchanges",
         [](T& t, const std::string& path, bool first, long model) {
             if (!first) {
                 return EditModelFile(path, Relabel("ENT0", "Relabelled"));
             }
             const std::string a = N(t.IdIn(model, "ENT0")), b = N(t.IdIn(model, "ENT1"));
             return EditModelFile(path, {{"QELENTT", "@", "2", "OID", a},
                                         {"QELENTT", "CODE", "ENT1", "OID", a},
                                         {"QELENTT", "@", "2", "OID", b},
                                         {"QELENTT", "CODE", "ENT0", "OID", b}});
         },
         AnswerUpdates(IDC_UPDATE_THIS),
         [](T& t, long model) {
             EXPECT_EQ(t.CountIn(model, "OBJT", "CODE='ENT0'"), 1);
             EXPECT_EQ(t.CountIn(model, "OBJT", "CODE='ENT1'"), 1);
         }},
        {"a list",
         [](T& t, const std::string& path, bool first, long model) {
             if (!first) {
                 return EditModelFile(path, Delete("ENT1"));
             }
             // The rule's list names ENT1 and ITEM1: the first user adds ENT2 to it.
             const std::string list = N(t.IdIn(model, "ENT1")) + "\r\n" + N(t.IdIn(model, "ITEM1")) + "\r\n" +
                                      N(t.IdIn(model, "ENT2"));
             return EditModelFile(
                 path, {{"QELRULE", "@", "2", "CODE", "RUL1"}, {"QELRULE", "LOBJ", list, "CODE", "RUL1"}});
         },
         [](const std::string& asked) {
             AnswerConfirmations(IDC_CONFIRM_NO)(asked);
             // The rule as the first user left it, not as the second's file has it.
             AnswerUpdates(IDC_UPDATE_NOT_THIS)(asked);
         },
         [](T& t, long model) {
             // The first user's line stays; the deleted entity's goes.
             const long rule = t.IdIn(model, "RUL1");
             const long list = QueryNumber("SELECT LOBJ FROM MCDRULE WHERE RULS=" + N(rule));
             EXPECT_EQ(invariants::ListedIds(invariants::ReadLongValue(list, 1)),
                       (std::vector<long>{t.IdIn(model, "ITEM1"), t.IdIn(model, "ENT2")}));
         }},
        {"a diagram",
         [](T& t, const std::string& path, bool first, long model) {
             if (!first) {
                 return EditModelFile(path, Delete("ENT3"));
             }
             return EditModelFile(path, {{"QELSYMB", "RCX1", "500", "OID", N(t.IdIn(model, "ENT0"))}});
         },
         none, nullptr},
        {"new sub-models of one name",
         [](T&, const std::string& path, bool first, long model) {
             return EditModelFile(path, {}, {},
                                  {{"QELSUBM",
                                    {{"@", "1"},
                                     {"OID", "99001"},
                                     {"SUBM", "99001"},
                                     {"MODL", N(model)},
                                     {"NAME", "Extra"},
                                     {"CODE", first ? "EXT1" : "EXT2"},
                                     {"VERS", "1"},
                                     {"NUMR", "2"}}}});
         },
         [](const std::string&) {
             automation::AnswerMessageBox("Do you want to update the sub-model", IDYES);
         },
         [](T&, long model) { EXPECT_EQ(Count("SUBM", "MODL=" + N(model) + " AND NAME='Extra'"), 1); }},
        {"disjoint edits",
         [](T&, const std::string& path, bool first, long model) {
             if (first) {
                 return EditModelFile(path, Relabel("ENT0", "First label"));
             }
             return EditModelFile(path, Relabel("ENT3", "Second label"), {},
                                  {{"QELENTT",
                                    {{"@", "1"},
                                     {"OID", "99001"},
                                     {"ENTT", "99001"},
                                     {"MODL", N(model)},
                                     {"NAME", "Added"},
                                     {"CODE", "ADDED"},
                                     {"NUMR", "5"}}}});
         },
         none,
         [](T& t, long model) {
             EXPECT_EQ(t.CountIn(model, "OBJT", "CODE='ADDED'"), 1);
             EXPECT_EQ(Count("MCDENTT",
                             "LABL IN ('First label','Second label') AND ENTT IN (SELECT OBJT FROM OBJT "
                             "WHERE MODL=" +
                                 N(model) + ")"),
                       2);
         }},
    };
    int number = 0;
    for (const Case& c : cases) {
        RunCase(c, ++number);
    }
}

// A run holds its model whole, not the keys of what it adds: a run adding tens of thousands of
// objects or sub-models to a model needs no lock for each, which would fill the server's lock
// table (shared by all its databases, 64 locks a session as the server comes), and another
// user's run on another model goes on beside it. The files are made here, each row new.
class ManyNewRowsTest : public RunConcurrencyTest {};

TEST_P(ManyNewRowsTest, RunsAddingTwentyThousandObjectsOrSubmodelsGoThroughBesideAnotherUsersRun) {
    constexpr int kAdded = 20000;
    EXPECT_EQ(QueryNumber("SELECT CAST(current_setting('max_locks_per_transaction') AS INTEGER)"), 64);
    const long model = QueryNumber("SELECT MODL FROM MODL WHERE CODE='ORD'");
    const std::string otherPath = dir_ + "/other.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(otherPath, 4, "Other", "OTH"));
    automation::AnswerMessageBox("Do you want to create", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    ASSERT_EQ(Consolidate(otherPath), 1) << MessagesText();
    const long other = QueryNumber("SELECT MODL FROM MODL WHERE CODE='OTH'");
    const long entities = Count("MCDENTT", "ENTT IN (SELECT OBJT FROM OBJT WHERE MODL=" + N(model) + ")");
    const long submodels = Count("SUBM", "MODL=" + N(model));
    for (const std::string table : {"QELENTT", "QELSUBM"}) {
        SCOPED_TRACE(table);
        std::vector<AddedRow> rows;
        rows.reserve(kAdded);
        for (int i = 0; i < kAdded; ++i) {
            const std::string n = N(900000 + i), key = table == "QELENTT" ? "ENTT" : "SUBM";
            AddedRow row{table,
                         {{"@", "1"},
                          {"OID", n},
                          {key, n},
                          {"MODL", N(model)},
                          {"NAME", "Added " + N(i)},
                          {"CODE", "ADDED" + N(i)},
                          {"NUMR", N(10 + i)}}};
            if (table == "QELSUBM") {
                row.cells.push_back({"VERS", "1"});
            }
            rows.push_back(std::move(row));
        }
        std::vector<Run> big = {ExtractedFile("BIG" + table, model)};
        ASSERT_TRUE(EditModelFile(big[0].path, {}, {}, rows));
        std::vector<Run> beside = {ExtractedFile("BESIDE" + table, other)};
        ASSERT_TRUE(EditModelFile(beside[0].path, {{"QELENTT", "@", "2", "CODE", "ENT0"},
                                                   {"QELENTT", "LABL", "Beside " + table, "CODE", "ENT0"}}));
        std::remove((dir_ + "/held-at-question").c_str());
        std::remove((dir_ + "/release").c_str());
        StartHeldAtCommitQuestion(
            big, std::chrono::seconds(600), [](const Run&) { TakeTheWholeFile(); },
            std::chrono::seconds(900));
        // The other user's run waits for nothing the big one holds: a wait would give up at once.
        Start(beside, [](const Run&) {
            TakeTheWholeFile();
            WriteAppIniInt("RowWaitSeconds", 1);
            WriteAppIniInt("CreationWaitSeconds", 1);
        });
        ExpectSucceeded(beside[0].pid);
        ReleaseHeld();
        ExpectSucceeded(big[0].pid);
        ReconnectAsAdmin();
        EXPECT_EQ(Count("MCDENTT", "LABL='Beside " + table + "'"), 1);
    }
    EXPECT_EQ(Count("MCDENTT", "ENTT IN (SELECT OBJT FROM OBJT WHERE MODL=" + N(model) + ")"),
              entities + kAdded);
    EXPECT_EQ(Count("SUBM", "MODL=" + N(model)), submodels + kAdded);
}

INSTANTIATE_TEST_SUITE_P(Backends, LostUpdateTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, DeletedObjectTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, SameCodeTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, DiagramWritesTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, TwoRunsAsInTurnTest, TQ_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, ManyNewRowsTest, ::testing::Values(DbBackend::PostgreSQL), BackendName);

}  // namespace
}  // namespace tq::test
