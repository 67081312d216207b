// The class rows and cursors of the ten data-flow classes on every backend: one table of
// classes, each inserted, read back field by field, updated, read back and deleted; and
// the rules around them (missing rows, long texts replaced, a deleted domain detached,
// the model emptied, cursors that own their buffers).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dataflow/dataflow_cursors.h"
#include "dataflow/dataflow_descriptions.h"
#include "dataflow/dataflow_rows.h"
#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "tests/dataflow/dataflow_db_fixture.h"

namespace tq::test {
namespace {

// A label of 80 characters with accents (the program's text is ANSI).
std::string Label(char fill) {
    // The accented opening is 12 bytes in the ANSI code page, one byte a letter, so 68 fill
    // characters bring the label to 80.
    std::string s = "\xC9t\xE9 \xE0 l'\xEEle ";
    return s + std::string(80 - s.size(), fill);
}

// Passes one less than the field's size as the limit, which keeps the last byte for the
// terminator.
void SetText(char* field, std::size_t size, const std::string& text) {
    CopyStringN(field, text.c_str(), static_cast<int>(size - 1));
}
// A macro because sizeof must see the array member itself: inside a function the field would
// already be a pointer, and its size that of a pointer. Give it arrays only.
#define SET(field, text) SetText(field, sizeof field, text)

// Variant 0 goes with the insert and variant 1 with the update, and nearly every field differs
// between them, so a column the update forgets shows in the comparison. The numbers sit at the
// ends of their ranges: PREC goes from -32768 to 32767. The three long texts get new global
// handles and the old ones are overwritten unfreed, so a caller filling a record again must free
// its texts first.
void FillDomain(DfdDomainFields& d, int v) {
    SET(d.DTTP, v ? "N" : "VA30");
    d.MLEN = v ? 2147483647 : 30;
    d.PREC = static_cast<std::int16_t>(v ? 32767 : -32768);
    SET(d.UNIT, v ? "m" : "kg\xB2");
    SET(d.FRMT, v ? "99" : "AAA");
    SET(d.LVAL, "0");
    SET(d.HVAL, v ? "9" : "\xE9l\xE9vation");
    // The literal is cut after the escape because a hex escape takes every hex digit that follows:
    // unbroken, the f and a of "faut" would be read as part of the character's number. The value
    // list below is cut for the same reason, before its e.
    SET(d.DVAL, v ? ""
                  : "d\xE9"
                    "faut");
    // UPPR and LOWR hold opposite values, 0 and 1 and then 1 and 0, so that two columns exchanged
    // in a statement would not compare equal.
    d.UPPR = static_cast<std::int16_t>(v);
    d.LOWR = static_cast<std::int16_t>(1 - v);
    d.NMDF = 1;
    d.VALS = CopyTextToGlobalHandle(v ? "1\r\n2"
                                      : "r\xE9"
                                        "el\r\nfictif");
    // Variant 1 has no handle at all here, so the update also covers a text that was stored and is
    // then taken away.
    d.CRUL = v ? nullptr : CopyTextToGlobalHandle("x > 0");
    d.SRUL = CopyTextToGlobalHandle(std::string(3000, v ? 'b' : '\xE8').c_str());
}

// Views a header pointer as the full record of its class. It holds only while the record begins
// with its ObjectHeader and the object was made with the matching class id; nothing checks either.
template <typename R>
R* As(ObjectHeader* o) {
    return reinterpret_cast<R*>(o);
}

// Gives the ten classes one set of signatures, so that a single loop can drive them. The members
// are plain function pointers, which is why the lambdas in the table capture nothing.
struct RowCase {
    const char* name;
    std::uint32_t classId;
    const char* table;
    const char* key;
    // How many reference ids the class's row holds, from 0 to 3. The insert and update read that
    // many entries of their last argument, and the fetch is expected to set that many of its three
    // outputs.
    int refs;
    void (*fill)(ObjectHeader*, int variant);
    int (*insert)(HWND, LONG, ObjectHeader*, const LONG*);
    int (*update)(HWND, LONG, ObjectHeader*, const LONG*);
    int (*remove)(HWND, LONG);
    DbCursor (*open)(HWND, LONG, LONG);
    BOOL (*fetch)(HWND, DbCursor, ObjectHeader*, LONG*, LONG*, LONG*);
    void (*close)(HWND, DbCursor);
};

// Expands to the last three members of RowCase in their order: CURSOR(Prcs) gives
// OpenDfdPrcsCursor, FetchDfdPrcsCursor, CloseDfdPrcsCursor. Reordering those members means
// reordering this too.
#define CURSOR(Word) OpenDfd##Word##Cursor, FetchDfd##Word##Cursor, CloseDfd##Word##Cursor

// The lambdas adapt each class's typed row functions to the common signatures, dropping the
// reference array where the class has none and spreading it into separate arguments where it has
// some. An empty fill marks a class whose row has no values of its own to set. A new class needs
// only an entry here to go through both the round trip and the emptying of a model.
const RowCase kCases[] = {
    {"process", kDfdProcessClass, "DFDPRCS", "PRCS", 0,
     [](ObjectHeader* o, int v) {
         SET(As<DfdPrcsRecord>(o)->LABL, Label(v ? 'p' : 'P'));
         As<DfdPrcsRecord>(o)->LLVL = static_cast<std::int16_t>(v);
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) {
         return InsertDfdPrcsRow(h, m, As<DfdPrcsRecord>(o));
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) {
         return UpdateDfdPrcsRow(h, m, As<DfdPrcsRecord>(o));
     },
     DeleteDfdPrcsRow, CURSOR(Prcs)},
    {"entity", kDfdEntityClass, "DFDENTT", "ENTT", 0,
     [](ObjectHeader* o, int v) { SET(As<DfdEnttRecord>(o)->LABL, Label(v ? 'e' : 'E')); },
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) {
         return InsertDfdEnttRow(h, m, As<DfdEnttRecord>(o));
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) {
         return UpdateDfdEnttRow(h, m, As<DfdEnttRecord>(o));
     },
     DeleteDfdEnttRow, CURSOR(Entt)},
    {"store", kDfdStoreClass, "DFDSTOR", "STOR", 0,
     [](ObjectHeader* o, int v) { SET(As<DfdStorRecord>(o)->LABL, Label(v ? 's' : 'S')); },
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) {
         return InsertDfdStorRow(h, m, As<DfdStorRecord>(o));
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) {
         return UpdateDfdStorRow(h, m, As<DfdStorRecord>(o));
     },
     DeleteDfdStorRow, CURSOR(Stor)},
    {"split-merge", kDfdSpmgClass, "DFDSPMG", "SPMG", 0, [](ObjectHeader*, int) {},
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return InsertDfdSpmgRow(h, m, o); },
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return UpdateDfdSpmgRow(h, m, o); }, DeleteDfdSpmgRow,
     CURSOR(Spmg)},
    {"domain", kDfdDomainClass, "DFDDOMN", "DOMN", 0,
     [](ObjectHeader* o, int v) { FillDomain(As<DfdDomnRecord>(o)->domain, v); },
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) {
         return InsertDfdDomnRow(h, m, As<DfdDomnRecord>(o), 0, 0, 0);
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG*) {
         return UpdateDfdDomnRow(h, m, As<DfdDomnRecord>(o));
     },
     DeleteDfdDomnRow, CURSOR(Domn)},
    {"information", kDfdInfoClass, "DFDINFO", "INFO", 1,
     [](ObjectHeader* o, int v) {
         SET(As<DfdInfoRecord>(o)->LABL, Label(v ? 'i' : 'I'));
         FillDomain(As<DfdInfoRecord>(o)->domain, v);
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
         // The first reference is the information object's domain. The table passes the id of a
         // process there, which is enough to check that the id is written and read back.
         return InsertDfdInfoRow(h, m, As<DfdInfoRecord>(o), r[0], 0, 0, 0);
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
         return UpdateDfdInfoRow(h, m, As<DfdInfoRecord>(o), r[0]);
     },
     DeleteDfdInfoRow, CURSOR(Info)},
    {"flow", kDfdFlowClass, "DFDFLOW", "FLOW", 2,
     [](ObjectHeader* o, int v) {
         auto* f = As<DfdFlowRecord>(o);
         SET(f->LABL, Label(v ? 'f' : 'F'));
         f->TYPE = static_cast<std::int16_t>(v ? -32768 : 32767);
         // Opposite flags again, so that ENB1 and ENB2 cannot change places unnoticed.
         f->ENB1 = static_cast<std::int16_t>(v);
         f->ENB2 = static_cast<std::int16_t>(1 - v);
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
         return InsertDfdFlowRow(h, m, As<DfdFlowRecord>(o), r[0], r[1]);
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
         return UpdateDfdFlowRow(h, m, As<DfdFlowRecord>(o), r[0], r[1]);
     },
     DeleteDfdFlowRow, CURSOR(Flow)},
    {"connector", kDfdOffpClass, "DFDOFFP", "OFFP", 3,
     [](ObjectHeader* o, int v) {
         As<DfdOffpRecord>(o)->REVR = static_cast<std::int16_t>(v ? 32767 : -32768);
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
         return InsertDfdOffpRow(h, m, As<DfdOffpRecord>(o), r[0], r[1], r[2]);
     },
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
         return UpdateDfdOffpRow(h, m, As<DfdOffpRecord>(o), r[0], r[1], r[2]);
     },
     DeleteDfdOffpRow, CURSOR(Offp)},
    {"flow item", kDfdFlowInfoClass, "DFDDFDI", "DFDI", 2, [](ObjectHeader*, int) {},
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) { return InsertDfdDfdiRow(h, m, o, r[0], r[1]); },
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) { return UpdateDfdDfdiRow(h, m, o, r[0], r[1]); },
     DeleteDfdDfdiRow, CURSOR(Dfdi)},
    {"store item", kDfdStoreInfoClass, "DFDDSDI", "DSDI", 2, [](ObjectHeader*, int) {},
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) { return InsertDfdDsdiRow(h, m, o, r[0], r[1]); },
     [](HWND h, LONG m, ObjectHeader* o, const LONG* r) { return UpdateDfdDsdiRow(h, m, o, r[0], r[1]); },
     DeleteDfdDsdiRow, CURSOR(Dsdi)},
};
#undef CURSOR

