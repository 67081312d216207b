// The dictionary cursors of the conceptual classes on every backend: the order of the
// rows, one model at a time, several cursors open together, the end of the rows told
// apart from an error, and values the dictionary holds as NULL or as missing texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdm/cdm_cursors.h"
#include "cdm/cdm_records.h"
#include "cdm/cdm_rows.h"
#include "dictionary_db/db_types.h"
#include "tests/cdm/cdm_db_fixture.h"
#include "tests/support/module_state_cases.h"

namespace tq::test {
namespace {

// Stores small sets of objects and reads them back through the class cursors, directly or through
// the registry's fetch entry. The helpers write the generic row first, because it gives the object
// the id that its class row and the links to it need. A fetch returns 0 both at the end of the
// rows and on an error, so the tests read GetLastDbStatus straight afterwards: 1 for the end, -1
// for an error. Most tests finish by checking that OpenClassCursorCount is back to 0, so that no
// cursor outlives its use.
class CdmCursorsTest : public CdmDbTest {
protected:
    // Writes only the generic row, with the code serving as the name too; the caller adds the
    // class row. The model must be the one the cursor will be opened on, or the object is not
    // listed.
    template <typename Record>
    Record* New(std::uint32_t classId, const char* code, LONG model = kModel) {
        Record* r = Make<Record>(classId);
        ObjectHeader* o = reinterpret_cast<ObjectHeader*>(r);
        CopyStringN(o->name, code, 30);
        CopyStringN(o->code, code, 30);
        InsertHead(o, model);
        return r;
    }
    CdmEntityRecord* Entity(const char* code, LONG model = kModel) {
        auto* e = New<CdmEntityRecord>(kCdmEntityClass, code, model);
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value. A failed insert is reported, but the test goes on.
        EXPECT_EQ(InsertCdmEntityRow(nullptr, e), 1);
        return e;
    }
    CdmPropertyRecord* Property(LONG entity, LONG item, LONG numr) {
        auto* p = Make<CdmPropertyRecord>(kCdmEntityPropertyClass);
        // The number has to be set before the inserts, as the order test depends on the stored
        // value.
        p->header.numr = numr;
        InsertHead(&p->header);
        EXPECT_EQ(InsertCdmEntityPropertyRow(nullptr, p, entity, item), 1);
        return p;
    }
    // The codes (or ids, for objects without a code) of every row of the cursor.
    std::vector<std::string> Codes(DbCursor c, std::uint32_t classId) {
        std::vector<std::string> out;
        const ClassRecord* cls = FindClassRecord(classId);
        // The fetch gets only a header pointer but fills a whole class record, so the buffer takes
        // its size from the registry. It is reused for each row.
        std::vector<BYTE> record(static_cast<std::size_t>(cls->objectSize));
        auto* o = reinterpret_cast<ObjectHeader*>(record.data());
        LONG p1 = 0, p2 = 0, p3 = 0;
        // All three parent pointers are passed because this loop serves several classes, and some
        // refuse a fetch without them.
        while (cls->dbFetch(nullptr, c, o, &p1, &p2, &p3)) {
            out.push_back(o->code[0] ? o->code : std::to_string(o->id));
        }
        // The loop also stops on an error; status 1 confirms that the rows really ran out.
        EXPECT_EQ(GetLastDbStatus(), 1);
        return out;
    }
    static std::string Id(LONG id) { return std::to_string(id); }
};

TEST_P(CdmCursorsTest, PropertiesComeByOwnerThenNumberAndOtherClassesById) {
    auto* e1 = Entity("E1");
    auto* e2 = Entity("E2");
    Entity("OTHER", kModel + 1);  // another model's entity is never listed
    // Inserted so that neither insertion order nor number alone gives the expected list: pc (E1,
    // 1), pb (E1, 2), pd (E2, 0), pa (E2, 1). The owner decides first, so number 0 of E2 still
    // comes after number 2 of E1.
    auto* pa = Property(e2->header.id, 7, 1);
    auto* pb = Property(e1->header.id, 7, 2);
    auto* pc = Property(e1->header.id, 7, 1);
    auto* pd = Property(e2->header.id, 7, 0);
    DbCursor c = OpenCdmEntityPropertyCursor(nullptr, kModel, 0);
    ASSERT_NE(c, 0) << GetLastDbMessage();
    EXPECT_EQ(Codes(c, kCdmEntityPropertyClass),
              (std::vector<std::string>{Id(pc->header.id), Id(pb->header.id), Id(pd->header.id),
                                        Id(pa->header.id)}));
    CloseCdmEntityPropertyCursor(nullptr, c);
    c = OpenCdmEntityCursor(nullptr, kModel, 0);
    EXPECT_EQ(Codes(c, kCdmEntityClass), (std::vector<std::string>{"E1", "E2"}));
    CloseCdmEntityCursor(nullptr, c);
    EXPECT_EQ(OpenClassCursorCount(), 0);
}

TEST_P(CdmCursorsTest, AnEmptyModelEndsAtOnceAndModelZeroOpensNothing) {
    Entity("E1");
    DbCursor c = OpenCdmEntityCursor(nullptr, kModel + 5, 0);
    ASSERT_NE(c, 0);
    CdmEntityRecord record{};
    EXPECT_EQ(FetchCdmEntity(nullptr, c, &record.header, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastDbStatus(), 1);
    CloseCdmEntityCursor(nullptr, c);
    // Closing a second time must be harmless and leave the count of open cursors at 0.
    CloseCdmEntityCursor(nullptr, c);
    EXPECT_EQ(OpenCdmEntityCursor(nullptr, 0, 0), 0);
    // An id of another model: no row.
    c = OpenCdmEntityCursor(nullptr, kModel + 5, 1);
    EXPECT_EQ(FetchCdmEntity(nullptr, c, &record.header, nullptr, nullptr, nullptr), 0);
    CloseCdmEntityCursor(nullptr, c);
    EXPECT_EQ(OpenClassCursorCount(), 0);
}

TEST_P(CdmCursorsTest, TwoCursorsOfOneClassReadTogether) {
    Entity("E1");
    Entity("E2");
    Entity("E3");
    DbCursor a = OpenCdmEntityCursor(nullptr, kModel, 0);
    DbCursor b = OpenCdmEntityCursor(nullptr, kModel, 0);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_NE(a, b);
    CdmEntityRecord ra{}, rb{};
    std::string seenA, seenB;
    // The fetches alternate, so a position or row buffer shared by the two cursors would make one
    // of them skip or repeat an entity.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(FetchCdmEntity(nullptr, a, &ra.header, nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(FetchCdmEntity(nullptr, b, &rb.header, nullptr, nullptr, nullptr), 1);
        seenA += ra.header.code;
        seenB += rb.header.code;
        // Each fetch can hand over a new description, and these records are locals that the
        // fixture does not free, so the handle is released before the next fetch overwrites it.
        FreeGlobalHandle(ra.header.description);
        FreeGlobalHandle(rb.header.description);
    }
    EXPECT_EQ(seenA, "E1E2E3");
    EXPECT_EQ(seenB, "E1E2E3");
    CloseCdmEntityCursor(nullptr, a);
    // Closing the first cursor must not disturb the second, which still reaches its own end.
    EXPECT_EQ(FetchCdmEntity(nullptr, b, &rb.header, nullptr, nullptr, nullptr), 0);
    CloseCdmEntityCursor(nullptr, b);
    EXPECT_EQ(OpenClassCursorCount(), 0);
}

TEST_P(CdmCursorsTest, AFailingFetchIsToldApartFromTheEndOfTheRows) {
    Entity("E1");
    DbCursor c = OpenCdmEntityCursor(nullptr, kModel, 0);
    ASSERT_NE(c, 0);
    // The statement is closed under the cursor: the next fetch is an error, not the end.
    DbCursorSlot* slot = GetCursorSlot(c);
    // Only the driver's statement is closed, so the cursor value stays known to the class cursors
    // and the fetch fails inside the driver.
    ASSERT_TRUE(slot->driver->CloseStmt(slot));
    DisplayCapture capture(4);
    CdmEntityRecord record{};
    EXPECT_EQ(FetchCdmEntity(nullptr, c, &record.header, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastDbStatus(), -1);
    // Checked before the close: a failing fetch gives up the cursor by itself, and the close that
    // follows has nothing left to do.
    EXPECT_EQ(OpenClassCursorCount(), 0);
    CloseCdmEntityCursor(nullptr, c);
}

TEST_P(CdmCursorsTest, MissingParentPointersAndStoredNullsAndMissingTexts) {
    auto* e = Entity("E1");
    auto* a = New<CdmAssociationRecord>(kCdmAssociationClass, "A1");
    ASSERT_EQ(InsertCdmAssociationRow(nullptr, a), 1);
    auto* link = New<CdmLinkRecord>(kCdmLinkClass, "L1");
    ASSERT_EQ(InsertCdmLinkRow(nullptr, link, e->header.id, a->header.id), 1);
    // A link needs both parent pointers; without one the cursor stays open.
    DbCursor c = OpenCdmLinkCursor(nullptr, kModel, 0);
    CdmLinkRecord got{};
    LONG p1 = 0, p2 = 0;
    EXPECT_EQ(FetchCdmLink(nullptr, c, &got.header, &p1, nullptr, nullptr), 0);
    EXPECT_EQ(OpenClassCursorCount(), 1);
    // The refused fetch consumed nothing: the model's only link is still delivered here.
    ASSERT_EQ(FetchCdmLink(nullptr, c, &got.header, &p1, &p2, nullptr), 1);
    EXPECT_EQ(p1, e->header.id);
    EXPECT_EQ(p2, a->header.id);
    EXPECT_STREQ(got.header.name, "L1");
    // New stored L1 as both name and code, yet a fetched link carries it only as its name.
    EXPECT_STREQ(got.header.code, "");
    CloseCdmLinkCursor(nullptr, c);

    // A data item's domain is optional.
    auto* item = New<CdmDataItemRecord>(kCdmDataItemClass, "I1");
    ASSERT_EQ(InsertCdmDataItemRow(nullptr, kModel, item, 31, 0, 0, 0), 1);
    c = OpenCdmDataItemCursor(nullptr, kModel, item->header.id);
    CdmDataItemRecord gotItem{};
    // Unlike a link, a data item is delivered with no parent pointer at all. It was stored with
    // domain 0.
    EXPECT_EQ(FetchCdmDataItem(nullptr, c, &gotItem.header, nullptr, nullptr, nullptr), 1);
    CloseCdmDataItemCursor(nullptr, c);

    // NULL columns read as 0 or empty in every row, never an earlier row's value; a text
    // id that names no text gives none.
    auto* e2 = Entity("E2");
    // E1 has the lower id and is read first, so its 5 and label would show up in E2's record if
    // the cursor kept column values from one row to the next.
    ASSERT_TRUE(ExecuteSqlText(
        nullptr, ("UPDATE MCDENTT SET NBRC=5, GENE=1, LABL='label' WHERE ENTT=" + Id(e->header.id)).c_str()));
    ASSERT_TRUE(ExecuteSqlText(
        nullptr,
        ("UPDATE MCDENTT SET NBRC=NULL, GENE=NULL, LABL=NULL WHERE ENTT=" + Id(e2->header.id)).c_str()));
    // Covers both ways a text can be absent: an id with no text behind it and a NULL id. Each must
    // give a null handle.
    ASSERT_TRUE(ExecuteSqlText(
        nullptr, ("UPDATE OBJT SET DSCR=999999, ANNT=NULL WHERE OBJT=" + Id(e2->header.id)).c_str()));
    c = OpenCdmEntityCursor(nullptr, kModel, 0);
    CdmEntityRecord first{}, second{};
    ASSERT_EQ(FetchCdmEntity(nullptr, c, &first.header, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(FetchCdmEntity(nullptr, c, &second.header, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(first.NBRC, 5);
    EXPECT_STREQ(first.LABL, "label");
    EXPECT_EQ(second.NBRC, 0);
    EXPECT_EQ(second.GENE, 0);
    EXPECT_STREQ(second.LABL, "");
    EXPECT_EQ(second.header.description, nullptr);
    EXPECT_EQ(second.header.annotation, nullptr);
    EXPECT_EQ(FetchCdmEntity(nullptr, c, &second.header, nullptr, nullptr, nullptr), 0);
    CloseCdmEntityCursor(nullptr, c);
}

// The open cursors are the module's state: its reset forgets them, as at program start.
TEST_P(CdmCursorsTest, TheResetForgetsEveryOpenCursor) {
    Entity("E1");
    // The case pairs an action that leaves a cursor open with a test for the starting state, a
    // count of 0, and the reset that must restore it.
    const ModuleStateCase cases[] = {
        {"class_cursor", [] { OpenCdmEntityCursor(nullptr, kCdmTestModel, 0); },
         [] { return OpenClassCursorCount() == 0; }, ResetClassCursorState},
    };
    ExpectResetsBringBackTheStart(cases);
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmCursorsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
