// Projects on every backend: the writes and look-ups of PROJ rows, and the matching of a
// model file's project with the questions the acting user answers through automation.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary_db/long_texts.h"
#include "dictionary_db/password_encoding.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"
#include "repository/projects.h"
#include "repository/run_context.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/foundation/box_log.h"

namespace tq::test {
namespace {

// Returns a movable block holding the text with its terminator. The handle is not a pointer: it
// must be locked to reach the bytes, and whoever receives it frees it with GlobalFree.
HGLOBAL MakeText(const char* text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
    GlobalUnlock(h);
    return h;
}

// With the default id 0 the record stands for a project whose number is not known yet. Names and
// codes are cut to 30 characters, which leaves room for the terminator in a 31-character buffer.
ProjectRecord Project(const char* name, const char* code, LONG id = 0) {
    ProjectRecord p{};
    CopyStringN(p.name, name, 30);
    CopyStringN(p.code, code, 30);
    p.id = id;
    return p;
}

class ProjectsTest : public DictionaryTest {
protected:
    void SetUp() override {
        DictionaryTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the dictionary is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        UserRecord u{};
        std::snprintf(u.NAME, sizeof u.NAME, "%s", "writer");
        std::snprintf(u.PSWD, sizeof u.PSWD, "%s", "w");
        // The password is encoded in place before the row is written, while ActAs logs in with the
        // plain "w".
        EncodeUserPassword(u.PSWD);
        u.LEVL = 1;
        ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &u));
        // Committed, so that the rollbacks in the tests and in TearDown leave the writer and its
        // id in place.
        ASSERT_TRUE(CommitTransaction(nullptr));
        writerId = u.id;
        ActAs("admin");
    }
    void TearDown() override {
        // Pending writes are dropped while the connection is still there, and unused answers are
        // cleared so that they cannot meet a box of a later test.
        RollbackTransaction(nullptr);
        automation::ClearAnswers();
        DictionaryTest::TearDown();
    }
    // Every name but "admin" logs in with the password "w". The assertion returns from ActAs
    // alone, so after a failed login the caller goes on with the user it had before.
    static void ActAs(const char* who) {
        const bool admin = std::strcmp(who, "admin") == 0;
        ASSERT_EQ(CheckDictionaryLogin(nullptr, who, admin ? kAdminPassword : "w", FALSE, FALSE), 0);
    }
    // A committed project owned by ownerId (0: the acting administrator).
    LONG AddProject(const char* name, const char* code, LONG ownerId = 0) {
        ProjectRecord p = Project(name, code);
        EXPECT_EQ(InsertProject(nullptr, &p), 1);
        if (ownerId != 0) {
            // InsertProject makes the acting user the owner, so another owner has to be set
            // afterwards.
            EXPECT_EQ(SetProjectOwner(nullptr, p.id, ownerId), 1);
        }
        EXPECT_TRUE(CommitTransaction(nullptr));
        return p.id;
    }
    std::int32_t writerId = 0;
};

