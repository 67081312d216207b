// The dictionary cursors of the physical classes on every backend: the order of each
// class's rows, the parents each fetch hands back (a reference couple's own id naming its
// column couple), several cursors open at once, failures that leave nothing open, and the
// model's own row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary_db/db_types.h"
#include "pdm/pdm_cursors.h"
#include "repository/class_engine/class_cursor.h"
#include "tests/pdm/pdm_model_builder.h"

namespace tq::test {
namespace {

// Checks that dictionary cursors hand back the right rows, in the right order and under the right
// parents, and that each failure leaves the expected number of cursors open. Tests fill the
// fixture's model through its helper functions, then read it back through a class record's open,
// fetch and close functions or through the named functions of one class. Rows turns a whole cursor
// into a list of short texts, so that one comparison covers order, parents and row count. A fetch
// returns 0 at the end and on failure alike, so GetLastDbStatus has to tell the two apart.
class PdmCursorsTest : public PdmModelTest {
protected:
    // Each row of the class's cursor over the model: its code, else its name, else its id,
    // with the parents it hands back.
    std::vector<std::string> Rows(std::uint32_t classId, LONG objectId = 0) {
        std::vector<std::string> out;
        const ClassRecord* cls = FindClassRecord(classId);
        EXPECT_NE(cls, nullptr);
        EXPECT_NE(cls->dbOpen, nullptr);
        DbCursor c = cls->dbOpen(nullptr, model_, objectId);
        EXPECT_NE(c, 0) << GetLastDbMessage();
        // The buffer takes its size from the class record because each class has its own record
        // length, with the common header at the front. The vector zeroes it, so no text handle
        // starts out as garbage.
        std::vector<BYTE> record(static_cast<std::size_t>(cls->objectSize));
        auto* o = reinterpret_cast<ObjectHeader*>(record.data());
        LONG p1 = 0, p2 = 0, p3 = 0;
        while (cls->dbFetch(nullptr, c, o, &p1, &p2, &p3)) {
            // Couples and index or key columns have neither code nor name here and so appear by
            // id. A column C1A without a domain in a table with id 5 becomes "C1A(5,0)".
            std::string row = o->code[0] ? o->code : o->name[0] ? o->name : Id(o->id);
            out.push_back(row + "(" + Id(p1) + "," + Id(p2) + ")");
            // The next fetch fills the same buffer, so the texts of this row must be released
            // first or their handles would be lost.
            FreeClassObjectTexts(o);
            // Without this reset, a fetch that left a parent unset would show the previous row's
            // parent.
            p1 = p2 = 0;
        }
        // The loop also stops on a failed fetch. Status 1 means that the rows simply ran out,
        // where a failure gives -1.
        EXPECT_EQ(GetLastDbStatus(), 1);
        cls->dbClose(nullptr, c);
        return out;
    }
    // Releases what a fetch loaded into a stack record.
    static void FreeClassObjectTexts(ObjectHeader* o) {
        // The class comes from the record itself, so this works only after a fetch has filled in
        // the header.
        const ClassRecord* cls = FindClassRecord(o->classId);
        if (cls && cls->free) {
            cls->free(o);
        }
        // These two texts sit in the common header, so they are released here even for a class
        // that has no free function.
        FreeRecordTexts(&o->description, &o->annotation);
    }
    // Builds an expected row in the same form as Rows does: R("C1A", 5) gives "C1A(5,0)". A parent
    // left out stands for 0, meaning none.
    static std::string R(const std::string& what, LONG p1 = 0, LONG p2 = 0) {
        return what + "(" + Id(p1) + "," + Id(p2) + ")";
    }
};

TEST_P(PdmCursorsTest, RowsComeInEachClassesOrderWithTheirParents) {
    auto* dom = Domain("D1");
    auto* t1 = Table("T1");
    auto* t2 = Table("T2");
    // Columns are made out of order on purpose. Reading them as inserted would give C2B, C1B, C2A,
    // C1A, while the cursor must give C1A, C1B, C2A, C2B: by table first, then by position.
    auto* c2b = Column(t2, "C2B", 2);
    auto* c1b = Column(t1, "C1B", 2, dom);
    auto* c2a = Column(t2, "C2A", 1);
    auto* c1a = Column(t1, "C1A", 1);
    auto* ref = Reference("R1", t1, t2);
    // The couple at position 2 is made before the one at position 1, so the expected order cannot
    // come from insertion order.
    auto* cp2 = Couple(ref, c1b, c2b, 2);
    auto* cp1 = Couple(ref, c1a, c2a, 1);
    auto* i2 = Index("I2", t2);
    auto* i1 = Index("I1", t1);
    auto* ic2 = IndexColumn(i1, c1b, 2);
    auto* ic1 = IndexColumn(i1, c1a, 1);
    auto* k2 = AlternateKey("K2", t1, 2);
    auto* k1 = AlternateKey("K1", t1, 1);
    auto* kc2 = KeyColumn(k1, c1b, 2);
    auto* kc1 = KeyColumn(k1, c1a, 1);
    Trigger("UPDATE", t1);
    Trigger("INSERT", t1);
    // A null table makes the trigger belong to the model itself, and its row then shows 0 as
    // parent.
    Trigger("MODEL_B", nullptr);
    Trigger("MODEL_A", nullptr);
    Procedure("P1");
    View("V1");
    Rule("RU1");
    Tablespace("TS1");
    Storage("ST1");
    const LONG id1 = IdOf(t1), id2 = IdOf(t2);

    struct Case {
        std::uint32_t classId;
        std::vector<std::string> rows;
    };
    // The second parent depends on the class: a column's domain, a reference's child table, or the
    // column of an index or key column. Only C1B was given a domain, so the other columns show 0
    // there.
    const Case cases[] = {
        {kPdmDomainClass, {R("D1")}},
        {kPdmTableClass, {R("T1"), R("T2")}},
        {kPdmColumnClass, {R("C1A", id1), R("C1B", id1, IdOf(dom)), R("C2A", id2), R("C2B", id2)}},
        {kPdmReferenceClass, {R("R1", id1, id2)}},
        {kPdmReferenceCoupleClass,
         {R(Id(IdOf(cp1)), IdOf(ref), IdOf(cp1)), R(Id(IdOf(cp2)), IdOf(ref), IdOf(cp2))}},
        {kPdmIndexClass, {R("I1", id1), R("I2", id2)}},
        {kPdmIndexColumnClass,
         {R(Id(IdOf(ic1)), IdOf(i1), IdOf(c1a)), R(Id(IdOf(ic2)), IdOf(i1), IdOf(c1b))}},
        {kPdmAlternateKeyClass, {R("K1", id1), R("K2", id1)}},
        {kPdmKeyColumnClass, {R(Id(IdOf(kc1)), IdOf(k1), IdOf(c1a)), R(Id(IdOf(kc2)), IdOf(k1), IdOf(c1b))}},
        // The model's own triggers (table 0) first, then by table and type.
        {kPdmTriggerClass, {R("MODEL_A"), R("MODEL_B"), R("INSERT", id1), R("UPDATE", id1)}},
        {kPdmProcedureClass, {R("P1")}},
        {kPdmViewClass, {R("V1")}},
        {kPdmRuleClass, {R("RU1")}},
        {kPdmTablespaceClass, {R("TS1")}},
        {kPdmStorageClass, {R("ST1")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(c.classId), c.rows) << "class " << c.classId;
    }
    (void)k2;
    (void)i2;

    // One object: one row at most, of that object only.
    EXPECT_EQ(Rows(kPdmColumnClass, IdOf(c2a)), (std::vector<std::string>{R("C2A", id2)}));
    // The id is a column's, so the table cursor opens normally and ends at once without a row.
    // Rows still expects status 1 here, because finding nothing is not a failure.
    EXPECT_EQ(Rows(kPdmTableClass, IdOf(c2a)), std::vector<std::string>{});

    // The column couple is read under its reference couple's id and class.
    DbCursor c = OpenPdmColumnCoupleCursor(nullptr, model_, IdOf(cp2));
    ObjectHeader couple{};
    LONG parent = 0, child = 0;
    // This cursor hands back the two joined columns, whereas the reference couple cursor over the
    // same couple hands back the reference and the couple's own id.
    ASSERT_EQ(FetchPdmColumnCouple(nullptr, c, &couple, &parent, &child, nullptr), 1);
    EXPECT_EQ(couple.id, IdOf(cp2));
    EXPECT_EQ(couple.classId, kPdmReferenceCoupleClass);
    EXPECT_EQ(parent, IdOf(c1b));
    EXPECT_EQ(child, IdOf(c2b));
    // The reference has two couples, so a second row here would mean that the id did not limit the
    // cursor.
    EXPECT_EQ(FetchPdmColumnCouple(nullptr, c, &couple, &parent, &child, nullptr), 0);
    ClosePdmColumnCoupleCursor(nullptr, c);
    EXPECT_EQ(OpenClassCursorCount(), 0);
}

TEST_P(PdmCursorsTest, TwoCursorsOfOneClassReadTogetherAndClosingTwiceDoesNoHarm) {
    Table("T1");
    Table("T2");
    DbCursor a = OpenPdmTableCursor(nullptr, model_, 0);
    DbCursor b = OpenPdmTableCursor(nullptr, model_, 0);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_NE(a, b);
    PdmTableRecord ra{}, rb{};
    std::string seen;
    // Each round takes one row from each cursor in turn. With a shared position the first round
    // would give "T1T2" and the second would find no rows left; separate positions give "T1T1" and
    // then "T2T2".
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(FetchPdmTable(nullptr, a, &ra.header, nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(FetchPdmTable(nullptr, b, &rb.header, nullptr, nullptr, nullptr), 1);
        seen += std::string(ra.header.code) + rb.header.code;
    }
    EXPECT_EQ(seen, "T1T1T2T2");
    EXPECT_EQ(FetchPdmTable(nullptr, a, &ra.header, nullptr, nullptr, nullptr), 0);
    ClosePdmTableCursor(nullptr, a);
    ClosePdmTableCursor(nullptr, a);
    // b is still open and reads on after a's number was closed twice.
    EXPECT_EQ(OpenClassCursorCount(), 1);
    // Cursor b has already read both tables, so 0 with status 1 is its ordinary end and not an
    // effect of closing a.
    EXPECT_EQ(FetchPdmTable(nullptr, b, &rb.header, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastDbStatus(), 1);
    ClosePdmTableCursor(nullptr, b);
    EXPECT_EQ(OpenClassCursorCount(), 0);
    // Model id 0 is refused at open, and the returned 0 is the mark of no cursor.
    EXPECT_EQ(OpenPdmTableCursor(nullptr, 0, 0), 0);
}

TEST_P(PdmCursorsTest, MissingRequiredPointersLeaveTheCursorOpenAndOptionalOnesMayBeNull) {
    auto* t = Table("T1");
    auto* col = Column(t, "C1", 1);
    auto* i = Index("I1", t);
    IndexColumn(i, col, 1);
    Trigger("INSERT", t);
    struct Case {
        std::uint32_t classId;
        // Tells which parent pointers the class's fetch insists on. An index column needs both, a
        // trigger only the first.
        bool needsFirst, needsSecond;
    };
    const Case cases[] = {
        {kPdmIndexColumnClass, true, true},
        {kPdmTriggerClass, true, false},
        {kPdmColumnClass, false, false},
        {kPdmIndexClass, false, false},
    };
    for (const Case& c : cases) {
        const ClassRecord* cls = FindClassRecord(c.classId);
        DbCursor cursor = cls->dbOpen(nullptr, model_, 0);
        std::vector<BYTE> record(static_cast<std::size_t>(cls->objectSize));
        auto* o = reinterpret_cast<ObjectHeader*>(record.data());
        LONG p1 = 0, p2 = 0;
        if (c.needsSecond) {
            EXPECT_EQ(cls->dbFetch(nullptr, cursor, o, &p1, nullptr, nullptr), 0);
            // A refused call keeps the cursor open for another try, unlike a fetch that fails in
            // the database, which gives its cursor up.
            EXPECT_EQ(OpenClassCursorCount(), 1) << c.classId;
        }
        if (c.needsFirst) {
            EXPECT_EQ(cls->dbFetch(nullptr, cursor, o, nullptr, &p2, nullptr), 0);
            EXPECT_EQ(OpenClassCursorCount(), 1) << c.classId;
        }
        if (!c.needsFirst && !c.needsSecond) {
            EXPECT_EQ(cls->dbFetch(nullptr, cursor, o, nullptr, nullptr, nullptr), 1) << c.classId;
        } else {
            // Each class has just one row here, so getting it now also proves that the refused
            // calls did not step past it.
            EXPECT_EQ(cls->dbFetch(nullptr, cursor, o, &p1, &p2, nullptr), 1) << c.classId;
        }
        FreeClassObjectTexts(o);
        cls->dbClose(nullptr, cursor);
    }
    EXPECT_EQ(OpenClassCursorCount(), 0);
}

TEST_P(PdmCursorsTest, TextsAndShortFieldsLandInTheirOwnFields) {
    auto* t = Table("T1");
    auto* c = Make<PdmColumnRecord>(kPdmColumnClass, "C1", "C1");
    InsertHead(&c->header, model_);
    // UNIT, FRMT, LVAL and HVAL are filled to their full width, each with different characters, so
    // a lost last character or a mix-up between neighbouring fields shows in the comparison.
    CopyStringN(c->UNIT, "12345678", 8);
    CopyStringN(c->FRMT, std::string(20, 'f').c_str(), 20);
    CopyStringN(c->LVAL, std::string(20, 'l').c_str(), 20);
    CopyStringN(c->HVAL, std::string(20, 'h').c_str(), 20);
    CopyStringN(c->DVAL, "default", 30);
    // A negative number shows that the sign survives the trip through the dictionary.
    c->PREC = -3;
    c->TOBJ = 3;
    c->CRUL = NewText("client rule");
    c->SRUL = NewText("server rule");
    ASSERT_EQ(InsertPdmColumnRow(nullptr, model_, c, IdOf(t), 0, 0, 0, 0), 1);
    auto* r = Make<PdmReferenceRecord>(kPdmReferenceClass, "R1", "R1");
    InsertHead(&r->header, model_);
    r->URUL = 3;
    r->DRUL = 0;
    r->CPRT = 1;
    // The same table serves as parent and child, so a reference of a table to itself must be
    // accepted.
    ASSERT_EQ(InsertPdmReferenceRow(nullptr, r, IdOf(t), IdOf(t)), 1);

    DbCursor cursor = OpenPdmColumnCursor(nullptr, model_, 0);
    PdmColumnRecord got{};
    ASSERT_EQ(FetchPdmColumn(nullptr, cursor, &got.header, nullptr, nullptr, nullptr), 1);
    ClosePdmColumnCursor(nullptr, cursor);
    EXPECT_STREQ(got.UNIT, "12345678");
    EXPECT_EQ(std::string(got.FRMT), std::string(20, 'f'));
    EXPECT_EQ(std::string(got.LVAL), std::string(20, 'l'));
    EXPECT_EQ(std::string(got.HVAL), std::string(20, 'h'));
    EXPECT_STREQ(got.DVAL, "default");
    EXPECT_EQ(got.PREC, -3);
    EXPECT_EQ(got.TOBJ, 3);
    EXPECT_EQ(got.header.numr, 0);
    EXPECT_EQ(TextOf(got.CRUL), "client rule");
    EXPECT_EQ(TextOf(got.SRUL), "server rule");
    // No VALS text was set on this column, and it must come back as a null handle.
    EXPECT_EQ(got.VALS, nullptr);
    FreeClassObjectTexts(&got.header);

    cursor = OpenPdmReferenceCursor(nullptr, model_, IdOf(r));
    PdmReferenceRecord ref{};
    ASSERT_EQ(FetchPdmReference(nullptr, cursor, &ref.header, nullptr, nullptr, nullptr), 1);
    ClosePdmReferenceCursor(nullptr, cursor);
    EXPECT_EQ(ref.URUL, 3);
    EXPECT_EQ(ref.DRUL, 0);
    EXPECT_EQ(ref.CPRT, 1);
    // The record started zeroed, so the class id can only have come from the fetch.
    EXPECT_EQ(ref.header.classId, kPdmReferenceClass);
}

TEST_P(PdmCursorsTest, AFailingFetchIsToldApartFromTheEnd) {
    Table("T1");
    DbCursor c = OpenPdmTableCursor(nullptr, model_, 0);
    ASSERT_NE(c, 0);
    DbCursorSlot* slot = GetCursorSlot(c);
    // Closing the statement underneath the cursor makes the next fetch fail while the cursor still
    // counts as open.
    ASSERT_TRUE(slot->driver->CloseStmt(slot));
    DisplayCapture capture(4);
    PdmTableRecord record{};
    EXPECT_EQ(FetchPdmTable(nullptr, c, &record.header, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastDbStatus(), -1);
    // The failed fetch has given up the cursor by itself. The close that follows must therefore do
    // no harm, since callers close after their loop in either case.
    EXPECT_EQ(OpenClassCursorCount(), 0);
    ClosePdmTableCursor(nullptr, c);
}

// Every class's open fails on a dictionary without its table, and leaves nothing open.
TEST_P(PdmCursorsTest, AFailedOpenLeavesNoCursorForEveryClass) {
    using OpenFn = DbCursor (*)(HWND, LONG, LONG);
    struct Case {
        const char* table;
        OpenFn open;
    };
    // MPDCREF stands here twice because the column couple and the reference couple cursors both
    // read that table.
    const Case cases[] = {
        {"MPDDOMN", OpenPdmDomainCursor},       {"MPDTABL", OpenPdmTableCursor},
        {"MPDCOLN", OpenPdmColumnCursor},       {"MPDREFR", OpenPdmReferenceCursor},
        {"MPDCREF", OpenPdmColumnCoupleCursor}, {"MPDCREF", OpenPdmReferenceCoupleCursor},
        {"MPDINDX", OpenPdmIndexCursor},        {"MPDCIDX", OpenPdmIndexColumnCursor},
        {"MPDAKEY", OpenPdmAlternateKeyCursor}, {"MPDCKEY", OpenPdmKeyColumnCursor},
        {"MPDTRGR", OpenPdmTriggerCursor},      {"MPDPRCD", OpenPdmProcedureCursor},
        {"MPDVIWS", OpenPdmViewCursor},         {"MPDRULE", OpenPdmRuleCursor},
        {"MPDTSPC", OpenPdmTablespaceCursor},   {"MPDSTOR", OpenPdmStorageCursor},
    };
    for (const Case& c : cases) {
        // PostgreSQL's dictionary views stand on the tables.
        const std::string cascade = GetParam() == DbBackend::PostgreSQL ? " CASCADE" : "";
        ASSERT_TRUE(ExecuteSqlText(nullptr, (std::string("DROP TABLE ") + c.table + cascade).c_str()))
            << c.table;
        {
            // The inner block ends the capture before the checks and the rollback that follow.
            DisplayCapture capture(1);
            EXPECT_EQ(c.open(nullptr, model_, 0), 0) << c.table;
        }
        EXPECT_EQ(OpenClassCursorCount(), 0) << c.table;
        // Brings the dropped table back for the next case. Without it the second drop of MPDCREF
        // would fail.
        RollbackTransaction(nullptr);
    }
}

TEST_P(PdmCursorsTest, TheModelRowCarriesItsPhysicalTextsOrFailsWithoutThem) {
    const LONG model = AddModelRows("PDM1", "VELLUM", "begin script", "end script", true, "about");
    PdmModelRecord m{};
    ASSERT_EQ(ReadPdmModelRow(nullptr, model, &m), 1) << GetLastDbMessage();
    EXPECT_STREQ(m.code, "PDM1");
    EXPECT_STREQ(m.projectCode, "PROJ");
    EXPECT_STREQ(m.DBMS, "VELLUM");
    EXPECT_STREQ(m.FILE, "def.xdb");
    EXPECT_EQ(TextOf(m.HEAD), "begin script");
    EXPECT_EQ(TextOf(m.FOOT), "end script");
    EXPECT_EQ(m.OPTS, nullptr);
    EXPECT_EQ(TextOf(m.description), "about");
    // The caller owns the handles that a successful read hands back. OPTS is left out because it
    // was just checked to be null.
    for (HGLOBAL h : {m.HEAD, m.FOOT, m.description, m.annotation}) {
        FreeGlobalHandle(h);
    }

    // Only the physical row is deleted and the model's general row stays, so the read must fail as
    // a whole instead of returning half a model.
    ASSERT_TRUE(ExecuteSqlText(nullptr, ("DELETE FROM MPDMODL WHERE MODL=" + Id(model)).c_str()));
    PdmModelRecord missing{};
    EXPECT_EQ(ReadPdmModelRow(nullptr, model, &missing), 0);
    // A failed read must leave no handles behind, because its caller would not know to free them.
    EXPECT_EQ(missing.description, nullptr);
    EXPECT_EQ(missing.annotation, nullptr);
    EXPECT_EQ(missing.HEAD, nullptr);
    EXPECT_EQ(ReadPdmModelRow(nullptr, model + 1000, &missing), 0);
}

// Runs each test once for every backend in the list; GetParam returns the current one.
INSTANTIATE_TEST_SUITE_P(Backends, PdmCursorsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
