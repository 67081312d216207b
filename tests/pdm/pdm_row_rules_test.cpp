// What the physical rows do beyond the plain round trip, on every backend: the cascade of
// a deleted table in its order, what a column or domain delete leaves, updates of rows
// that are missing, parents of 0, and a long-text store that refuses to write.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdm/pdm_consolidate.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_rows.h"
#include "repository/run_context.h"
#include "repository/selection_set.h"
#include "tests/pdm/pdm_db_fixture.h"

namespace tq::test {
namespace {

// Runs the insert, update, delete and consolidate functions of the physical rows and judges them
// by querying the tables afterwards. Some tests first install database triggers that log deletes,
// make a row vanish during an update or refuse long texts, and these are written once per SQL
// dialect. The triggers are created through RunAndCommit, after the rows written so far have been
// committed. Blob counts are compared with a count taken earlier in the same test, so texts stored
// before that point do not disturb the result.
class PdmRowRulesTest : public PdmDbTest {
protected:
    // The answer picks the SQL dialect for the test's own triggers. Every other backend takes the
    // SQLite branch, with its AUTOINCREMENT and RAISE, so a third backend would need a branch of
    // its own.
    bool IsPostgres() const { return GetParam() == DbBackend::PostgreSQL; }

    // Each row deleted from the tables is logged, in order, by the table's name.
    void LogDeletes(const std::vector<std::string>& tables) {
        // The growing ID is what lets DeleteLog give the entries back in the order of the deletes.
        // PostgreSQL triggers must call a function, so one is shared by all the tables and takes
        // the name from TG_TABLE_NAME. Unquoted names are folded to lower case there, hence the
        // UPPER: mpdtabl is logged as MPDTABL, the same text as on SQLite.
        if (IsPostgres()) {
            ASSERT_TRUE(RunAndCommit("CREATE TABLE DLOG(ID SERIAL PRIMARY KEY, T VARCHAR(10))"));
            ASSERT_TRUE(
                RunAndCommit("CREATE FUNCTION dlog() RETURNS trigger AS $$ BEGIN INSERT INTO DLOG(T) VALUES "
                             "(UPPER(TG_TABLE_NAME)); RETURN OLD; END $$ LANGUAGE plpgsql"))
                << GetLastDbMessage();
        } else {
            ASSERT_TRUE(
                RunAndCommit("CREATE TABLE DLOG(ID INTEGER PRIMARY KEY AUTOINCREMENT, T VARCHAR(10))"));
        }
        for (const std::string& t : tables) {
            // FOR EACH ROW matters on PostgreSQL, whose triggers run once per statement by
            // default: two columns deleted by one statement would leave one entry instead of two.
            // SQLite triggers run per row anyway, but have no variable for the table's name, so
            // the name is built into each trigger as a literal.
            const std::string sql = IsPostgres() ? "CREATE TRIGGER dlog_" + t + " AFTER DELETE ON " + t +
                                                       " FOR EACH ROW EXECUTE FUNCTION dlog()"
                                                 : "CREATE TRIGGER dlog_" + t + " AFTER DELETE ON " + t +
                                                       " BEGIN INSERT INTO DLOG(T) VALUES('" + t + "'); END";
            ASSERT_TRUE(RunAndCommit(sql)) << GetLastDbMessage();
        }
    }
    static std::vector<std::string> DeleteLog() {
        std::vector<std::string> out;
        DbCursor c = AllocateCursor(nullptr);
        char value[16] = {};
        // A cursor, query or bind that fails leaves the list empty, which then shows up as a
        // mismatch in the caller's comparison. The buffer is bound once and refilled by each
        // fetch; its 16 bytes hold the VARCHAR(10) name with its terminator.
        if (c && ExecuteSqlTextOnCursor(nullptr, c, "SELECT T FROM DLOG ORDER BY ID") &&
            BindColumnString(c, 1, value, sizeof value)) {
            while (FetchCursor(nullptr, c)) {
                out.push_back(value);
            }
        }
        if (c) {
            CloseCursor(c);
        }
        return out;
    }
    // Dependants must lose both their class row and their OBJT row, and the one id finds both. It
    // does not suit the object passed to the delete function itself, whose OBJT row is left to the
    // caller.
    bool Gone(const char* table, const char* key, LONG id) {
        return Count(table, std::string(key) + "=" + Id(id)) == 0 && Count("OBJT", "OBJT=" + Id(id)) == 0;
    }
    // The handle goes into a text field of a record. A test that gives the field a second text
    // frees the first handle before overwriting it.
    static HGLOBAL Text(const char* text) { return CopyTextToGlobalHandle(text); }
};

// T gets one dependant of every kind, and two references so that the cascade has to find it both
// as source and as target. T2, its column and the trigger without a table are there to show what
// the cascade must leave alone.
TEST_P(PdmRowRulesTest, DeletingATableDeletesItsDependantsInOrderEachWithItsObjectRowAndTexts) {
    auto* table = Stored<PdmTableRecord>(kPdmTableClass, "T");
    auto* other = Stored<PdmTableRecord>(kPdmTableClass, "T2");
    auto* col1 = Stored<PdmColumnRecord>(kPdmColumnClass, "C1");
    auto* col2 = Stored<PdmColumnRecord>(kPdmColumnClass, "C2");
    auto* otherCol = Stored<PdmColumnRecord>(kPdmColumnClass, "OC");
    auto* outgoing = Stored<PdmReferenceRecord>(kPdmReferenceClass, "R_OUT");
    auto* incoming = Stored<PdmReferenceRecord>(kPdmReferenceClass, "R_IN");
    auto* couple1 = Stored<ObjectHeader>(kPdmReferenceCoupleClass, "CP1");
    auto* couple2 = Stored<ObjectHeader>(kPdmReferenceCoupleClass, "CP2");
    auto* index = Stored<PdmIndexRecord>(kPdmIndexClass, "I");
    auto* indexCol = Stored<PdmIndexColumnRecord>(kPdmIndexColumnClass, "IC");
    auto* key = Stored<PdmAlternateKeyRecord>(kPdmAlternateKeyClass, "K");
    auto* keyCol = Stored<ObjectHeader>(kPdmKeyColumnClass, "KC");
    auto* trigger = Stored<PdmTriggerRecord>(kPdmTriggerClass, "TI");
    auto* modelTrigger = Stored<PdmTriggerRecord>(kPdmTriggerClass, "TM");
    const LONG t = table->header.id, t2 = other->header.id;
    // Six texts are set on six different records, which is the +6 expected once the rows are
    // inserted. Five belong to T or its dependants and the sixth to the trigger without a table.
    table->OPTS = Text("tablespace x");
    col1->VALS = Text("A\r\nB");
    index->OPTS = Text("cluster");
    key->OPTS = Text("using index");
    trigger->TEXT = Text("begin end");
    modelTrigger->TEXT = Text("begin null; end");
    const long blobsBefore = BlobCount();
    ASSERT_EQ(InsertPdmTableRow(nullptr, kModel, table, 0, 0), 1);
    ASSERT_EQ(InsertPdmTableRow(nullptr, kModel, other, 0, 0), 1);
    ASSERT_EQ(InsertPdmColumnRow(nullptr, kModel, col1, t, 0, 0, 0, 0), 1);
    ASSERT_EQ(InsertPdmColumnRow(nullptr, kModel, col2, t, 0, 0, 0, 0), 1);
    ASSERT_EQ(InsertPdmColumnRow(nullptr, kModel, otherCol, t2, 0, 0, 0, 0), 1);
    ASSERT_EQ(InsertPdmReferenceRow(nullptr, outgoing, t, t2), 1);
    ASSERT_EQ(InsertPdmReferenceRow(nullptr, incoming, t2, t), 1);
    // Each couple names one column of T and the column of T2, in the direction of its reference:
    // C1 to OC for R_OUT, OC to C2 for R_IN. Either couple could therefore be reached through its
    // reference or through a column, and the log shows which way the cascade goes.
    ASSERT_EQ(InsertPdmReferenceCoupleRow(nullptr, couple1, outgoing->header.id, col1->header.id,
                                          otherCol->header.id),
              1);
    ASSERT_EQ(InsertPdmReferenceCoupleRow(nullptr, couple2, incoming->header.id, otherCol->header.id,
                                          col2->header.id),
              1);
    ASSERT_EQ(InsertPdmIndexRow(nullptr, kModel, index, t, 0), 1);
    ASSERT_EQ(InsertPdmIndexColumnRow(nullptr, indexCol, index->header.id, col1->header.id), 1);
    ASSERT_EQ(InsertPdmAlternateKeyRow(nullptr, kModel, key, t, 0), 1);
    ASSERT_EQ(InsertPdmKeyColumnRow(nullptr, keyCol, key->header.id, col2->header.id), 1);
    ASSERT_EQ(InsertPdmTriggerRow(nullptr, kModel, trigger, t, 0), 1);
    // For a trigger a parent table of 0 is valid and means that it belongs to the model.
    // References, couples, index columns and key columns refuse a 0 parent.
    ASSERT_EQ(InsertPdmTriggerRow(nullptr, kModel, modelTrigger, 0, 0), 1);
    ASSERT_EQ(BlobCount(), blobsBefore + 6);
    // Committed before the logging triggers exist, so the log starts empty and holds nothing but
    // the deletes made below.
    ASSERT_TRUE(CommitTransaction(nullptr));
    LogDeletes(
        {"MPDTABL", "MPDCOLN", "MPDREFR", "MPDCREF", "MPDINDX", "MPDCIDX", "MPDAKEY", "MPDCKEY", "MPDTRGR"});

    ASSERT_EQ(DeletePdmTableRow(nullptr, t), 1) << GetLastDbMessage();
    // The table's row goes first, then each reference followed by its couple, the index and its
    // column, the key and its column, the two columns, and last the trigger. When the columns'
    // turn comes, the couples, index column and key column that name them are already gone, so
    // each row is logged once: twelve entries for twelve rows.
    EXPECT_EQ(DeleteLog(),
              (std::vector<std::string>{"MPDTABL", "MPDREFR", "MPDCREF", "MPDREFR", "MPDCREF", "MPDINDX",
                                        "MPDCIDX", "MPDAKEY", "MPDCKEY", "MPDCOLN", "MPDCOLN", "MPDTRGR"}));
    EXPECT_TRUE(Gone("MPDREFR", "REFR", outgoing->header.id));
    EXPECT_TRUE(Gone("MPDREFR", "REFR", incoming->header.id));
    EXPECT_TRUE(Gone("MPDCREF", "CREF", couple1->id));
    EXPECT_TRUE(Gone("MPDCREF", "CREF", couple2->id));
    EXPECT_TRUE(Gone("MPDINDX", "INDX", index->header.id));
    EXPECT_TRUE(Gone("MPDCIDX", "CIDX", indexCol->header.id));
    EXPECT_TRUE(Gone("MPDAKEY", "AKEY", key->header.id));
    EXPECT_TRUE(Gone("MPDCKEY", "CKEY", keyCol->id));
    EXPECT_TRUE(Gone("MPDCOLN", "COLN", col1->header.id));
    EXPECT_TRUE(Gone("MPDCOLN", "COLN", col2->header.id));
    EXPECT_TRUE(Gone("MPDTRGR", "TRGR", trigger->header.id));
    // The table's own OBJT row is its caller's; the other table and the model's trigger stay.
    EXPECT_EQ(Count("MPDTABL", "TABL=" + Id(t2)), 1);
    EXPECT_EQ(Count("MPDCOLN", "COLN=" + Id(otherCol->header.id)), 1);
    EXPECT_EQ(Count("MPDTRGR", "TRGR=" + Id(modelTrigger->header.id)), 1);
    // Of the six texts, those of the table, column C1, the index, the key and the table's trigger
    // are released. The one left over is the text of the model's trigger.
    EXPECT_EQ(BlobCount(), blobsBefore + 1);
}

// Contrasts two kinds of delete: a domain's leaves the columns in place with DOMN cleared, while a
// column's removes the rows that name the column but not the reference, index or key above them.
TEST_P(PdmRowRulesTest, AColumnDeleteTakesWhatIsMadeOfItAndADomainDeleteDetachesItsColumns) {
    auto* table = Stored<PdmTableRecord>(kPdmTableClass, "T");
    auto* domain = Stored<PdmDomainRecord>(kPdmDomainClass, "D");
    auto* col = Stored<PdmColumnRecord>(kPdmColumnClass, "C");
    auto* col2 = Stored<PdmColumnRecord>(kPdmColumnClass, "C2");
    auto* reference = Stored<PdmReferenceRecord>(kPdmReferenceClass, "R");
    auto* couple = Stored<ObjectHeader>(kPdmReferenceCoupleClass, "CP");
    auto* index = Stored<PdmIndexRecord>(kPdmIndexClass, "I");
    auto* indexCol = Stored<PdmIndexColumnRecord>(kPdmIndexColumnClass, "IC");
    auto* key = Stored<PdmAlternateKeyRecord>(kPdmAlternateKeyClass, "K");
    auto* keyCol = Stored<ObjectHeader>(kPdmKeyColumnClass, "KC");
    const LONG t = table->header.id, d = domain->header.id, c = col->header.id;
    ASSERT_EQ(InsertPdmTableRow(nullptr, kModel, table, 0, 0), 1);
    ASSERT_EQ(InsertPdmDomainRow(nullptr, kModel, domain, 0, 0, 0), 1);
    ASSERT_EQ(InsertPdmColumnRow(nullptr, kModel, col, t, d, 0, 0, 0), 1);
    ASSERT_EQ(InsertPdmColumnRow(nullptr, kModel, col2, t, d, 0, 0, 0), 1);
    // A reference may have the same table at both ends. The couple then joins two columns of T,
    // and deleting C has to find it from the source side.
    ASSERT_EQ(InsertPdmReferenceRow(nullptr, reference, t, t), 1);
    ASSERT_EQ(InsertPdmReferenceCoupleRow(nullptr, couple, reference->header.id, c, col2->header.id), 1);
    ASSERT_EQ(InsertPdmIndexRow(nullptr, kModel, index, t, 0), 1);
    ASSERT_EQ(InsertPdmIndexColumnRow(nullptr, indexCol, index->header.id, c), 1);
    ASSERT_EQ(InsertPdmAlternateKeyRow(nullptr, kModel, key, t, 0), 1);
    ASSERT_EQ(InsertPdmKeyColumnRow(nullptr, keyCol, key->header.id, c), 1);

    // The domain goes first, while both columns still exist to show DOMN turned from d to 0. Two
    // columns use it, so clearing only the first one found would fail.
    ASSERT_EQ(DeletePdmDomainRow(nullptr, d), 1);
    EXPECT_EQ(Value("SELECT DOMN FROM MPDCOLN WHERE COLN=" + Id(c)), 0);
    EXPECT_EQ(Value("SELECT DOMN FROM MPDCOLN WHERE COLN=" + Id(col2->header.id)), 0);

    // A column takes with it the reference couples, index columns and key columns made of it:
    // nothing names it any more.
    ASSERT_EQ(DeletePdmColumnRow(nullptr, c), 1);
    EXPECT_EQ(Count("MPDCOLN", "COLN=" + Id(c)), 0);
    EXPECT_TRUE(Gone("MPDCREF", "CREF", couple->id));
    EXPECT_TRUE(Gone("MPDCIDX", "CIDX", indexCol->header.id));
    EXPECT_TRUE(Gone("MPDCKEY", "CKEY", keyCol->id));
    // With nothing left to remove, the cascade still counts as a success and can be run again.
    // Only the id 0 is refused.
    EXPECT_EQ(CascadePdmColumnDelete(nullptr, c), 1);
    EXPECT_EQ(CascadePdmColumnDelete(nullptr, 0), 0);
    // A class with long texts whose row is gone already succeeds without its cascade.
    auto* indexCol2 = Stored<PdmIndexColumnRecord>(kPdmIndexColumnClass, "IC2");
    // The first index column went with column C, so a new one is made on C2 to give the index a
    // dependant again.
    ASSERT_EQ(InsertPdmIndexColumnRow(nullptr, indexCol2, index->header.id, col2->header.id), 1);
    // Plain SQL bypasses the row functions and takes away the index row alone, leaving its index
    // column behind.
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("DELETE FROM MPDINDX WHERE INDX=" + Id(index->header.id)).c_str()));
    EXPECT_EQ(DeletePdmIndexRow(nullptr, index->header.id), 1);
    // The survivor proves that the cascade was skipped: a delete that finds the index row removes
    // its index columns too, as the table test shows.
    EXPECT_EQ(Count("MPDCIDX", "CIDX=" + Id(indexCol2->header.id)), 1);
    // An id of 0 gives 0, whereas the id of a row already gone gives 1, as for the index just
    // above.
    EXPECT_EQ(DeletePdmTableRow(nullptr, 0), 0);
}

