// Sub-models on every backend: their rows and members, and the consolidation of one
// sub-model of a model file with the questions the acting user answers through automation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary_db/odbc_api.h"
#include "repository/run_memberships.h"
#include "repository/stored_texts.h"
#include "repository/submodels.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/foundation/box_log.h"
#include "tests/repository/model_fixture.h"

namespace tq::test {
namespace {

// Fills a zeroed record, so author, label, texts and privacy stay empty unless a test sets them.
// The id also becomes the file number, as for a record just read from a model file; with the
// default 0 the record names no stored row until InsertSubmodel gives it an id.
SubmodelRecord Submodel(const char* name, const char* code, LONG id = 0, DWORD status = 0) {
    SubmodelRecord s{};
    CopyStringN(s.name, name, 30);
    CopyStringN(s.code, code, 30);
    s.id = id;
    s.fileNumber = id;
    s.status = status;
    s.classId = kConceptualModelClass;
    return s;
}

class SubmodelsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be looked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        modelId = AddModel("Sales", "SAL");
        // The model is committed so that the rollbacks ending each pass of the table-driven tests
        // undo the sub-models of that pass and leave the model in place.
        ASSERT_TRUE(CommitTransaction(nullptr));
    }
    // A sub-model of the model, owned by the writer.
    LONG AddSubmodel(const char* name, const char* code) {
        // The new id comes back in the record. The insert is checked with EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        SubmodelRecord s = Submodel(name, code);
        CopyStringN(s.author, "writer", 30);
        EXPECT_EQ(InsertSubmodel(nullptr, modelId, &s), 1);
        return s.id;
    }
    std::string Row(LONG id) {
        char name[31] = {}, code[31] = {};
        LONG priv = -1, owner = 0;
        if (!ReadSubmodelById(nullptr, modelId, id, name, code, &priv, &owner)) {
            return "<none>";
        }
        // The owner is stored as a user id; it is turned back into the name of one of the
        // fixture's three users, and any other id shows as "?".
        const char* who = owner == adminId    ? "admin"
                          : owner == writerId ? "writer"
                          : owner == otherId  ? "other"
                                              : "?";
        return std::string(name) + "/" + code + "/" + std::to_string(priv) + "/" + who;
    }
    LONG modelId = 0;
};