TEST_P(ProjectsTest, WrittenProjectsAreFoundReadAndDeleted) {
    // The apostrophe, accents and double quotes in the name check that it survives being written,
    // searched for and read on each backend.
    ProjectRecord p = Project("Ventes d'\xE9t\xE9 \"A\"", "VENTES");
    CopyStringN(p.label, "Summer sales", 80);
    p.description = MakeText("Every sale of the summer.");
    ASSERT_EQ(InsertProject(nullptr, &p), 1);
    EXPECT_NE(p.id, 0);
    EXPECT_STREQ(p.owner, "ADMIN");

    LONG id = -1, owner = -1;
    char other[31] = {};
    EXPECT_EQ(FindProjectByCode(nullptr, "VENTES", &id, other, &owner), 1);
    EXPECT_EQ(id, p.id);
    EXPECT_STREQ(other, p.name);
    EXPECT_NE(owner, 0);
    EXPECT_EQ(FindProjectByName(nullptr, p.name, &id, other, nullptr), 1);
    EXPECT_EQ(id, p.id);
    EXPECT_STREQ(other, "VENTES");
    // An unknown code is not a failure: the look-up still returns 1 and sets the id to 0, so
    // callers must test the id and not the result.
    EXPECT_EQ(FindProjectByCode(nullptr, "NONE", &id, other, nullptr), 1);
    EXPECT_EQ(id, 0);

    char name[31], code[31];
    EXPECT_EQ(ReadProjectSummary(nullptr, p.id, name, code, &owner), 1);
    EXPECT_STREQ(name, p.name);
    EXPECT_STREQ(code, "VENTES");
    // Asking for the owner alone is refused; the calls below succeed with a name buffer and no
    // code buffer.
    EXPECT_EQ(ReadProjectSummary(nullptr, p.id, nullptr, nullptr, &owner), 0);
    // Unlike the look-ups by name or code, reading an unknown id returns 0, and it empties the
    // name left from the call before.
    EXPECT_EQ(ReadProjectSummary(nullptr, p.id + 100, name, code, &owner), 0);
    EXPECT_STREQ(name, "");

    // An update replaces the texts: the old description goes, none is left.
    const long texts = QueryNumber("SELECT COUNT(*) FROM BLBJ");
    // The test owns this handle, so it frees it; the null then tells UpdateProject that the
    // project has no description any more.
    GlobalFree(p.description);
    p.description = nullptr;
    CopyStringN(p.name, "Sales", 30);
    EXPECT_EQ(UpdateProject(nullptr, &p), 1);
    EXPECT_EQ(ReadProjectSummary(nullptr, p.id, name, nullptr, nullptr), 1);
    EXPECT_STREQ(name, "Sales");
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ"), texts - 1);
    EXPECT_EQ(QueryNumber("SELECT DSCR FROM PROJ WHERE PROJ=" + std::to_string(p.id)), 0);

    EXPECT_EQ(SetProjectOwner(nullptr, p.id, writerId), 1);
    // A zero project or a zero owner is refused, and the read below shows that the writer set just
    // before is still the owner.
    EXPECT_EQ(SetProjectOwner(nullptr, 0, writerId), 0);
    EXPECT_EQ(SetProjectOwner(nullptr, p.id, 0), 0);
    EXPECT_EQ(ReadProjectSummary(nullptr, p.id, name, nullptr, &owner), 1);
    EXPECT_EQ(owner, writerId);

    EXPECT_EQ(DeleteProject(nullptr, p.id), 1);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM PROJ"), 0);
    // Deleting a row that is gone, or id 0, reports 0. UpdateProject does the same for a vanished
    // row, whereas UpdateRedoRow inserts it again.
    EXPECT_EQ(DeleteProject(nullptr, p.id), 0);
    EXPECT_EQ(DeleteProject(nullptr, 0), 0);
    EXPECT_EQ(UpdateProject(nullptr, &p), 0);
}

// Copies the text and leaves the handle to its owner. A null handle gives a marker of its own, so
// that a missing text differs from an empty one.
std::string TextOf(HGLOBAL text) {
    if (text == nullptr) {
        return "<none>";
    }
    std::string s(static_cast<const char*>(GlobalLock(text)));
    GlobalUnlock(text);
    return s;
}