// Every value the class's cursor reads, as text, for comparing a record with its copy.
std::string Values(std::uint32_t classId, const ObjectHeader* o) {
    // The columns come from the class's own description, the list its cursor reads by, so a column
    // added there is compared without a change here. The class must have a description: the
    // pointer is not checked.
    const ClassDescription* d = FindDfdClassDescription(classId);
    std::string out;
    for (const CursorColumn& c : d->cursorColumns) {
        // Reference ids are left out because the fetch hands them back beside the record, where
        // the test compares them one by one.
        if (c.target == CursorTarget::Parent) {
            continue;
        }
        const BYTE* at = FieldAddress(o, c.field);
        // The record holds a memory handle for a long text, and a record and its copy have
        // different handles, so the text behind the handle is compared.
        if (c.target == CursorTarget::TextId) {
            HGLOBAL h = nullptr;
            std::memcpy(&h, at, sizeof h);
            out += TextOf(h);
        } else if (c.field.kind == FieldKind::Text) {
            out += reinterpret_cast<const char*>(at);
        } else if (c.field.kind == FieldKind::Short) {
            std::int16_t v;
            std::memcpy(&v, at, sizeof v);
            out += std::to_string(v);
        } else {
            std::int32_t v;
            std::memcpy(&v, at, sizeof v);
            out += std::to_string(v);
        }
        // The separator keeps neighbouring values apart: 1 and 23 give "1|23|", while 12 and 3
        // give "12|3|".
        out += "|";
    }
    return out;
}