TEST_P(SubmodelsTest, WrittenSubmodelsAreFoundListedUpdatedAndDeleted) {
    SubmodelRecord s = Submodel("Orders", "ORD");
    CopyStringN(s.author, "other", 30);
    CopyStringN(s.label, "All orders", 80);
    // The text handle belongs to this record for the whole test and is released by FreeRecordTexts
    // at the end, after the last update that uses the record.
    s.description = CopyTextToGlobalHandle("Orders and lines.");
    s.smid = 77;
    s.priv = 1;
    ASSERT_EQ(InsertSubmodel(nullptr, modelId, &s), 1);
    EXPECT_GT(s.id, modelId);  // one sequence for models and sub-models
    EXPECT_EQ(Row(s.id), "Orders/ORD/1/other");
    // An author who is not a user of the dictionary does not stop the insert: the row is owned by
    // the administrator instead.
    SubmodelRecord unknownAuthor = Submodel("Bills", "BIL");
    CopyStringN(unknownAuthor.author, "nobody", 30);
    ASSERT_EQ(InsertSubmodel(nullptr, modelId, &unknownAuthor), 1);
    EXPECT_EQ(Row(unknownAuthor.id), "Bills/BIL/0/admin");

    LONG id = 0;
    char other[31] = {};
    // Each lookup returns the half of the pair it was not given: the name when searching by code,
    // the code when searching by name.
    EXPECT_EQ(FindSubmodelByCode(nullptr, modelId, "ORD", &id, other), 1);
    EXPECT_EQ(id, s.id);
    EXPECT_STREQ(other, "Orders");
    EXPECT_EQ(FindSubmodelByName(nullptr, modelId, "Bills", &id, other), 1);
    EXPECT_EQ(id, unknownAuthor.id);
    EXPECT_STREQ(other, "BIL");
    // Finding nothing is not a failure: the call still returns 1 and sets the id to 0, overwriting
    // the one left by the lookup before. Callers have to test the id, not the result.
    EXPECT_EQ(FindSubmodelByName(nullptr, modelId + 1, "Bills", &id, other), 1);
    EXPECT_EQ(id, 0);

    std::vector<std::string> listed;
    DbCursor list = OpenModelSubmodelsCursor(nullptr, modelId);
    ASSERT_NE(list, 0);
    SubmodelRecord row{};
    while (FetchModelSubmodel(nullptr, list, &row, 1)) {
        listed.push_back(std::string(row.name) + "/" + row.author + "/" + row.label + "/" +
                         TextOf(row.description) + "/" + std::to_string(row.priv));
    }
    // The fetch that ends the loop also clears the record's id, so the last row read does not
    // linger in it.
    EXPECT_EQ(row.id, 0);
    // Bills comes first although Orders was inserted first, so the order is not that of insertion.
    // The author is the owner's name in capitals, which is why the unknown "nobody" is listed as
    // ADMIN.
    EXPECT_EQ(listed, (std::vector<std::string>{"Bills/ADMIN//<none>/0",
                                                "Orders/OTHER/All orders/Orders and lines./1"}));

    // The record still has author "other" and privacy 1 from above. The updates that follow use
    // that record, and the row keeping 0 and "writer" shows that UpdateSubmodel writes neither.
    EXPECT_EQ(SetSubmodelOwnerAndPrivacy(nullptr, s.id, writerId, 0), 1);
    EXPECT_EQ(Row(s.id), "Orders/ORD/0/writer");

    // The list dialog's update keeps the diagram and the members; a consolidation's clears them.
    const std::string sid = Id(s.id);
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("UPDATE SUBM SET GRPH=5 WHERE SUBM=" + sid).c_str()));
    // No object 500 is created first: a membership is just a pair of numbers with an order number,
    // so tests can use made-up object ids.
    ASSERT_EQ(InsertSubmodelMembership(nullptr, s.id, 500, 1), 1);
    CopyStringN(s.name, "Orders 2", 30);
    EXPECT_EQ(UpdateSubmodel(nullptr, &s, 0), 1);
    EXPECT_EQ(Row(s.id), "Orders 2/ORD/0/writer");
    EXPECT_EQ(QueryNumber("SELECT GRPH FROM SUBM WHERE SUBM=" + sid), 5);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + sid), 1);
    // With a last argument of 1 the diagram goes back to 0 and the members are removed. They go at
    // once here because no RunMembershipsScope is open; inside one their removal waits for the end
    // of the run.
    EXPECT_EQ(UpdateSubmodel(nullptr, &s, 1), 1);
    EXPECT_EQ(QueryNumber("SELECT GRPH FROM SUBM WHERE SUBM=" + sid), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + sid), 0);

    ASSERT_EQ(InsertSubmodelMembership(nullptr, s.id, 500, 1), 1);
    // A REDO row naming the sub-model and a new member give the deletion something to clean up in
    // each dependent table.
    ASSERT_TRUE(ExecuteSqlText(
        nullptr,
        ("INSERT INTO REDO(REDO,MODL,SUBM,OPER) VALUES(9," + Id(modelId) + "," + sid + ",'ADD')").c_str()));
    // The description is the one text this sub-model stored, so deleting it must take exactly one
    // row from BLBJ.
    const long texts = QueryNumber("SELECT COUNT(*) FROM BLBJ");
    EXPECT_EQ(DeleteSubmodel(nullptr, s.id), 1);
    EXPECT_EQ(Row(s.id), "<none>");
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + sid), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM REDO"), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ"), texts - 1);
    // Once the row is gone, a second delete and an update both return 0, so callers can tell that
    // no row was touched.
    EXPECT_EQ(DeleteSubmodel(nullptr, s.id), 0);
    EXPECT_EQ(UpdateSubmodel(nullptr, &s, 0), 0);
    FreeRecordTexts(&s.description, &s.annotation);
}