TEST_P(PdmRowRulesTest, AMissingRowFailsALongTextUpdateWhileAMissingReferenceRowIsInserted) {
    auto* table = Stored<PdmTableRecord>(kPdmTableClass, "T");
    table->OPTS = Text("options");
    auto* trigger = Stored<PdmTriggerRecord>(kPdmTriggerClass, "TR");
    trigger->TEXT = Text("begin end");
    const long blobs = BlobCount();
    // The table and the trigger have objects but no row in their own tables. Both carry a text, so
    // the unchanged blob count further down shows that the update gives up before it stores one.
    EXPECT_EQ(UpdatePdmTableRow(nullptr, kModel, table), 0);
    EXPECT_EQ(UpdatePdmTriggerRow(nullptr, kModel, trigger, 0), 0);
    EXPECT_EQ(Count("MPDTABL", "TABL=" + Id(table->header.id)), 0);
    EXPECT_EQ(Count("MPDTRGR", "TRGR=" + Id(trigger->header.id)), 0);
    EXPECT_EQ(BlobCount(), blobs);  // nothing written

    struct Case {
        const char* table;
        const char* key;
        LONG id;
        // Hides the different argument lists behind one call, so a single loop can check all four
        // classes. The lambdas capture by reference and are run only while the records they use
        // are in scope.
        std::function<int()> update;
    };
    auto* reference = Stored<PdmReferenceRecord>(kPdmReferenceClass, "R");
    // A value other than 0, so that the check at the end can tell a row inserted with the record's
    // contents from one holding just its keys and parents.
    reference->DRUL = 2;
    auto* couple = Stored<ObjectHeader>(kPdmReferenceCoupleClass, "CP");
    auto* indexCol = Stored<PdmIndexColumnRecord>(kPdmIndexColumnClass, "IC");
    auto* keyCol = Stored<ObjectHeader>(kPdmKeyColumnClass, "KC");
    // None of these four classes has long texts, so there are no stored text ids to read before
    // the write, and an update can turn into an insert. The parents 5, 6 and 7 belong to no row
    // made here; they only have to differ from 0.
    const Case cases[] = {
        {"MPDREFR", "REFR", reference->header.id,
         [&] { return UpdatePdmReferenceRow(nullptr, reference, 5, 6); }},
        {"MPDCREF", "CREF", couple->id,
         [&] { return UpdatePdmReferenceCoupleRow(nullptr, couple, 5, 6, 7); }},
        {"MPDCIDX", "CIDX", indexCol->header.id,
         [&] { return UpdatePdmIndexColumnRow(nullptr, indexCol, 5, 6); }},
        {"MPDCKEY", "CKEY", keyCol->id, [&] { return UpdatePdmKeyColumnRow(nullptr, keyCol, 5, 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.update(), 1) << GetLastDbMessage();
        EXPECT_EQ(Count(c.table, std::string(c.key) + "=" + Id(c.id)), 1);
    }
    EXPECT_EQ(Value("SELECT DRUL FROM MPDREFR WHERE REFR=" + Id(reference->header.id)), 2);
}

// The row vanishes between the read of its text ids and the update (a trigger the test
// adds deletes it instead of updating it): the row is inserted with the texts just
// stored, none stored twice.
TEST_P(PdmRowRulesTest, AnUpdateThatFindsNoRowInsertsItWithTheTextsStoredOnce) {
    auto* table = Stored<PdmTableRecord>(kPdmTableClass, "T");
    table->OPTS = Text("old");
    ASSERT_EQ(InsertPdmTableRow(nullptr, kModel, table, 0, 0), 1);
    ASSERT_TRUE(CommitTransaction(nullptr));
    // Either trigger deletes the row and then cancels the update of it, by RETURN NULL on
    // PostgreSQL and RAISE(IGNORE) on SQLite. The update thus ends without an error but with no
    // row changed, which is the case that must lead to the insert. The triggers fire on updates
    // only, so that insert goes through.
    if (IsPostgres()) {
        ASSERT_TRUE(
            RunAndCommit("CREATE FUNCTION vanish() RETURNS trigger AS $$ BEGIN DELETE FROM MPDTABL "
                         "WHERE TABL=OLD.TABL; RETURN NULL; END $$ LANGUAGE plpgsql"))
            << GetLastDbMessage();
        ASSERT_TRUE(RunAndCommit(
            "CREATE TRIGGER vanish BEFORE UPDATE ON MPDTABL FOR EACH ROW EXECUTE FUNCTION vanish()"))
            << GetLastDbMessage();
    } else {
        ASSERT_TRUE(
            RunAndCommit("CREATE TRIGGER vanish BEFORE UPDATE ON MPDTABL BEGIN DELETE FROM MPDTABL "
                         "WHERE TABL=OLD.TABL; SELECT RAISE(IGNORE); END"))
            << GetLastDbMessage();
    }
    FreeGlobalHandle(table->OPTS);
    table->OPTS = Text("new options");
    table->PKOP = Text("new key options");
    const long blobs = BlobCount();
    ASSERT_EQ(UpdatePdmTableRow(nullptr, kModel, table), 1) << GetLastDbMessage();
    // The count before includes the blob of "old". Its release takes one away and the two new
    // texts add two, so 1 blob would become 2. An insert that stored the texts again would leave
    // two more.
    EXPECT_EQ(BlobCount(), blobs - 1 + 2);
    EXPECT_EQ(Count("MPDTABL", "TABL=" + Id(table->header.id)), 1);
    EXPECT_EQ(StoredText("MPDTABL", "TABL", "OPTT", table->header.id), "new options");
    EXPECT_EQ(StoredText("MPDTABL", "TABL", "PKOP", table->header.id), "new key options");
}

TEST_P(PdmRowRulesTest, AParentOfZeroIsRefusedBeforeAnythingIsWritten) {
    auto* reference = Stored<PdmReferenceRecord>(kPdmReferenceClass, "R");
    auto* couple = Stored<ObjectHeader>(kPdmReferenceCoupleClass, "CP");
    auto* indexCol = Stored<PdmIndexColumnRecord>(kPdmIndexColumnClass, "IC");
    auto* keyCol = Stored<ObjectHeader>(kPdmKeyColumnClass, "KC");
    struct Case {
        const char* table;
        const char* key;
        LONG id;
        // How many of the three arguments are parents. The common signature is sized for the
        // couple, and the two-parent lambdas ignore the last argument.
        int parents;
        std::function<int(LONG, LONG, LONG)> insert, update;
    };
    const Case cases[] = {
        {"MPDREFR", "REFR", reference->header.id, 2,
         [&](LONG a, LONG b, LONG) { return InsertPdmReferenceRow(nullptr, reference, a, b); },
         [&](LONG a, LONG b, LONG) { return UpdatePdmReferenceRow(nullptr, reference, a, b); }},
        {"MPDCREF", "CREF", couple->id, 3,
         [&](LONG a, LONG b, LONG c) { return InsertPdmReferenceCoupleRow(nullptr, couple, a, b, c); },
         [&](LONG a, LONG b, LONG c) { return UpdatePdmReferenceCoupleRow(nullptr, couple, a, b, c); }},
        {"MPDCIDX", "CIDX", indexCol->header.id, 2,
         [&](LONG a, LONG b, LONG) { return InsertPdmIndexColumnRow(nullptr, indexCol, a, b); },
         [&](LONG a, LONG b, LONG) { return UpdatePdmIndexColumnRow(nullptr, indexCol, a, b); }},
        {"MPDCKEY", "CKEY", keyCol->id, 2,
         [&](LONG a, LONG b, LONG) { return InsertPdmKeyColumnRow(nullptr, keyCol, a, b); },
         [&](LONG a, LONG b, LONG) { return UpdatePdmKeyColumnRow(nullptr, keyCol, a, b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Puts the 0 in each parent's place in turn: a couple is tried with (0,6,7), (5,0,7) and
        // (5,6,0), a reference with (0,6) and (5,0).
        for (int zero = 0; zero < c.parents; ++zero) {
            LONG p[3] = {5, 6, 7};
            p[zero] = 0;
            EXPECT_EQ(c.insert(p[0], p[1], p[2]), 0);
            // With valid parents this same update would insert the missing row, so the check for 0
            // has to come before that fallback.
            EXPECT_EQ(c.update(p[0], p[1], p[2]), 0);
        }
        EXPECT_EQ(Count(c.table, std::string(c.key) + "=" + Id(c.id)), 0);
    }
}

// The database refuses every long text: the write that needs one fails, and the run's
// rollback leaves nothing of the object, its OBJT row included.
TEST_P(PdmRowRulesTest, ALongTextTheStoreRefusesFailsTheWriteAndTheRollbackLeavesNothing) {
    // Both triggers raise an error on any insert into BLBJ. They are committed, so they outlive
    // the rollback at the end of each case and still work for the next one.
    if (IsPostgres()) {
        ASSERT_TRUE(
            RunAndCommit("CREATE FUNCTION refuse_blob() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                         "'refused'; END $$ LANGUAGE plpgsql"))
            << GetLastDbMessage();
        ASSERT_TRUE(
            RunAndCommit("CREATE TRIGGER refuse_blob BEFORE INSERT ON BLBJ FOR EACH ROW EXECUTE FUNCTION "
                         "refuse_blob()"))
            << GetLastDbMessage();
    } else {
        ASSERT_TRUE(
            RunAndCommit("CREATE TRIGGER refuse_blob BEFORE INSERT ON BLBJ BEGIN SELECT RAISE(ABORT, "
                         "'refused'); END"))
            << GetLastDbMessage();
    }
    SetSelectionFilter(0);
    RunContext run;
    InitRunContext(&run);
    run.modelId = kModel;
    run.referenceDate = CurrentRunStamp().time + 60;
    PdmModelRecord model{};
    model.id = kModel;
    struct Case {
        const char* table;
        const char* key;
        std::function<int(LONG*)> write;  // gives the object's id
    };
    const Case cases[] = {
        {"MPDTABL", "TABL",
         [&](LONG* id) {
             // The table is new and goes through consolidation, not a bare row insert, so its OBJT
             // row is part of what the rollback must undo. The id is copied out even though the
             // call fails, because the checks afterwards need it.
             auto* t = Make<PdmTableRecord>(kPdmTableClass, "Client", "CLIENT");
             t->header.status = OBJECT_STATUS_CREATED;
             t->PKOP = Text("primary key options");
             int result = ConsolidatePdmTable(nullptr, &run, &model, t);
             *id = t->header.id;
             return result;
         }},
        {"MPDTRGR", "TRGR",
         [&](LONG* id) {
             auto* t = Make<PdmTriggerRecord>(kPdmTriggerClass, "BeforeInsert", "");
             t->header.status = OBJECT_STATUS_CREATED;
             t->TEXT = Text("begin end");
             int result = ConsolidatePdmTrigger(nullptr, &run, &model, t, 0);
             *id = t->header.id;
             return result;
         }},
        {"MPDVIWS", "VIWS",
         [&](LONG* id) {
             auto* v = Stored<PdmViewRecord>(kPdmViewClass, "V");
             *id = v->header.id;
             // Without a text the insert needs no blob and must succeed, so the refusal strikes
             // the update. The -1 keeps a failed preparation apart from the 0 that the case
             // expects.
             if (!InsertPdmViewRow(nullptr, kModel, v, 0, 0)) {
                 return -1;
             }
             v->QURY = Text("select 1");
             return UpdatePdmViewRow(nullptr, kModel, v);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        DisplayCapture capture(8);
        LONG id = 0;
        EXPECT_EQ(c.write(&id), 0);
        EXPECT_NE(id, 0);
        // Has to come before the counts: after an error PostgreSQL rejects further statements in
        // the transaction until it is rolled back. It also gives the next case a fresh start.
        ASSERT_TRUE(RollbackTransaction(nullptr));
        EXPECT_EQ(Count(c.table, std::string(c.key) + "=" + Id(id)), 0);
        EXPECT_EQ(Count("OBJT", "OBJT=" + Id(id)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmRowRulesTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