class DfdRowsTest : public DfdDbTest {
protected:
    // One object read back by its id, its references beside it; the caller frees it.
    ObjectHeader* ReadBack(const RowCase& c, LONG id, LONG* refs) {
        ObjectHeader* got = CreateClassObject(c.classId);
        objects_.push_back(got);
        DbCursor cursor = c.open(nullptr, kModel, id);
        // These are EXPECT and not ASSERT because a fatal assertion returns without a value, which
        // a function returning a pointer cannot do. After a failed open the code therefore still
        // goes on to the fetch and the close.
        EXPECT_NE(cursor, 0);
        EXPECT_EQ(c.fetch(nullptr, cursor, got, &refs[0], &refs[1], &refs[2]), TRUE);
        got->fileNumber = 0;
        c.close(nullptr, cursor);
        return got;
    }
    // Does nothing for an object whose class has no record or no free function, so the loop can
    // call it for each class alike.
    void FreeTexts(ObjectHeader* o) {
        if (const ClassRecord* r = FindClassRecordOfObject(o); r && r->free) {
            r->free(o);
        }
    }
};

TEST_P(DfdRowsTest, EveryClassWritesReadsBackUpdatesAndDeletesItsRow) {
    // Objects the references name: the rows keep their ids as they are given.
    LONG ends[6];
    for (int i = 0; i < 6; ++i) {
        ends[i] = Make(kDfdProcessClass, ("END" + std::to_string(i)).c_str())->id;
    }
    for (const RowCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ObjectHeader* o = Make(c.classId, c.name);
        for (int variant : {0, 1}) {
            SCOPED_TRACE(variant);
            FreeTexts(o);
            c.fill(o, variant);
            // The insert takes ends 0 to 2 and the update ends 3 to 5. No id is common to both, so
            // a reference the update leaves unwritten is seen.
            const LONG* refs = &ends[variant * 3];
            ASSERT_EQ((variant ? c.update : c.insert)(nullptr, kModel, o, refs), 1) << GetLastDbMessage();
            EXPECT_EQ(Count(c.table), 1);
            // -1 marks an output the fetch did not touch. For a flow, with two references, the
            // first two must be the ids given and the third must still be -1.
            LONG got[3] = {-1, -1, -1};
            ObjectHeader* back = ReadBack(c, o->id, got);
            EXPECT_EQ(Values(c.classId, back), Values(c.classId, o));
            for (int r = 0; r < 3; ++r) {
                EXPECT_EQ(got[r], r < c.refs ? refs[r] : -1) << "reference " << r + 1;
            }
        }
        EXPECT_EQ(c.remove(nullptr, o->id), 1);
        EXPECT_EQ(Count(c.table), 0);
        // Id 0 names no object, and deleting it reports 0 rows where the delete above reported 1.
        EXPECT_EQ(c.remove(nullptr, 0), 0);
    }
    // The texts of the deleted domain and information object went with them.
    EXPECT_EQ(Count("BLBJ"), 0);
    EXPECT_EQ(OpenClassCursorCount(), 0);
}