// A run holds the model's memberships, read once: a member stored as the file has it costs
// no statement, one whose number changed is updated, a new one inserted, and one the run
// dropped since is inserted again.
TEST_P(SubmodelsTest, ARunHoldingTheModelsMembershipsWritesOnlyThoseThatChange) {
    const LONG s = AddSubmodel("Orders", "ORD");
    ASSERT_EQ(InsertSubmodelMembership(nullptr, s, 500, 1), 1);
    RunContext run;
    InitRunContext(&run);
    // While this object lives, StoreSubmodelMembership answers from the memberships held in
    // memory. It has to be opened before the first store for the statement counts below to hold.
    RunMembershipsScope held;
    // Counts the statements one store costs as the difference in the global execution counter, and
    // checks that the store succeeded. No other query may run between the two readings.
    const auto statements = [&](LONG object, LONG numr) {
        const long before = odbc::ExecutionCount();
        EXPECT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, s, object, numr), 1);
        return odbc::ExecutionCount() - before;
    };
    // This one statement is the read of the model's memberships; 500 is already stored with number
    // 1, so nothing is written. The same call again costs nothing.
    EXPECT_EQ(statements(500, 1), 1) << "the model's memberships are read";
    EXPECT_EQ(statements(500, 1), 0);
    // Number 7 differs from the held 1 and costs an update; 501 is not held and costs an insert.
    // Each write also updates the held set, so repeating 501 with 2 is free.
    EXPECT_EQ(statements(500, 7), 1);
    EXPECT_EQ(statements(501, 2), 1);
    EXPECT_EQ(statements(501, 2), 0);
    ASSERT_TRUE(ExecuteSqlText(nullptr, "DELETE FROM SUBO WHERE OBJT=501"));
    // The row was deleted behind the held set's back. Without this call the run would still
    // believe 501 is stored with number 2 and would skip the insert.
    NoteRunMembershipsOfObjectDeleted(501);
    EXPECT_EQ(statements(501, 2), 1);
    EXPECT_EQ(QueryNumber("SELECT NUMR FROM SUBO WHERE OBJT=500"), 7);
    EXPECT_EQ(QueryNumber("SELECT NUMR FROM SUBO WHERE OBJT=501"), 2);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + Id(s)), 2);
}