TEST_P(ProjectsTest, ProjectsAreListedByNameAndReadWholeWithTheirOwner) {
    // Billing goes in before Accounts, so a list in order of insertion would fail the checks
    // below.
    ProjectRecord b = Project("Billing", "BIL");
    CopyStringN(b.label, "All the bills", 80);
    b.annotation = MakeText("Kept for ten years.");
    ASSERT_EQ(InsertProject(nullptr, &b), 1);
    ProjectRecord a = Project("Accounts", "ACC");
    ASSERT_EQ(InsertProject(nullptr, &a), 1);
    ASSERT_EQ(SetProjectOwner(nullptr, a.id, writerId), 1);
    ProjectRecord c = Project("Catalogue", "CAT");
    ASSERT_EQ(InsertProject(nullptr, &c), 1);
    // Sets a creator number that belongs to no user, to show that the project is still listed,
    // with an empty owner.
    ASSERT_TRUE(
        ExecuteSqlText(nullptr, ("UPDATE PROJ SET CUSR=999 WHERE PROJ=" + std::to_string(c.id)).c_str()));

    struct Listed {
        std::string name, code, owner, annotation;
        bool numbered;
    };
    std::vector<Listed> listed;
    DbCursor list = OpenProjectsCursor(nullptr);
    ASSERT_NE(list, 0);
    ProjectRecord row{};
    // The same record is filled again by each fetch, so its values are copied before the next one.
    // The last argument 1 asks for the long texts too.
    while (FetchProject(nullptr, list, &row, 1)) {
        listed.push_back({row.name, row.code, row.owner, TextOf(row.annotation),
                          row.fileNumber == row.id && row.id != 0 && row.creationDate != 0});
    }
    // The fetch that finds no more rows leaves the record cleared, not holding the last project.
    EXPECT_EQ(row.id, 0);
    EXPECT_STREQ(row.name, "");
    EXPECT_EQ(row.annotation, nullptr);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name + " " + listed[0].owner, "Accounts WRITER");
    EXPECT_EQ(listed[1].name + " " + listed[1].owner + " " + listed[1].annotation,
              "Billing ADMIN Kept for ten years.");
    EXPECT_EQ(listed[2].name + " " + listed[2].owner, "Catalogue ");  // no such user
    for (const Listed& l : listed)
        EXPECT_TRUE(l.numbered) << l.name;

    ProjectRecord read{};
    // A value left in the record beforehand shows that ReadProject replaces the owner.
    CopyStringN(read.owner, "before", 30);
    ASSERT_EQ(ReadProject(nullptr, b.id, &read, 1), 1);
    EXPECT_EQ(std::string(read.name) + "/" + read.code + "/" + read.label + "/" + read.owner,
              "Billing/BIL/All the bills/ADMIN");
    EXPECT_EQ(TextOf(read.annotation), "Kept for ten years.");
    EXPECT_EQ(read.description, nullptr);
    // With 0 as the last argument the texts are not read, and the annotation from the earlier read
    // is replaced by null.
    ASSERT_EQ(ReadProject(nullptr, b.id, &read, 0), 1);
    EXPECT_EQ(read.annotation, nullptr);
    EXPECT_EQ(ReadProject(nullptr, b.id + 100, &read, 0), 0);
    GlobalFree(b.annotation);
}

enum class Owner { Admin, Writer, Nobody };

struct MatchCase {
    const char* what;
    Owner owner;        // of the dictionary project "Sales"/"SAL"
    const char* actor;  // acting user
    std::int32_t mode;
    // When false, the record goes in with id 0 and can be matched only by its name or code.
    bool knownId;      // the file carries the dictionary id
    const char* name;  // the file's project
    const char* code;
    int answer;  // to every box
    int result;
    // Compared only when the result is 1; a run that is refused or cancelled has no status to
    // check.
    DWORD status;
    const char* after;  // "name/code" of the record afterwards
    const char* box;    // part of the one box shown, empty for none
    std::int32_t subMode;
};