TEST_P(DfdRowsTest, AProcessUpdatedWithoutItsRowGetsOne) {
    auto* p = Make<DfdPrcsRecord>(kDfdProcessClass, "P1");
    SET(p->LABL, "new label");
    p->LLVL = 1;
    // Make leaves no class row, so this update finds none to change and inserts it with the
    // record's values.
    ASSERT_EQ(UpdateDfdPrcsRow(nullptr, kModel, p), 1);
    EXPECT_EQ(Count("DFDPRCS", "LABL='new label' AND LLVL=1"), 1);
    EXPECT_EQ(Count("DFDPRCS"), 1);
}

TEST_P(DfdRowsTest, DomainAndInformationNeedTheirRowToBeUpdated) {
    auto* d = Make<DfdDomnRecord>(kDfdDomainClass, "D1");
    auto* i = Make<DfdInfoRecord>(kDfdInfoClass, "I1");
    // Unlike the process above, these two classes report 0 and create nothing when their row is
    // absent.
    EXPECT_EQ(UpdateDfdDomnRow(nullptr, kModel, d), 0);
    EXPECT_EQ(UpdateDfdInfoRow(nullptr, kModel, i, 0), 0);
    EXPECT_EQ(Count("DFDDOMN") + Count("DFDINFO"), 0);
    // Their delete without a row succeeds and runs nothing more.
    EXPECT_EQ(DeleteDfdDomnRow(nullptr, d->header.id), 1);
    EXPECT_EQ(DeleteDfdInfoRow(nullptr, i->header.id), 1);
}