// A run that writes a sub-model again from its file keeps the memberships the file lists again
// as they are, and the others go at the run's end: one statement for each of them, or one for
// the sub-model when the file lists none of its members again.
TEST_P(SubmodelsTest, ARunWritingASubmodelAgainKeepsTheMembersItListsAgainAndDropsTheOthersAtItsEnd) {
    SubmodelRecord kept = Submodel("Orders", "ORD"), emptied = Submodel("Bills", "BIL");
    ASSERT_EQ(InsertSubmodel(nullptr, modelId, &kept), 1);
    ASSERT_EQ(InsertSubmodel(nullptr, modelId, &emptied), 1);
    // In the kept sub-model, objects 500, 501 and 502 get numbers 1, 2 and 3 (object - 499); in
    // the other one all three get 1. That makes six rows to start from.
    for (LONG object : {500, 501, 502}) {
        ASSERT_EQ(InsertSubmodelMembership(nullptr, kept.id, object, object - 499), 1);
        ASSERT_EQ(InsertSubmodelMembership(nullptr, emptied.id, object, 1), 1);
    }
    RunContext run;
    InitRunContext(&run);
    // The scope must be open before the updates: it is what turns their clearing of members into a
    // removal put off until FinishRunMemberships.
    RunMembershipsScope held;
    ASSERT_EQ(UpdateSubmodel(nullptr, &kept, 1), 1);
    ASSERT_EQ(UpdateSubmodel(nullptr, &emptied, 1), 1);
    const auto statements = [&](auto&& step) {
        const long before = odbc::ExecutionCount();
        step();
        return odbc::ExecutionCount() - before;
    };
    // 500 comes back with its old number 1, so it is merely kept. That this first store costs
    // nothing shows the memberships were already read during the updates above.
    EXPECT_EQ(
        statements([&] { EXPECT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, kept.id, 500, 1), 1); }),
        0);
    // 501 was stored with number 2, so listing it with 9 updates the existing row instead of
    // deleting and inserting it.
    EXPECT_EQ(
        statements([&] { EXPECT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, kept.id, 501, 9), 1); }),
        1);
    // 503 was not a member before, so it is inserted at once; only removals wait.
    EXPECT_EQ(
        statements([&] { EXPECT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, kept.id, 503, 4), 1); }),
        1);
    // Seven rows are the six from the start plus 503. 502 and the three members of the emptied
    // sub-model are still stored, though they are due to go.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO"), 7) << "nothing goes before the run's end";
    // One statement removes 502 from the kept sub-model and one removes all three members of the
    // emptied one. The second call finds nothing left to remove and still succeeds.
    EXPECT_EQ(statements([&] { EXPECT_EQ(FinishRunMemberships(nullptr), 1); }), 2);
    EXPECT_EQ(statements([&] { EXPECT_EQ(FinishRunMemberships(nullptr), 1); }), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + Id(emptied.id)), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + Id(kept.id)), 3);
    EXPECT_EQ(QueryNumber("SELECT NUMR FROM SUBO WHERE OBJT=500"), 1);
    EXPECT_EQ(QueryNumber("SELECT NUMR FROM SUBO WHERE OBJT=501"), 9);
    EXPECT_EQ(QueryNumber("SELECT NUMR FROM SUBO WHERE OBJT=503"), 4);
    LONG numr = 0;
    // The held set must follow the deletions too, or a later store of these members would be taken
    // as unchanged and write nothing.
    EXPECT_EQ(FindRunMembership(nullptr, modelId, kept.id, 502, &numr), RunRowAnswer::NotFound);
    EXPECT_EQ(FindRunMembership(nullptr, modelId, emptied.id, 500, &numr), RunRowAnswer::NotFound);

    // A model the run deletes takes its sub-models' memberships with it: none is left to go.
    ASSERT_EQ(UpdateSubmodel(nullptr, &kept, 1), 1);
    EXPECT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, kept.id, 500, 1), 1);
    // After this second update 501 and 503 are waiting to be removed, as only 500 was listed
    // again. Forgetting the model drops those pending removals, and all three rows stay because
    // the test does not delete the model itself.
    ForgetRunMemberships(modelId);
    EXPECT_EQ(statements([&] { EXPECT_EQ(FinishRunMemberships(nullptr), 1); }), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + Id(kept.id)), 3);
}

TEST_P(SubmodelsTest, MembersAreUpdatedExceptInACreatingRunWhereADuplicateIsLogged) {
    const LONG s = AddSubmodel("Orders", "ORD");
    RunContext run;
    InitRunContext(&run);
    // No scope is open here, yet the second store of the same pair still changes the number from 1
    // to 7 instead of adding a row.
    EXPECT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, s, 500, 1), 1);
    EXPECT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, s, 500, 7), 1);
    EXPECT_TRUE(SubmodelMembershipExists(nullptr, s, 500));
    EXPECT_FALSE(SubmodelMembershipExists(nullptr, s, 501));
    EXPECT_EQ(QueryNumber("SELECT NUMR FROM SUBO WHERE SUBM=" + Id(s)), 7);
    // A zero sub-model or object id is refused with 0, so no membership can be stored without both
    // ends.
    EXPECT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, 0, 500, 7), 0);
    EXPECT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, s, 0, 7), 0);

    // A creating run inserts; a second row for the same member is logged and passed over,
    // and the transaction still commits on both backends.
    run.subMode = kRunSubModeNewModel;
    // Both start at -1, a value the store is not expected to return, so a call that never ran
    // cannot pass for a 0 or a 1.
    int first = -1, second = -1;
    BoxesShownBy([&] {
        first = StoreSubmodelMembership(nullptr, &run, modelId, s, 501, 2);
        second = StoreSubmodelMembership(nullptr, &run, modelId, s, 501, 3);
    });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_NE(MessagesText().find("Internal error 805 on subm:" + Id(s) + ", objt:501, numr:3"),
              std::string::npos)
        << MessagesText();
    // A further store after the refused duplicate, and the commit after it, show that the failed
    // insert did not spoil the transaction.
    ASSERT_EQ(StoreSubmodelMembership(nullptr, &run, modelId, s, 502, 4), 1);
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBO WHERE SUBM=" + Id(s)), 3);
    // The first row wins: the duplicate's number 3 appears in the log but does not replace 2.
    EXPECT_EQ(QueryNumber("SELECT NUMR FROM SUBO WHERE OBJT=501"), 2);

    // Outside a creating run the same failure stops the run.
    run.subMode = kRunSubModeNormal;
    int result = -1;
    // The pair is already stored with number 2. The direct insert takes no run context and reports
    // the duplicate as a failure, where the store above passed over it and returned 1.
    BoxesShownBy([&] { result = InsertSubmodelMembership(nullptr, s, 501, 9); });
    EXPECT_EQ(result, 0);
}