// Each case starts from one project "Sales"/"SAL" and offers the file's project under a given
// user, mode and answer. When the writer owns it and the file says "Sales 2"/"SAL", Yes gives
// result 1, status 2 and a renamed row; No gives result 1, status 0 and a record turned back to
// "Sales"/"SAL"; Cancel gives result 0 and leaves the record as the file had it.
TEST_P(ProjectsTest, TheFilesProjectIsMatchedAsItsUserDecides) {
    const MatchCase cases[] = {
        {"same row", Owner::Admin, "admin", kRunModeConsolidate, true, "Sales", "SAL", IDOK, 1, 0,
         "Sales/SAL", "", 1},
        {"same names", Owner::Writer, "writer", kRunModeConsolidate, false, "Sales", "SAL", IDOK, 1, 0,
         "Sales/SAL", "", 1},
        {"owner renames", Owner::Writer, "writer", kRunModeConsolidate, false, "Sales 2", "SAL", IDYES, 1, 2,
         "Sales 2/SAL", "update the name or code", 1},
        {"owner keeps", Owner::Writer, "writer", kRunModeConsolidate, false, "Sales 2", "SAL", IDNO, 1, 0,
         "Sales/SAL", "update the name or code", 1},
        {"owner cancels", Owner::Writer, "writer", kRunModeConsolidate, false, "Sales 2", "SAL", IDCANCEL, 0,
         0, "Sales 2/SAL", "update the name or code", 1},
        {"administrator renames by name", Owner::Writer, "admin", kRunModeConsolidate, false, "Sales", "S2",
         IDYES, 1, 2, "Sales/S2", "update the name or code", 1},
        {"other user links", Owner::Admin, "writer", kRunModeConsolidate, false, "Sales 2", "SAL", IDOK, 1, 0,
         "Sales/SAL", "link the model to the project 'Sales', 'SAL'", 1},
        {"other user cancels", Owner::Admin, "writer", kRunModeConsolidate, false, "Sales 2", "SAL", IDCANCEL,
         0, 0, "Sales 2/SAL", "link the model", 1},
        {"simulation only links", Owner::Admin, "admin", kRunModeSimulate, false, "Sales 2", "SAL", IDOK, 1,
         0, "Sales/SAL", "link the model", 1},
        {"empty code is the name", Owner::Admin, "admin", kRunModeConsolidate, false, "Sales", "", IDYES, 1,
         2, "Sales/Sales", "The project 'Sales', 'Sales' does not exist.", 1},
        {"update user may not create", Owner::Admin, "writer", kRunModeConsolidate, false, "New", "NEW", IDOK,
         0, 0, "New/NEW", "You are not allowed to create it.", 1},
        {"administrator creates", Owner::Admin, "admin", kRunModeConsolidate, false, "New", "NEW", IDYES, 1,
         1, "New/NEW", "Do you want to create the project 'New', 'NEW'?", 2},
        {"administrator declines", Owner::Admin, "admin", kRunModeConsolidate, false, "New", "NEW", IDNO, 0,
         0, "New/NEW", "Do you want to create", 1},
        {"simulation of a new project", Owner::Admin, "admin", kRunModeSimulate, false, "New", "NEW", IDOK, 0,
         0, "New/NEW", "The operation cannot be completed.", 1},
        {"comparison of a new project", Owner::Admin, "admin", kRunModeCompare, false, "New", "NEW", IDOK, 0,
         0, "New/NEW", "The operation cannot be completed.", 1},
        {"owner unreadable", Owner::Nobody, "admin", kRunModeConsolidate, true, "Sales", "SAL", IDOK, 0, 0,
         "Sales/SAL", "has no valid owner", 1},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The administrator must be logged in again before AddProject, because the new row belongs
        // to the acting user and the case before may have ended as the writer.
        ActAs("admin");
        // AddProject commits its row, so the rollback at the end of a case cannot remove it and it
        // has to be deleted here.
        ASSERT_TRUE(RunAndCommit("DELETE FROM PROJ"));
        const LONG id = AddProject("Sales", "SAL", c.owner == Owner::Writer ? writerId : 0);
        if (c.owner == Owner::Nobody) {
            ASSERT_TRUE(RunAndCommit("UPDATE PROJ SET CUSR=999"));
        }
        ActAs(c.actor);
        RunContext run;
        InitRunContext(&run);
        run.mode = c.mode;
        ProjectRecord p = Project(c.name, c.code, c.knownId ? id : 0);
        // A status that no case expects, so that a 0 found afterwards was set by the call.
        p.status = 99;
        int result = -1;
        const auto boxes =
            BoxesShownBy([&] { result = MatchProjectForConsolidation(nullptr, &run, &p); }, c.answer);
        EXPECT_EQ(result, c.result);
        if (c.result == 1) {
            EXPECT_EQ(p.status, c.status);
            // The id of a created project is not known in advance, so the comparison is with
            // itself here; the look-up by code further down checks it.
            EXPECT_EQ(p.id, c.status == kProjectCreated ? p.id : id);
            // The dictionary project's owner; a created one belongs to its creator.
            EXPECT_STREQ(p.owner, c.owner == Owner::Writer ? "WRITER" : "ADMIN");
        }
        EXPECT_EQ(std::string(p.name) + "/" + p.code, c.after);
        EXPECT_EQ(run.subMode, c.subMode);
        if (c.box[0] == '\0') {
            EXPECT_TRUE(boxes.empty());
        } else {
            // Must stop the test on a mismatch, since the next line reads the first box.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(c.box), std::string::npos) << boxes[0].text;
        }
        // What the dictionary holds now: a rename and a creation are written.
        char name[31] = {}, code[31] = {};
        if (c.status == kProjectUpdated) {
            EXPECT_EQ(ReadProjectSummary(nullptr, id, name, code, nullptr), 1);
            EXPECT_EQ(std::string(name) + "/" + code, c.after);
        }
        if (c.status == kProjectCreated && c.result == 1) {
            LONG found = 0;
            EXPECT_EQ(FindProjectByCode(nullptr, "NEW", &found, name, nullptr), 1);
            EXPECT_EQ(found, p.id);
        }
        // Drops what the case left uncommitted, so that a rename or creation does not reach the
        // next one.
        RollbackTransaction(nullptr);
    }
}

// Parameterized tests run only through an instantiation; this one repeats the whole suite for
// every backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, ProjectsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