TEST_P(DfdRowsTest, ADomainUpdateReplacesEveryTextAndAnEmptiedOneLeavesZero) {
    auto* d = Make<DfdDomnRecord>(kDfdDomainClass, "D1");
    d->domain.VALS = CopyTextToGlobalHandle("same");
    d->domain.CRUL = CopyTextToGlobalHandle("client");
    d->domain.SRUL = CopyTextToGlobalHandle("server");
    ASSERT_EQ(InsertDfdDomnRow(nullptr, kModel, d, 0, 0, 0), 1);
    const std::string where = "DOMN=" + std::to_string(d->header.id);
    // The text ids are kept from before the update, since afterwards nothing in the row leads to
    // the old texts.
    const long vals = QueryNumber("SELECT VALS FROM DFDDOMN WHERE " + where);
    const long crul = QueryNumber("SELECT CRUL FROM DFDDOMN WHERE " + where);
    const long srul = QueryNumber("SELECT SRUL FROM DFDDOMN WHERE " + where);
    FreeGlobalHandle(d->domain.CRUL);
    // CRUL keeps a handle while SRUL below has none: the two ways a record can carry no text, and
    // both must end as 0 in the row.
    d->domain.CRUL = CopyTextToGlobalHandle("");
    FreeGlobalHandle(d->domain.SRUL);
    d->domain.SRUL = nullptr;
    ASSERT_EQ(UpdateDfdDomnRow(nullptr, kModel, d), 1);
    for (long old : {vals, crul, srul}) {
        EXPECT_EQ(Count("BLBJ", "BLBJ=" + std::to_string(old)), 0) << old;
    }
    // VALS was not changed, yet it gets a new id: the update stores each text afresh and deletes
    // the old one. Of the three texts only this one remains, hence the single BLBJ row at the end.
    EXPECT_NE(QueryNumber("SELECT VALS FROM DFDDOMN WHERE " + where), vals);
    EXPECT_EQ(QueryNumber("SELECT CRUL FROM DFDDOMN WHERE " + where), 0);
    EXPECT_EQ(QueryNumber("SELECT SRUL FROM DFDDOMN WHERE " + where), 0);
    EXPECT_EQ(Count("BLBJ"), 1);
}

TEST_P(DfdRowsTest, ADeletedDomainLeavesItsInformationObjectsWithoutDomain) {
    auto* d = Make<DfdDomnRecord>(kDfdDomainClass, "D1");
    ASSERT_EQ(InsertDfdDomnRow(nullptr, kModel, d, 0, 0, 0), 1);
    for (const char* code : {"I1", "I2"}) {
        ASSERT_EQ(InsertDfdInfoRow(nullptr, kModel, Make<DfdInfoRecord>(kDfdInfoClass, code), d->header.id, 0,
                                   0, 0),
                  1);
    }
    ASSERT_EQ(DeleteDfdDomnRow(nullptr, d->header.id), 1);
    // Both information rows survive the delete, with their domain reference set to 0.
    EXPECT_EQ(Count("DFDINFO", "DOMN=0"), 2);
    EXPECT_EQ(Count("DFDDOMN"), 0);
}

TEST_P(DfdRowsTest, ASplitMergeUpdateTouchesNothing) {
    auto* s = Make(kDfdSpmgClass, "S1");
    // Success is reported although no row exists and none is made, where a process update would
    // have inserted one.
    EXPECT_EQ(UpdateDfdSpmgRow(nullptr, kModel, s), 1);
    EXPECT_EQ(Count("DFDSPMG"), 0);
}

TEST_P(DfdRowsTest, EmptyingAModelTakesEveryClassRowAndModelZeroNothing) {
    DfdModelRecord model{};
    CopyStringN(model.name, "Flows", 30);
    CopyStringN(model.code, "FLW", 30);
    model.classId = kDfdModelClass;
    ASSERT_EQ(FindClassRecord(kDfdModelClass)->dbCreate(nullptr, &model), TRUE) << GetLastDbMessage();
    // The record started zeroed, so the id is there to read only once the create has run.
    const LONG id = model.id;
    LONG ends[3];
    for (int i = 0; i < 3; ++i) {
        ends[i] = Make(kDfdProcessClass, ("END" + std::to_string(i)).c_str(), id)->id;
    }
    for (const RowCase& c : kCases) {
        ObjectHeader* o = Make(c.classId, c.name, id);
        c.fill(o, 0);
        ASSERT_EQ(c.insert(nullptr, id, o, ends), 1) << c.name;
    }
    EXPECT_EQ(PurgeDfdModel(nullptr, 0), FALSE);
    for (const char* table : kDataFlowTables) {
        // One row a table, DFDPRCS included: the three END processes exist as objects only and
        // have no class row.
        EXPECT_EQ(Count(table), 1) << table;
    }
    EXPECT_EQ(FindClassRecord(kDfdModelClass)->dbDelete(nullptr, id), TRUE) << GetLastDbMessage();
    for (const char* table : kDataFlowTables) {
        EXPECT_EQ(Count(table), 0) << table;
    }
    EXPECT_EQ(Count("OBJT", "MODL=" + std::to_string(id)), 0);
    EXPECT_EQ(Count("MODL", "MODL=" + std::to_string(id)), 0);
    EXPECT_EQ(Count("BLBJ"), 0);
    // The model record is a local of this test, so its two text handles are freed here by hand.
    FreeGlobalHandle(model.description);
    FreeGlobalHandle(model.annotation);
}