// Which id the record brings from the file. The test loop turns it into a number once the id of
// the case's own "Orders" is known.
enum class Known { Existing, Missing, Other };

// One row of the table: the fields up to the answer are what goes in, the rest is what must come
// out. An empty box or line means that no message box, or nothing at all in the Messages window,
// may appear.
struct ConsolidateCase {
    const char* what;
    std::int32_t subMode;
    Known id;  // the record's SUBM: the dictionary's "Orders", one it no longer has, or another
    const char* name;
    const char* code;
    DWORD status;  // marks read from the file
    int answer;
    int result;
    // The record's status afterwards: 0 linked without change, 1 created, 2 updated, 4 deleted, 8
    // skipped. When the user cancels, the result is 0 and the status stays as it came from the
    // file.
    DWORD outcome;
    const char* row;  // the dictionary row afterwards: of the existing id, or of the new one
    const char* box;
    const char* line;  // in the Messages window
    bool newId;
};

TEST_P(SubmodelsTest, AFileSubmodelIsConsolidatedAsItsMarksAndItsUserDecide) {
    const int Y = IDYES, N = IDNO, C = IDCANCEL, K = IDOK;
    // Sub-mode 2 is a creating run, 1 an ordinary one and 3 one matched by key, which asks
    // nothing. File marks add up: 5 is new (1) and deleted (4), so there is nothing to store and
    // it is skipped. By key, either the code or the name is enough: "Orders 2"/ORD updates the row
    // through its code, and "Orders"/O2 deletes it through its name, with the log showing the
    // file's code O2.
    const ConsolidateCase cases[] = {
        {"creating run inserts silently", 2, Known::Other, "New", "NEW", 0, K, 1, 1, "New/NEW/0/writer", "",
         "", true},
        {"known, unchanged", 1, Known::Existing, "Orders", "ORD", 0, K, 1, 0, "Orders/ORD/0/writer", "", "",
         false},
        {"known, modified", 1, Known::Existing, "Orders 2", "ORD", 2, K, 1, 2, "Orders 2/ORD/0/writer", "",
         "Updating the sub-model 'ORD'", false},
        {"deleted meanwhile, skipped", 1, Known::Missing, "Gone", "GONE", 2, N, 1, 8, "Orders/ORD/0/writer",
         "The submodel 'Gone', 'GONE' has been deleted from the dictionary. Do you want to recreate it?", "",
         false},
        {"deleted meanwhile, recreated", 1, Known::Missing, "Gone", "GONE", 2, Y, 1, 1, "Gone/GONE/0/writer",
         "has been deleted from the dictionary", "Creating the sub-model 'GONE'", true},
        {"deleted meanwhile, cancelled", 1, Known::Missing, "Gone", "GONE", 2, C, 0, 2, "Orders/ORD/0/writer",
         "has been deleted from the dictionary", "", false},
        {"new, same code, linked", 1, Known::Other, "Orders 2", "ORD", 1, N, 1, 0, "Orders/ORD/0/writer",
         "Do you want to update the sub-model 'Orders, 'ORD' from the sub-model 'Orders 2', 'ORD'?", "",
         false},
        {"new, same code, updated", 1, Known::Other, "Orders 2", "ORD", 1, Y, 1, 2, "Orders 2/ORD/0/writer",
         "Do you want to update the sub-model", "Updating the sub-model 'ORD'", false},
        {"new, same name, linked", 1, Known::Other, "Orders", "O2", 1, N, 1, 0, "Orders/ORD/0/writer",
         "Do you want to update the sub-model 'Orders, 'ORD' from the sub-model 'Orders', 'O2'?", "", false},
        {"new, cancelled", 1, Known::Other, "Orders", "ORD", 1, C, 0, 1, "Orders/ORD/0/writer",
         "Do you want to update the sub-model", "", false},
        {"deleted in the file", 1, Known::Existing, "Orders", "ORD", 4, K, 1, 4, "<none>", "",
         "Deleting the sub-model 'ORD'", false},
        {"deleted in both", 1, Known::Missing, "Gone", "GONE", 4, K, 1, 8, "Orders/ORD/0/writer", "", "",
         false},
        {"new and deleted", 1, Known::Other, "New", "NEW", 5, K, 1, 8, "Orders/ORD/0/writer", "", "", false},
        {"by key, updated", 3, Known::Other, "Orders 2", "ORD", 0, K, 1, 2, "Orders 2/ORD/0/writer", "",
         "Updating the sub-model 'ORD'", false},
        {"by key, created", 3, Known::Other, "New", "NEW", 0, K, 1, 1, "New/NEW/0/writer", "",
         "Creating the sub-model 'NEW'", true},
        {"by key, deleted", 3, Known::Other, "Orders", "O2", 4, K, 1, 4, "<none>", "",
         "Deleting the sub-model 'O2'", false},
    };
    for (const ConsolidateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own "Orders", which the rollback at the end of the pass removes.
        // Without that rollback the next case would find the one before it.
        const LONG existing = AddSubmodel("Orders", "ORD");
        RunContext run;
        InitRunContext(&run);
        run.subMode = c.subMode;
        // With this option the file's author becomes the owner of a created row, which is why the
        // created rows are expected to end in "writer"; without it they would belong to the
        // administrator.
        run.options.UseSubmodelAuthor = 1;
        SubmodelRecord s = Submodel(c.name, c.code);
        // If "Orders" got id 12, Existing gives 12 and Missing 62, an id with no row behind it.
        // Other gives 7, and such a record has to be matched by its name or code.
        s.id = s.fileNumber = c.id == Known::Existing ? existing : c.id == Known::Missing ? existing + 50 : 7;
        s.status = c.status;
        CopyStringN(s.author, "writer", 30);
        int result = -1;
        // The window keeps its text between cases, and a line left from the last one would break
        // the check for an empty log.
        ClearMessagesWindow();
        const auto boxes =
            BoxesShownBy([&] { result = ConsolidateSubmodel(nullptr, &run, modelId, &s, 1); }, c.answer);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(s.status, c.outcome);
        if (c.newId) {
            EXPECT_GT(s.id, existing);
        }
        // Linked means the record ended on the row already there: not created, cancelled, skipped
        // or deleted. Its id must then be the dictionary's, so a record that came in as 7 with
        // code ORD leaves with the id of "Orders".
        const bool linked = !c.newId && c.result == 1 && c.outcome != 8 && c.outcome != 4;
        if (linked) {
            EXPECT_EQ(s.id, existing);
        }
        EXPECT_EQ(Row(c.newId ? s.id : existing), c.row);
        if (c.box[0] == '\0') {
            // The text after << is evaluated only when the check fails, and then there is a first
            // box to show.
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(c.box), std::string::npos) << boxes[0].text;
        }
        const std::string log = MessagesText();
        EXPECT_EQ(log.empty(), c.line[0] == '\0') << log;
        // For a case without a line this searches for an empty string, which is found in any log;
        // the check above is the one that counts there.
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        RollbackTransaction(nullptr);
    }
}

