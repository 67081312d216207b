// What the class rows do beyond the plain round trip, on every backend: updates of rows
// that are missing, parents that are missing, the cascades of a deleted object, and a
// long-text store that refuses to write.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "cdm/cdm_records.h"
#include "cdm/cdm_rows.h"
#include "foundation/memory_block.h"
#include "tests/cdm/cdm_db_fixture.h"

namespace tq::test {
namespace {

// Adds to the database fixture what these tests share. A record starts out with its header row
// alone, so a test can run a class writer against a row that does not exist yet, or write the
// class row itself first.
class CdmRowRulesTest : public CdmDbTest {
protected:
    // Every record type used here begins with its ObjectHeader, which is what makes the cast
    // valid; with ObjectHeader itself as Record it changes nothing. The one string serves as both
    // name and code. The class row is left to the caller, and the tests never free the record
    // themselves.
    template <typename Record>
    Record* New(std::uint32_t classId, const char* code) {
        Record* r = Make<Record>(classId);
        ObjectHeader* o = reinterpret_cast<ObjectHeader*>(r);
        CopyStringN(o->name, code, 30);
        CopyStringN(o->code, code, 30);
        InsertHead(o);
        return r;
    }
    static std::string Id(LONG id) { return std::to_string(id); }
    // Counts the long texts of the test's model. The tests compare this number before and after a
    // call, so texts that are already there do not matter.
    long BlobCount() { return Count("BLBJ", "MODL=" + Id(kModel)); }
};

TEST_P(CdmRowRulesTest, AMissingDomainRowFailsTheUpdateWhileAMissingEntityRowIsInserted) {
    // Domain and entity are treated differently on purpose: the first update returns 0 and leaves
    // no row, the second returns 1 and creates the row.
    auto* domain = New<CdmDomainRecord>(kCdmDomainClass, "D");
    domain->domain.VALS = CopyTextToGlobalHandle("A\r\nB");
    // Counted once the text is in memory and before the update runs, so a text stored ahead of the
    // check for the row would show up as one more.
    long blobs = BlobCount();
    EXPECT_EQ(UpdateCdmDomainRow(nullptr, kModel, domain), 0);
    EXPECT_EQ(Count("MCDDOMN", "DOMN=" + Id(domain->header.id)), 0);
    EXPECT_EQ(BlobCount(), blobs);  // nothing written

    auto* entity = New<CdmEntityRecord>(kCdmEntityClass, "E");
    // A recognisable value: reading 12 back shows that the inserted row carries the fields of the
    // record and not just its key.
    entity->NBRC = 12;
    EXPECT_EQ(UpdateCdmEntityRow(nullptr, entity), 1);
    EXPECT_EQ(Value("SELECT NBRC FROM MCDENTT WHERE ENTT=" + Id(entity->header.id)), 12);
    // A rule keeps long texts as a domain does: its update needs its row.
    auto* rule = New<CdmRuleRecord>(kCdmRuleClass, "R");
    // The test gives this rule no text, so the 0 comes from the missing row and not from a text
    // that could not be stored.
    EXPECT_EQ(UpdateCdmRuleRow(nullptr, kModel, rule), 0);
}

// The row vanishes between the read of its text ids and the update (a trigger the test
// adds deletes it instead of updating it): the row is inserted with the texts just
// stored, none stored twice.
TEST_P(CdmRowRulesTest, AnUpdateThatFindsNoRowInsertsItWithTheTextsStoredOnce) {
    auto* domain = New<CdmDomainRecord>(kCdmDomainClass, "D");
    domain->domain.VALS = CopyTextToGlobalHandle("old");
    // With zeros for the three text ids the insert stores the texts itself. "old" therefore
    // becomes one BLBJ row, which the update must release later.
    ASSERT_EQ(InsertCdmDomainRow(nullptr, kModel, domain, 0, 0, 0), 1);
    // Row and text are committed before the trigger is created, so they are settled data by the
    // time the update meets them.
    ASSERT_TRUE(CommitTransaction(nullptr));
    // Both branches have the same effect: the row is deleted inside its own update, the update is
    // then skipped, and it reports no row changed. The SQL differs because PostgreSQL needs a
    // separate function for a trigger, while the other dialect takes the body inline.
    if (GetParam() == DbBackend::PostgreSQL) {
        ASSERT_TRUE(
            RunAndCommit("CREATE FUNCTION vanish() RETURNS trigger AS $$ BEGIN DELETE FROM MCDDOMN "
                         "WHERE DOMN=OLD.DOMN; RETURN NULL; END $$ LANGUAGE plpgsql"))
            << GetLastDbMessage();
        // Must follow the function it names. The NULL which that function returns from a BEFORE
        // row trigger makes PostgreSQL skip the update of that row, while the DELETE already done
        // stays.
        ASSERT_TRUE(
            RunAndCommit("CREATE TRIGGER vanish BEFORE UPDATE ON MCDDOMN FOR EACH ROW EXECUTE FUNCTION "
                         "vanish()"))
            << GetLastDbMessage();
    } else {
        // RAISE(IGNORE) abandons the update that fired the trigger without undoing the DELETE that
        // ran just before it.
        ASSERT_TRUE(
            RunAndCommit("CREATE TRIGGER vanish BEFORE UPDATE ON MCDDOMN BEGIN DELETE FROM MCDDOMN "
                         "WHERE DOMN=OLD.DOMN; SELECT RAISE(IGNORE); END"))
            << GetLastDbMessage();
    }
    // The record owns this handle, so it is released before the field gets a new one.
    FreeGlobalHandle(domain->domain.VALS);
    domain->domain.VALS = CopyTextToGlobalHandle("new values");
    domain->domain.SRUL = CopyTextToGlobalHandle("new rule");
    // This count already includes "old", which is why the expected total below subtracts one.
    long blobs = BlobCount();
    ASSERT_EQ(UpdateCdmDomainRow(nullptr, kModel, domain), 1) << GetLastDbMessage();
    // With n texts before the call the result must be n + 1. Storing the two texts once for the
    // update and again for the insert that follows it would give n + 3.
    EXPECT_EQ(BlobCount(), blobs - 1 + 2);  // the old text released, the two new ones stored once
    const std::string row = " FROM MCDDOMN WHERE DOMN=" + Id(domain->header.id);
    EXPECT_EQ(Value("SELECT COUNT(*)" + row), 1);
    // The subquery follows the id kept in the row: a count of 1 means that the row names a text
    // which really exists, and not merely some non-zero number.
    EXPECT_EQ(Count("BLBJ", "BLBJ=(SELECT VALS" + row + ")"), 1);
    EXPECT_EQ(Count("BLBJ", "BLBJ=(SELECT SRUL" + row + ")"), 1);
    // CRUL was never given a text, so the insert that replaces the update must write 0 for it.
    EXPECT_EQ(Value("SELECT CRUL" + row), 0);
}

TEST_P(CdmRowRulesTest, GivenTextIdsAreUsedAsTheyStandAndNullOrEmptyTextsStoreNone) {
    auto* domain = New<CdmDomainRecord>(kCdmDomainClass, "D");
    domain->domain.VALS = CopyTextToGlobalHandle("values");
    // Covers the empty text, with 0 as its id; SRUL covers the null one, with a non-zero id.
    domain->domain.CRUL = CopyTextToGlobalHandle("");
    // SRUL has no text: the id passed for it is not stored.
    long blobs = BlobCount();
    // The ids stand in the order VALS, CRUL, SRUL. VALS has a text and an id, so 4242 goes into
    // the row and "values" is not stored again. SRUL has an id but no text, so 4343 is dropped and
    // the column gets 0.
    ASSERT_EQ(InsertCdmDomainRow(nullptr, kModel, domain, 4242, 0, 4343), 1);
    EXPECT_EQ(BlobCount(), blobs);
    const std::string row = " FROM MCDDOMN WHERE DOMN=" + Id(domain->header.id);
    EXPECT_EQ(Value("SELECT VALS" + row), 4242);
    EXPECT_EQ(Value("SELECT CRUL" + row), 0);
    EXPECT_EQ(Value("SELECT SRUL" + row), 0);
}

TEST_P(CdmRowRulesTest, AParentOfZeroIsRefusedBeforeAnythingIsWritten) {
    auto* link = New<CdmLinkRecord>(kCdmLinkClass, "L");
    auto* rel = New<CdmRelationshipRecord>(kCdmRelationshipClass, "R");
    auto* pent = New<CdmPropertyRecord>(kCdmEntityPropertyClass, "PE");
    auto* pass = New<CdmPropertyRecord>(kCdmAssociationPropertyClass, "PA");
    auto* inhr = New<CdmInheritanceRecord>(kCdmInheritanceClass, "I");
    auto* linh = New<ObjectHeader>(kCdmInheritanceLinkClass, "LI");
    // Gives the six classes one shape, so that a single loop can try each writer with the same
    // parents.
    struct Case {
        const char* table;
        const char* key;
        LONG id;
        // Both take two parents even where a class has one. The lambdas hold the record pointers
        // by reference, which is valid because the table is used up within this test.
        std::function<int(LONG, LONG)> insert, update;
    };
    const Case cases[] = {
        {"MCDLINK", "LNKN", link->header.id,
         [&](LONG a, LONG b) { return InsertCdmLinkRow(nullptr, link, a, b); },
         [&](LONG a, LONG b) { return UpdateCdmLinkRow(nullptr, link, a, b); }},
        {"MCDRLSH", "RLSH", rel->header.id,
         [&](LONG a, LONG b) { return InsertCdmRelationshipRow(nullptr, rel, a, b); },
         [&](LONG a, LONG b) { return UpdateCdmRelationshipRow(nullptr, rel, a, b); }},
        {"MCDPENT", "PENT", pent->header.id,
         [&](LONG a, LONG b) { return InsertCdmEntityPropertyRow(nullptr, pent, a, b); },
         [&](LONG a, LONG b) { return UpdateCdmEntityPropertyRow(nullptr, pent, a, b); }},
        {"MCDPASS", "PASS", pass->header.id,
         [&](LONG a, LONG b) { return InsertCdmAssociationPropertyRow(nullptr, pass, a, b); },
         [&](LONG a, LONG b) { return UpdateCdmAssociationPropertyRow(nullptr, pass, a, b); }},
        {"MCDINHR", "INHR", inhr->header.id,
         [&](LONG a, LONG) { return InsertCdmInheritanceRow(nullptr, inhr, a); },
         [&](LONG a, LONG) { return UpdateCdmInheritanceRow(nullptr, inhr, a); }},
        {"MCDLINH", "LINH", linh->id,
         [&](LONG a, LONG b) { return InsertCdmInheritanceLinkRow(nullptr, linh, a, b); },
         [&](LONG a, LONG b) { return UpdateCdmInheritanceLinkRow(nullptr, linh, a, b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Zero as the first parent, as the second, and as both. The 5 is just a non-zero id, so
        // that in the first two pairs one zero alone must cause the refusal.
        for (auto [a, b] : {std::pair<LONG, LONG>{0, 5}, {5, 0}, {0, 0}}) {
            // The inheritance lambdas drop their second argument, so {5, 0} would reach the writer
            // as an acceptable parent of 5. The pairs {0, 5} and {0, 0} remain.
            if (std::string(c.table) == "MCDINHR" && a != 0) {
                continue;  // one parent only
            }
            EXPECT_EQ(c.insert(a, b), 0);
            // An update may insert a missing row for some classes, so it has to refuse a zero
            // parent as well.
            EXPECT_EQ(c.update(a, b), 0);
        }
        EXPECT_EQ(Count(c.table, std::string(c.key) + "=" + Id(c.id)), 0);
    }
}

TEST_P(CdmRowRulesTest, DeletesCascadeToWhatDependsOnTheObject) {
    // Most kinds come in pairs, so that each delete has something to take and something to spare.
    // Entity E holds PE and PE2, association A holds PA and PA2; PE and PA use item I, PE2 and PA2
    // use I2. H inherits from E and HL ties it to E2. K joins E to A, K2 joins E2 to A, and R and
    // R2 run between E and E2 in opposite directions.
    auto* domain = New<CdmDomainRecord>(kCdmDomainClass, "D");
    auto* item = New<CdmDataItemRecord>(kCdmDataItemClass, "I");
    auto* item2 = New<CdmDataItemRecord>(kCdmDataItemClass, "I2");
    auto* entity = New<CdmEntityRecord>(kCdmEntityClass, "E");
    auto* child = New<CdmEntityRecord>(kCdmEntityClass, "E2");
    auto* assoc = New<CdmAssociationRecord>(kCdmAssociationClass, "A");
    auto* pent = New<CdmPropertyRecord>(kCdmEntityPropertyClass, "PE");
    auto* pent2 = New<CdmPropertyRecord>(kCdmEntityPropertyClass, "PE2");
    auto* pass = New<CdmPropertyRecord>(kCdmAssociationPropertyClass, "PA");
    auto* pass2 = New<CdmPropertyRecord>(kCdmAssociationPropertyClass, "PA2");
    auto* inhr = New<CdmInheritanceRecord>(kCdmInheritanceClass, "H");
    auto* linh = New<ObjectHeader>(kCdmInheritanceLinkClass, "HL");
    auto* link = New<CdmLinkRecord>(kCdmLinkClass, "K");
    auto* link2 = New<CdmLinkRecord>(kCdmLinkClass, "K2");
    auto* rel = New<CdmRelationshipRecord>(kCdmRelationshipClass, "R");
    auto* rel2 = New<CdmRelationshipRecord>(kCdmRelationshipClass, "R2");
    LONG d = domain->header.id, i = item->header.id, i2 = item2->header.id, e = entity->header.id,
         e2 = child->header.id, a = assoc->header.id;
    ASSERT_EQ(InsertCdmDomainRow(nullptr, kModel, domain, 0, 0, 0), 1);
    ASSERT_EQ(InsertCdmDataItemRow(nullptr, kModel, item, d, 0, 0, 0), 1);
    ASSERT_EQ(InsertCdmDataItemRow(nullptr, kModel, item2, d, 0, 0, 0), 1);
    ASSERT_EQ(InsertCdmEntityRow(nullptr, entity), 1);
    ASSERT_EQ(InsertCdmEntityRow(nullptr, child), 1);
    ASSERT_EQ(InsertCdmAssociationRow(nullptr, assoc), 1);
    ASSERT_EQ(InsertCdmEntityPropertyRow(nullptr, pent, e, i), 1);
    ASSERT_EQ(InsertCdmEntityPropertyRow(nullptr, pent2, e, i2), 1);
    ASSERT_EQ(InsertCdmAssociationPropertyRow(nullptr, pass, a, i), 1);
    ASSERT_EQ(InsertCdmAssociationPropertyRow(nullptr, pass2, a, i2), 1);
    ASSERT_EQ(InsertCdmInheritanceRow(nullptr, inhr, e), 1);
    ASSERT_EQ(InsertCdmInheritanceLinkRow(nullptr, linh, inhr->header.id, e2), 1);
    ASSERT_EQ(InsertCdmLinkRow(nullptr, link, e, a), 1);
    ASSERT_EQ(InsertCdmLinkRow(nullptr, link2, e2, a), 1);
    ASSERT_EQ(InsertCdmRelationshipRow(nullptr, rel, e, e2), 1);
    ASSERT_EQ(InsertCdmRelationshipRow(nullptr, rel2, e2, e), 1);
    // True just when both the class row and the OBJT row have disappeared, so a cascade that
    // leaves the header behind is caught.
    auto gone = [&](const char* table, const char* key, LONG id) {
        return Count(table, std::string(key) + "=" + Id(id)) == 0 && Count("OBJT", "OBJT=" + Id(id)) == 0;
    };

    // A domain detaches its data items, which keep their rows.
    ASSERT_EQ(DeleteCdmDomainRow(nullptr, d), 1);
    EXPECT_EQ(Value("SELECT DOMN FROM MCDINFO WHERE INFO=" + Id(i)), 0);
    EXPECT_EQ(Value("SELECT DOMN FROM MCDINFO WHERE INFO=" + Id(i2)), 0);

    // A data item deletes the properties that use it, each with its OBJT row.
    ASSERT_EQ(DeleteCdmDataItemRow(nullptr, i), 1);
    EXPECT_TRUE(gone("MCDPENT", "PENT", pent->header.id));
    EXPECT_TRUE(gone("MCDPASS", "PASS", pass->header.id));
    // PE2 uses the other item, so the cascade must select by item and not by entity.
    EXPECT_FALSE(gone("MCDPENT", "PENT", pent2->header.id));

    // An entity deletes its properties and inheritances, and through these their links, and the
    // relationships (from it or to it) and links that name it: nothing names it any more.
    ASSERT_EQ(DeleteCdmEntityRow(nullptr, e), 1);
    EXPECT_TRUE(gone("MCDPENT", "PENT", pent2->header.id));
    EXPECT_TRUE(gone("MCDINHR", "INHR", inhr->header.id));
    EXPECT_TRUE(gone("MCDLINH", "LINH", linh->id));
    EXPECT_TRUE(gone("MCDLINK", "LNKN", link->header.id));
    EXPECT_TRUE(gone("MCDRLSH", "RLSH", rel->header.id));
    EXPECT_TRUE(gone("MCDRLSH", "RLSH", rel2->header.id));
    // K2 joins E2 to A and does not name the deleted entity, so it stays until the association
    // goes.
    EXPECT_EQ(Count("MCDLINK", "LNKN=" + Id(link2->header.id)), 1);
    // The child entity survives as well: the cascade removes the inheritance link to it, not the
    // entity at its far end.
    EXPECT_EQ(Count("MCDENTT", "ENTT=" + Id(e2)), 1);

    // An association deletes its properties and its links.
    ASSERT_EQ(DeleteCdmAssociationRow(nullptr, a), 1);
    EXPECT_TRUE(gone("MCDPASS", "PASS", pass2->header.id));
    EXPECT_TRUE(gone("MCDLINK", "LNKN", link2->header.id));

    // A class with long texts whose row is already gone succeeds without its cascade.
    ASSERT_EQ(InsertCdmDataItemRow(nullptr, kModel, item, 0, 0, 0, 0), 1);
    auto* pent3 = New<CdmPropertyRecord>(kCdmEntityPropertyClass, "PE3");
    ASSERT_EQ(InsertCdmEntityPropertyRow(nullptr, pent3, e2, i2), 1);
    // Plain SQL removes the row without any cascade, which leaves PE3 still naming the item.
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("DELETE FROM MCDINFO WHERE INFO=" + Id(i2)).c_str()));
    EXPECT_EQ(DeleteCdmDataItemRow(nullptr, i2), 1);
    // PE3 is still there, which shows that the delete returned 1 without running the cascade.
    EXPECT_EQ(Count("MCDPENT", "PENT=" + Id(pent3->header.id)), 1);
    // This domain was deleted at the start of the test, so the second delete finds no row and
    // still succeeds.
    EXPECT_EQ(DeleteCdmDomainRow(nullptr, d), 1);
    EXPECT_EQ(DeleteCdmRuleRow(nullptr, 987654), 1);
    // An id of zero is an error and gives 0, whereas an unknown id such as 987654 above counts as
    // already deleted.
    EXPECT_EQ(DeleteCdmEntityRow(nullptr, 0), 0);
    EXPECT_EQ(CascadeCdmEntityDelete(nullptr, 0), 0);
}

TEST_P(CdmRowRulesTest, ALongTextTheStoreRefusesFailsTheWriteAndTheRollbackLeavesNothing) {
    const bool pg = GetParam() == DbBackend::PostgreSQL;
    if (pg) {
        // RunAndCommit makes the trigger permanent, so it outlives the rollback at the end of each
        // case and also refuses the texts of the next one.
        ASSERT_TRUE(
            RunAndCommit("CREATE FUNCTION refuse_blob() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                         "'refused'; END $$ LANGUAGE plpgsql"))
            << GetLastDbMessage();
        ASSERT_TRUE(
            RunAndCommit("CREATE TRIGGER refuse_blob BEFORE INSERT ON BLBJ FOR EACH ROW EXECUTE "
                         "FUNCTION refuse_blob()"))
            << GetLastDbMessage();
    } else {
        // RAISE(ABORT) undoes the failing statement alone and keeps the transaction open, so the
        // header row written earlier is still pending until the rollback.
        ASSERT_TRUE(
            RunAndCommit("CREATE TRIGGER refuse_blob BEFORE INSERT ON BLBJ BEGIN SELECT "
                         "RAISE(ABORT, 'refused'); END"))
            << GetLastDbMessage();
    }
    struct Case {
        std::uint32_t classId;
        const char* table;
        const char* key;
        std::function<int(ObjectHeader*)> write;
    };
    const Case cases[] = {
        {kCdmDomainClass, "MCDDOMN", "DOMN",
         [](ObjectHeader* o) {
             auto* r = reinterpret_cast<CdmDomainRecord*>(o);
             // A single text is enough: the insert has to store it before it can put an id into
             // the row.
             r->domain.SRUL = CopyTextToGlobalHandle("x > 0");
             return InsertCdmDomainRow(nullptr, kCdmTestModel, r, 0, 0, 0);
         }},
        {kCdmDataItemClass, "MCDINFO", "INFO",
         [](ObjectHeader* o) {
             auto* r = reinterpret_cast<CdmDataItemRecord*>(o);
             r->domain.VALS = CopyTextToGlobalHandle("A");
             return InsertCdmDataItemRow(nullptr, kCdmTestModel, r, 0, 0, 0, 0);
         }},
        {kCdmRuleClass, "MCDRULE", "RULS",
         [](ObjectHeader* o) {
             auto* r = reinterpret_cast<CdmRuleRecord*>(o);
             // Without texts the insert never touches BLBJ and has to succeed. A failure here
             // returns -1, so it cannot pass for the 0 that the test expects from the update.
             if (!InsertCdmRuleRow(nullptr, kCdmTestModel, r, 0, 0, 0)) {
                 return -1;
             }
             // The text arrives after the insert, so this case tests the refusal in an update,
             // where the other two test it in an insert.
             r->LOBJ = CopyTextToGlobalHandle("1\r\n2");
             return UpdateCdmRuleRow(nullptr, kCdmTestModel, r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Created anew for each case, so that a message from an earlier class cannot satisfy the
        // check below.
        DisplayCapture capture(8);
        ObjectHeader* o = Make(c.classId);
        CopyStringN(o->code, "C", 30);
        InsertHead(o);
        LONG id = o->id;
        EXPECT_EQ(c.write(o), 0);
        // The failure must also be reported, as a box or as a message; a silent 0 does not pass.
        EXPECT_FALSE(capture.Boxes().empty() && capture.messages.empty());
        // Takes back the header row and, for the rule, the class row whose insert had succeeded.
        // PostgreSQL would also reject the counts below while the failed transaction is open.
        ASSERT_TRUE(RollbackTransaction(nullptr));
        EXPECT_EQ(Count(c.table, std::string(c.key) + "=" + Id(id)), 0);
        EXPECT_EQ(Count("OBJT", "OBJT=" + Id(id)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmRowRulesTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