TEST_P(DfdRowsTest, CursorsOwnTheirBuffers) {
    for (const char* code : {"P1", "P2", "P3"}) {
        auto* p = Make<DfdPrcsRecord>(kDfdProcessClass, code);
        SET(p->LABL, std::string("label ") + code);
        ASSERT_EQ(InsertDfdPrcsRow(nullptr, kModel, p), 1);
    }
    // Model 0 opens nothing.
    EXPECT_EQ(OpenDfdPrcsCursor(nullptr, 0, 0), 0);
    EXPECT_EQ(OpenClassCursorCount(), 0);
    // Two cursors of one class, fetched in turn, each see every row.
    DbCursor a = OpenDfdPrcsCursor(nullptr, kModel, 0);
    DbCursor b = OpenDfdPrcsCursor(nullptr, kModel, 0);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    std::string seenA, seenB;
    // Separate records, fetched alternately: if the two cursors shared a buffer, one fetch would
    // disturb the other's rows and the strings would differ.
    DfdPrcsRecord ra{}, rb{};
    while (FetchDfdPrcsCursor(nullptr, a, &ra.header, nullptr, nullptr, nullptr)) {
        ASSERT_EQ(FetchDfdPrcsCursor(nullptr, b, &rb.header, nullptr, nullptr, nullptr), TRUE);
        seenA += std::string(ra.header.code) + ":" + ra.LABL + ";";
        seenB += std::string(rb.header.code) + ":" + rb.LABL + ";";
    }
    EXPECT_EQ(seenA, "P1:label P1;P2:label P2;P3:label P3;");
    EXPECT_EQ(seenB, seenA);
    // The first cursor closed itself at its end; closing it again does nothing.
    CloseDfdPrcsCursor(nullptr, a);
    // This cursor gave its three rows but was never fetched past the last, so it is still open and
    // this call is the one that closes it. The repeated call finds nothing left to close.
    CloseDfdPrcsCursor(nullptr, b);
    CloseDfdPrcsCursor(nullptr, b);
    EXPECT_EQ(OpenClassCursorCount(), 0);
    // An object of another model gives no row.
    auto* other = Make<DfdPrcsRecord>(kDfdProcessClass, "X", kModel + 1);
    ASSERT_EQ(InsertDfdPrcsRow(nullptr, kModel + 1, other), 1);
    DbCursor c = OpenDfdPrcsCursor(nullptr, kModel, other->header.id);
    ASSERT_NE(c, 0);
    EXPECT_EQ(FetchDfdPrcsCursor(nullptr, c, &ra.header, nullptr, nullptr, nullptr), FALSE);
    // No close is called here: the fetch that found no row has already closed the cursor.
    EXPECT_EQ(OpenClassCursorCount(), 0);
}

TEST_P(DfdRowsTest, TheObjectCursorReadsAnyClassWithItsLabel) {
    auto* p = Make<DfdPrcsRecord>(kDfdProcessClass, "P1");
    SET(p->LABL, "process label");
    ASSERT_EQ(InsertDfdPrcsRow(nullptr, kModel, p), 1);
    auto* s = Make(kDfdSpmgClass, "S1");
    ASSERT_EQ(InsertDfdSpmgRow(nullptr, kModel, s), 1);
    for (auto [id, label] : {std::pair<LONG, const char*>{p->header.id, "process label"}, {s->id, ""}}) {
        DbCursor c = OpenDfdObjectCursor(nullptr, kModel, id);
        // An entity record receives objects of other classes here, because this cursor fills only
        // what the test reads from it, the header and a label, whatever the object's class.
        DfdEnttRecord got{};
        ASSERT_EQ(FetchDfdObjectCursor(nullptr, c, &got.header, nullptr, nullptr, nullptr), TRUE);
        EXPECT_EQ(got.header.id, id);
        EXPECT_STREQ(got.LABL, label);
        CloseDfdObjectCursor(nullptr, c);
    }
}

// Parameterised tests run only once instantiated; this repeats each of them for every backend in
// the list.
INSTANTIATE_TEST_SUITE_P(Backends, DfdRowsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