// A file's sub-model id of another model's sub-model names nothing in the model the file is
// read into: asked to create it again, the run adds a sub-model of its own; deleted, it is
// skipped; the other model's sub-model and its members stay as they were.
TEST_P(SubmodelsTest, AFilesIdOfAnotherModelsSubmodelNeverReachesThatSubmodel) {
    const LONG theirs = AddSubmodel("Orders", "ORD");
    ASSERT_EQ(InsertSubmodelMembership(nullptr, theirs, 500, 1), 1);
    const LONG ours = AddModel("Depot", "DPT");
    ASSERT_TRUE(CommitTransaction(nullptr));
    // Takes the other model's sub-model rows and the members of "theirs" as text, so that one
    // comparison notices a change in any of these columns, an added row or a lost one.
    const auto rowsOfTheirs = [&] {
        std::vector<std::string> rows = DumpTable(
            {"SUBM",
             {"SUBM", "MODL", "NAME", "CODE", "SMID", "VERS", "LABL", "PRIV", "CUSR", "MDAT", "GRPH"},
             {}},
            "MODL=" + Id(modelId));
        const std::vector<std::string> members =
            DumpTable({"SUBO", {"SUBM", "OBJT", "NUMR"}, {}}, "SUBM=" + Id(theirs));
        rows.insert(rows.end(), members.begin(), members.end());
        return rows;
    };
    const std::vector<std::string> before = rowsOfTheirs();
    // One sub-model and one member. Without this check two empty dumps would compare equal and the
    // test would prove nothing.
    ASSERT_EQ(before.size(), 2u);
    struct Case {
        const char* what;
        DWORD status;
        int answer;  // to "has been deleted from the dictionary", 0 when not asked
        DWORD outcome;
    } cases[] = {
        {"unmarked, recreated", 0, IDYES, 1},
        {"modified, recreated", 2, IDYES, 1},
        {"modified, not recreated", 2, IDNO, 8},
        {"deleted", 4, 0, 8},
    };
    // Both models and the sub-model with its member were committed above, so the rollback ending
    // each pass undoes just what the consolidation did.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunContext run;
        InitRunContext(&run);
        run.options.UseSubmodelAuthor = 1;
        // The record carries the id of a row that does exist, but under the other model. Even the
        // unmarked record is therefore treated as deleted from the dictionary and leads to the
        // question.
        SubmodelRecord s = Submodel("Orders 2", "ORD2", theirs, c.status);
        CopyStringN(s.author, "writer", 30);
        int result = -1;
        const auto boxes = BoxesShownBy([&] { result = ConsolidateSubmodel(nullptr, &run, ours, &s, 1); },
                                        c.answer != 0 ? c.answer : IDOK);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(s.status, c.outcome);
        EXPECT_EQ(boxes.size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0 && !boxes.empty()) {
            EXPECT_NE(boxes[0].text.find("has been deleted from the dictionary"), std::string::npos)
                << boxes[0].text;
        }
        EXPECT_EQ(rowsOfTheirs(), before);
        LONG found = 0;
        char name[31] = {};
        // Looks in the model the file is read into: the code is there only if the sub-model was
        // recreated, and then under a new id that the record has taken over.
        ASSERT_EQ(FindSubmodelByCode(nullptr, ours, "ORD2", &found, name), 1);
        EXPECT_EQ(found != 0, c.outcome == 1);
        if (found != 0) {
            EXPECT_EQ(s.id, found);
            EXPECT_NE(found, theirs);
        }
        RollbackTransaction(nullptr);
    }
}

TEST_P(SubmodelsTest, TheRunsOptionsChooseTheAuthorAndThePrivacyOfCreatedSubmodels) {
    const struct {
        int useAuthor, makePrivate;
        const char* row;
    } cases[] = {
        {1, 0, "New/NEW/0/other"},
        {0, 0, "New/NEW/0/admin"},
        {1, 1, "New/NEW/1/other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The options must act alike however the run handles the sub-model, so each pair of
        // settings is tried in a creating, an ordinary and a key-matched run. The rollback makes
        // "New" new again for each.
        for (std::int32_t subMode : {kRunSubModeNewModel, kRunSubModeNormal, kRunSubModeMatchedByKey}) {
            RunContext run;
            InitRunContext(&run);
            run.subMode = subMode;
            run.options.UseSubmodelAuthor = c.useAuthor;
            run.options.PrivateNewSubmodel = c.makePrivate;
            SubmodelRecord s = Submodel("New", "NEW", 9, OBJECT_STATUS_CREATED);
            CopyStringN(s.author, "other", 30);
            ASSERT_EQ(ConsolidateSubmodel(nullptr, &run, modelId, &s, 1), 1);
            EXPECT_EQ(Row(s.id), c.row);
            RollbackTransaction(nullptr);
        }
    }
    // An update keeps the privacy the dictionary holds.
    const LONG existing = AddSubmodel("Orders", "ORD");
    // The stored row is private while both the option and the record say 0. The row staying at 1
    // with owner "writer" shows that neither reaches an existing sub-model.
    ASSERT_EQ(SetSubmodelOwnerAndPrivacy(nullptr, existing, writerId, 1), 1);
    RunContext run;
    InitRunContext(&run);
    run.options.PrivateNewSubmodel = 0;
    SubmodelRecord s = Submodel("Orders", "ORD", existing, OBJECT_STATUS_MODIFIED);
    ASSERT_EQ(ConsolidateSubmodel(nullptr, &run, modelId, &s, 1), 1);
    EXPECT_EQ(Row(existing), "Orders/ORD/1/writer");
}

TEST_P(SubmodelsTest, OnlyTheChosenSubmodelsOfAListAreTaken) {
    RunContext run;
    InitRunContext(&run);
    ModelFileHeader header{};
    header.submodels = CreatePointerList(4, 4);
    // The header and the run point to the same list, so there is one set of entries and one
    // release, done through the header.
    run.submodels = header.submodels;
    const LONG numbers[] = {kMainModelNumber, 11, 12};
    for (LONG number : numbers) {
        SubmodelRecord* entry = NewSubmodelRecord();
        entry->fileNumber = number;
        SetSubmodelSelected(nullptr, entry, number == 12);
        AppendPointer(header.submodels, entry);
    }
    EXPECT_FALSE(IsSubmodelSelected(nullptr, &run, kMainModelNumber));
    EXPECT_FALSE(IsSubmodelSelected(nullptr, &run, 11));
    EXPECT_TRUE(IsSubmodelSelected(nullptr, &run, 12));
    // A number missing from the list counts as not chosen, just like an entry that is switched
    // off.
    EXPECT_FALSE(IsSubmodelSelected(nullptr, &run, 13));

    SubmodelRecord s = Submodel("Orders", "ORD", 11, OBJECT_STATUS_CREATED);
    // A sub-model that was not chosen is no error: the call returns 1, marks the record as skipped
    // and writes no row.
    ASSERT_EQ(ConsolidateSubmodel(nullptr, &run, modelId, &s, 1), 1);
    EXPECT_EQ(s.status, OBJECT_STATUS_SKIPPED);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBM"), 0);

    run.subMode = kRunSubModeNewModel;  // a new model takes every sub-model
    EXPECT_TRUE(IsSubmodelSelected(nullptr, &run, 11));
    run.subMode = kRunSubModeNormal;
    FreeSubmodelList(&header);
    // The list has just been freed through the header, so the run's pointer has to be cleared
    // before the next call looks at it. A run without a list takes every sub-model.
    run.submodels = nullptr;
    EXPECT_TRUE(IsSubmodelSelected(nullptr, &run, 11));
}

// Runs every test above once for each backend in TQ_DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, SubmodelsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
