// The dictionary rows of the eleven conceptual classes on every backend: each class
// written, read back through its registered cursor with every field, updated, read again
// and deleted, with the values at the edges of their columns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_records.h"
#include "cdm/cdm_rows.h"
#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "tests/cdm/cdm_db_fixture.h"

namespace tq::test {
namespace {

const std::string kLabel80 = "\xC9tiquette " + std::string(69, 'x');  // 80 characters
// The accented letters are single bytes written as escapes, so the source file's own encoding has
// no influence on them. The line break inside the text has to survive the round trip too.
const char* kText1 = "R\xE8gle \xE0 \xE9valuer\r\nsur deux lignes";
const char* kText2 = "Valeurs: \xC0, \xC9, \xD6";

// Keeps one byte of the field for the closing zero, so a value that is too long is cut and does
// not overrun the field.
void SetText(char* field, std::size_t size, const std::string& value) {
    CopyStringN(field, value.c_str(), static_cast<int>(size - 1));
}
// Works only on real char arrays: for a pointer, sizeof would give the size of the pointer and the
// text would be cut to a few characters.
#define SET(field, value) SetText(field, sizeof field, value)

// Lets a case tell "no text" (nullptr, no handle) from "empty text" (""), which must both end up
// as 0 in the row. Each call with a text makes a new handle for the record to own.
HGLOBAL Text(const char* text) {
    return text ? CopyTextToGlobalHandle(text) : nullptr;
}

// Shared by domains and data items, which carry the same block of fields. The text handles are
// assigned without freeing earlier ones, so the record should come fresh from Make.
void FillDomainFields(CdmDomainFields& d, int v) {
    SET(d.DTTP, v ? "N10" : "VA30");
    d.MLEN = v ? -1 : 2147483647;
    // Variant 0 takes the top of the 16-bit range and variant 1 the bottom, so a column or a
    // conversion that is too narrow shows up. The cast is needed because the conditional
    // expression yields an int.
    d.PREC = static_cast<std::int16_t>(v ? -32768 : 32767);
    SET(d.UNIT, v ? "kg" : "m\xE8tres");
    // Filled first and empty in the update, which shows that an update clears a column and does
    // not leave the old value standing.
    SET(d.FRMT, v ? "" : "X(20) \xE9");
    SET(d.LVAL, "0");
    SET(d.HVAL, v ? "-1" : "99999999999999999999");
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the f and a of "faut" would become part of the escape.
    SET(d.DVAL, v ? ""
                  : "d\xE9"
                    "faut");
    d.UPPR = static_cast<std::int16_t>(v ? 0 : 32767);
    d.LOWR = static_cast<std::int16_t>(v ? -32768 : 0);
    d.NMDF = static_cast<std::int16_t>(v ? 1 : 0);
    d.VALS = Text(v ? "" : kText2);  // an empty text is stored as none
    // The update covers three ways to change a stored text: VALS becomes empty, CRUL becomes null
    // and SRUL gets new words.
    d.CRUL = Text(v ? nullptr : kText1);
    d.SRUL = Text(v ? "server" : kText1);
}

// One class's case: how to fill a record (variant 0 written first, 1 by the update), its
// parents, how to write and delete it, and what its table holds afterwards.
struct RowCase {
    std::uint32_t classId;
    const char* table;
    const char* key;
    // The int is the variant, which also selects the entry in parents and stored.
    std::function<void(ObjectHeader*, int)> fill;
    std::vector<LONG> parents[2];  // as handed to the writers, per variant
    // The flag is false for the insert and true for the update.
    std::function<int(ObjectHeader*, const std::vector<LONG>&, bool)> write;
    std::function<int(LONG)> remove;
    // Just a selection of columns, mainly limits, parent ids and values that the writer changes.
    // The other fields are checked through the cursor.
    std::vector<std::pair<std::string, long>> stored[2];  // column values after each write
    std::vector<const char*> textColumns;
    // Null where the record reads back exactly as it was written.
    std::function<void(ObjectHeader*)> asStored;  // the record as it reads back
};

std::vector<RowCase> Cases() {
    std::vector<RowCase> cases;
    // Sets the header texts that a class uses: name and code depend on the flags, while
    // description and annotation are set for each class. The lambdas below capture this one by
    // value, because they are returned inside the cases and run after this function has ended.
    auto heads = [](ObjectHeader* o, int v, bool name, bool code) {
        if (name) {
            SET(o->name, v ? "Nom chang\xE9" : "Nom \xE0 trente caract\xE8res......");
        }
        if (code) {
            SET(o->code, v ? "CODE_2" : "CODE_1");
        }
        // The old handles are freed before new ones take their place, so this part can also run on
        // a header that already has texts.
        FreeGlobalHandle(o->description);
        FreeGlobalHandle(o->annotation);
        // The description changes its words while the annotation goes from a text to none, so the
        // header update is tested for both replacing and clearing.
        o->description = Text(v ? "Description 2" : kText1);
        o->annotation = Text(v ? nullptr : kText2);
    };
    // A domain has no parent, so both parent lists are empty and the writer ignores its vector.
    // The zeros passed to the insert make it store the three texts itself. After the update VALS
    // and CRUL must be 0, the first from an empty text and the second from a null one.
    cases.push_back({kCdmDomainClass,
                     "MCDDOMN",
                     "DOMN",
                     [=](ObjectHeader* o, int v) {
                         heads(o, v, true, true);
                         FillDomainFields(reinterpret_cast<CdmDomainRecord*>(o)->domain, v);
                     },
                     {{}, {}},
                     [](ObjectHeader* o, const std::vector<LONG>&, bool update) {
                         auto* r = reinterpret_cast<CdmDomainRecord*>(o);
                         return update ? UpdateCdmDomainRow(nullptr, kCdmTestModel, r)
                                       : InsertCdmDomainRow(nullptr, kCdmTestModel, r, 0, 0, 0);
                     },
                     [](LONG id) { return DeleteCdmDomainRow(nullptr, id); },
                     {{{"PREC", 32767}, {"UPPR", 32767}, {"MLEN", 2147483647}},
                      {{"PREC", -32768}, {"LOWR", -32768}, {"VALS", 0}, {"CRUL", 0}}},
                     {"VALS", "CRUL", "SRUL"},
                     nullptr});
    // The parent goes from 501 to 0, so the update must detach the item from its domain. The case
    // creates no domain 501: the id is written as given.
    cases.push_back({kCdmDataItemClass,
                     "MCDINFO",
                     "INFO",
                     [=](ObjectHeader* o, int v) {
                         heads(o, v, true, true);
                         auto* r = reinterpret_cast<CdmDataItemRecord*>(o);
                         SET(r->LABL, v ? "" : kLabel80);
                         FillDomainFields(r->domain, v);
                     },
                     {{501}, {0}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         auto* r = reinterpret_cast<CdmDataItemRecord*>(o);
                         return update ? UpdateCdmDataItemRow(nullptr, kCdmTestModel, r, p[0])
                                       : InsertCdmDataItemRow(nullptr, kCdmTestModel, r, p[0], 0, 0, 0);
                     },
                     [](LONG id) { return DeleteCdmDataItemRow(nullptr, id); },
                     {{{"DOMN", 501}, {"PREC", 32767}, {"UPPR", 32767}}, {{"DOMN", 0}, {"LOWR", -32768}}},
                     {"VALS", "CRUL", "SRUL"},
                     nullptr});
    // Entities and associations have the same fields and go through the same record type here, so
    // one body builds both cases and only the functions called differ.
    for (auto [id, table, key] : {std::tuple{kCdmEntityClass, "MCDENTT", "ENTT"},
                                  std::tuple{kCdmAssociationClass, "MCDASSC", "ASSC"}}) {
        // Worked out before the lambdas, which copy it; they run later, when the loop variables no
        // longer exist.
        bool entity = id == kCdmEntityClass;
        cases.push_back(
            {id,
             table,
             key,
             [=](ObjectHeader* o, int v) {
                 heads(o, v, true, true);
                 auto* r = reinterpret_cast<CdmEntityRecord*>(o);
                 SET(r->LABL, v ? "court" : kLabel80);
                 // The largest 32-bit value, then a negative one, to show that the column keeps
                 // the sign.
                 r->NBRC = v ? -5 : 2147483647;
                 r->GENE = static_cast<std::int16_t>(v ? -32768 : 32767);
             },
             {{}, {}},
             [entity](ObjectHeader* o, const std::vector<LONG>&, bool update) {
                 auto* r = reinterpret_cast<CdmEntityRecord*>(o);
                 if (entity) {
                     return update ? UpdateCdmEntityRow(nullptr, r) : InsertCdmEntityRow(nullptr, r);
                 }
                 return update ? UpdateCdmAssociationRow(nullptr, r) : InsertCdmAssociationRow(nullptr, r);
             },
             [entity](LONG oid) {
                 return entity ? DeleteCdmEntityRow(nullptr, oid) : DeleteCdmAssociationRow(nullptr, oid);
             },
             {{{"GENE", 32767}, {"NBRC", 2147483647}}, {{"GENE", -32768}, {"NBRC", -5}}},
             {},
             nullptr});
    }
    cases.push_back(
        {kCdmLinkClass,
         "MCDLINK",
         "LNKN",
         [=](ObjectHeader* o, int v) {
             heads(o, v, true, false);
             auto* r = reinterpret_cast<CdmLinkRecord*>(o);
             SET(r->CMIN, v ? "1" : "0");
             SET(r->CMAX, v ? "1" : "n");
             // Any non-zero RELT is stored as 1: the -32768 written here must be found as 1 in the
             // row, and the 0 of the update as 0.
             r->RELT = static_cast<std::int16_t>(v ? 0 : -32768);
         },
         {{601, 602}, {603, 604}},
         [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
             auto* r = reinterpret_cast<CdmLinkRecord*>(o);
             return update ? UpdateCdmLinkRow(nullptr, r, p[0], p[1])
                           : InsertCdmLinkRow(nullptr, r, p[0], p[1]);
         },
         [](LONG id) { return DeleteCdmLinkRow(nullptr, id); },
         {{{"RELT", 1}, {"ENTT", 601}, {"ASSC", 602}}, {{"RELT", 0}, {"ENTT", 603}, {"ASSC", 604}}},
         {},
         [](ObjectHeader* o) {
             auto* r = reinterpret_cast<CdmLinkRecord*>(o);
             r->RELT = r->RELT != 0 ? 1 : 0;
         }});
    cases.push_back(
        {kCdmRelationshipClass,
         "MCDRLSH",
         "RLSH",
         [=](ObjectHeader* o, int v) {
             heads(o, v, true, true);
             auto* r = reinterpret_cast<CdmRelationshipRecord*>(o);
             SET(r->LABL, v ? "" : kLabel80);
             SET(r->NAM1, v ? "r\xF4le 1" : "a pour");
             // NAM2 is emptied by the update while NAM1 gets new words, so the two role texts
             // cannot be mixed up unnoticed.
             SET(r->NAM2, v ? "" : "appartient \xE0");
             r->MNY1 = static_cast<std::int16_t>(v ? 0 : 32767);
             r->MND1 = static_cast<std::int16_t>(v ? 1 : -32768);
             r->MNY2 = 1;
             r->MND2 = 0;
             // Stored as 1, like the RELT of a link, whereas MNY1 and MND1 beside it keep their
             // full 16-bit values.
             r->RELT = static_cast<std::int16_t>(v ? 0 : 7);
         },
         {{701, 702}, {702, 701}},
         [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
             auto* r = reinterpret_cast<CdmRelationshipRecord*>(o);
             return update ? UpdateCdmRelationshipRow(nullptr, r, p[0], p[1])
                           : InsertCdmRelationshipRow(nullptr, r, p[0], p[1]);
         },
         [](LONG id) { return DeleteCdmRelationshipRow(nullptr, id); },
         {{{"GENE", 1}, {"NBRC", 0}, {"RELT", 1}, {"MNY1", 32767}, {"MND1", -32768}, {"ENT1", 701}},
          {{"GENE", 1}, {"NBRC", 0}, {"RELT", 0}, {"ENT1", 702}, {"ENT2", 701}}},
         {},
         [](ObjectHeader* o) {
             auto* r = reinterpret_cast<CdmRelationshipRecord*>(o);
             r->RELT = r->RELT != 0 ? 1 : 0;
         }});
    // A property has neither name nor code of its own in this test, hence the two false flags. Its
    // parents are the entity first and the data item second.
    cases.push_back({kCdmEntityPropertyClass,
                     "MCDPENT",
                     "PENT",
                     [=](ObjectHeader* o, int v) {
                         heads(o, v, false, false);
                         // This number belongs to the header, so the update of the object's head
                         // must run as well for the 9 to be stored.
                         o->numr = v ? 9 : 3;
                         auto* r = reinterpret_cast<CdmPropertyRecord*>(o);
                         r->IDTF = static_cast<std::int16_t>(v ? 0 : 32767);
                         r->MAND = static_cast<std::int16_t>(v ? 1 : -32768);
                         r->DISP = 1;
                     },
                     {{801, 802}, {803, 804}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         auto* r = reinterpret_cast<CdmPropertyRecord*>(o);
                         return update ? UpdateCdmEntityPropertyRow(nullptr, r, p[0], p[1])
                                       : InsertCdmEntityPropertyRow(nullptr, r, p[0], p[1]);
                     },
                     [](LONG id) { return DeleteCdmEntityPropertyRow(nullptr, id); },
                     {{{"IDTF", 32767}, {"MAND", -32768}, {"ENTT", 801}, {"INFO", 802}},
                      {{"IDTF", 0}, {"ENTT", 803}, {"INFO", 804}}},
                     {},
                     nullptr});
    // Uses the record type of the entity property but sets no IDTF, and its first parent is an
    // association.
    cases.push_back({kCdmAssociationPropertyClass,
                     "MCDPASS",
                     "PASS",
                     [=](ObjectHeader* o, int v) {
                         heads(o, v, false, false);
                         o->numr = v ? 2 : 1;
                         auto* r = reinterpret_cast<CdmPropertyRecord*>(o);
                         r->MAND = static_cast<std::int16_t>(v ? 0 : 32767);
                         r->DISP = static_cast<std::int16_t>(v ? 1 : -32768);
                     },
                     {{811, 812}, {813, 814}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         auto* r = reinterpret_cast<CdmPropertyRecord*>(o);
                         return update ? UpdateCdmAssociationPropertyRow(nullptr, r, p[0], p[1])
                                       : InsertCdmAssociationPropertyRow(nullptr, r, p[0], p[1]);
                     },
                     [](LONG id) { return DeleteCdmAssociationPropertyRow(nullptr, id); },
                     {{{"MAND", 32767}, {"DISP", -32768}, {"ASSC", 811}}, {{"MAND", 0}, {"INFO", 814}}},
                     {},
                     nullptr});
    // One parent, the entity, so the vectors hold one id and the second parent slot must stay
    // untouched on reading.
    cases.push_back({kCdmInheritanceClass,
                     "MCDINHR",
                     "INHR",
                     [=](ObjectHeader* o, int v) {
                         heads(o, v, true, false);
                         auto* r = reinterpret_cast<CdmInheritanceRecord*>(o);
                         SET(r->LABL, v ? "" : kLabel80);
                         r->EXCL = static_cast<std::int16_t>(v ? 0 : 32767);
                         r->INHA = static_cast<std::int16_t>(v ? 1 : -32768);
                         SET(r->SATN, v ? "" : "Type de personne");
                         SET(r->SATC, v ? "" : "TYPE_PERS");
                         SET(r->DTTP, v ? "N2" : "A1");
                         // The lowest 32-bit value is written as a subtraction because 2147483648
                         // does not fit an int, so its negation would not have type int either.
                         r->MLEN = v ? 0 : -2147483647 - 1;
                     },
                     {{901}, {902}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         auto* r = reinterpret_cast<CdmInheritanceRecord*>(o);
                         return update ? UpdateCdmInheritanceRow(nullptr, r, p[0])
                                       : InsertCdmInheritanceRow(nullptr, r, p[0]);
                     },
                     [](LONG id) { return DeleteCdmInheritanceRow(nullptr, id); },
                     {{{"EXCL", 32767}, {"INHA", -32768}, {"ENTT", 901}}, {{"EXCL", 0}, {"ENTT", 902}}},
                     {},
                     nullptr});
    // This class adds no fields to the header, so the header itself is handed to the writers. The
    // update changes its two parents and its header texts.
    cases.push_back({kCdmInheritanceLinkClass,
                     "MCDLINH",
                     "LINH",
                     [=](ObjectHeader* o, int v) { heads(o, v, false, false); },
                     {{921, 922}, {923, 924}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         return update ? UpdateCdmInheritanceLinkRow(nullptr, o, p[0], p[1])
                                       : InsertCdmInheritanceLinkRow(nullptr, o, p[0], p[1]);
                     },
                     [](LONG id) { return DeleteCdmInheritanceLinkRow(nullptr, id); },
                     {{{"INHR", 921}, {"ENTT", 922}}, {{"INHR", 923}, {"ENTT", 924}}},
                     {},
                     nullptr});
    cases.push_back(
        {kCdmRuleClass,
         "MCDRULE",
         "RULS",
         [=](ObjectHeader* o, int v) {
             heads(o, v, true, true);
             auto* r = reinterpret_cast<CdmRuleRecord*>(o);
             SET(r->LABL, v ? "" : kLabel80);
             r->TRUL = static_cast<std::int16_t>(v ? 1 : 4);
             r->FLAG = static_cast<std::int16_t>(v ? 32767 : -32768);
             // CEXP goes to null and SEXP to an empty text, and both columns must read 0 after the
             // update.
             r->CEXP = Text(v ? nullptr : kText1);
             r->SEXP = Text(v ? "" : kText2);
             // The same text in both variants: an update must also cope with a text whose content
             // has not changed.
             r->LOBJ = Text("12\r\n13");
         },
         {{}, {}},
         [](ObjectHeader* o, const std::vector<LONG>&, bool update) {
             auto* r = reinterpret_cast<CdmRuleRecord*>(o);
             return update ? UpdateCdmRuleRow(nullptr, kCdmTestModel, r)
                           : InsertCdmRuleRow(nullptr, kCdmTestModel, r, 0, 0, 0);
         },
         [](LONG id) { return DeleteCdmRuleRow(nullptr, id); },
         {{{"TRUL", 4}, {"FLAG", -32768}}, {{"TRUL", 1}, {"FLAG", 32767}, {"CEXP", 0}, {"SEXP", 0}}},
         {"CEXP", "SEXP", "LOBJ"},
         nullptr});
    return cases;
}

// Every value the class's cursor reads must match what was written; the header's texts
// that the cursor does not read come back as none.
void ExpectReadBack(const ClassDescription& d, const ObjectHeader* got, const ObjectHeader* want) {
    // Noted during the loop and used after it, because whether the header texts should be present
    // depends on the columns of the class.
    bool readsDescription = false;
    for (const CursorColumn& c : d.cursorColumns) {
        // Parents do not lie in the record. The fetch returns them through separate pointers, and
        // the test checks them itself.
        if (c.target == CursorTarget::Parent) {
            continue;
        }
        const BYTE* g = FieldAddress(got, c.field);
        const BYTE* w = FieldAddress(want, c.field);
        SCOPED_TRACE("field at offset " + std::to_string(c.field.offset));
        // Handles from two records differ even for equal texts, so the contents are compared.
        // Copying the handle out of the bytes avoids assumptions about alignment.
        if (c.target == CursorTarget::TextId) {
            readsDescription |= c.field.offset == kHeaderDescription.offset;
            HGLOBAL gh, wh;
            std::memcpy(&gh, g, sizeof gh);
            std::memcpy(&wh, w, sizeof wh);
            std::string expected = TextOf(wh) == "" ? "<none>" : TextOf(wh);
            EXPECT_EQ(TextOf(gh), expected);
        } else if (c.field.kind == FieldKind::Text) {
            EXPECT_STREQ(reinterpret_cast<const char*>(g), reinterpret_cast<const char*>(w));
        } else if (c.field.kind == FieldKind::Short) {
            // The width has to match the field: reading a 16-bit field as 32 bits would take in
            // its neighbour.
            EXPECT_EQ(*reinterpret_cast<const std::int16_t*>(g), *reinterpret_cast<const std::int16_t*>(w));
        } else {
            EXPECT_EQ(*reinterpret_cast<const std::int32_t*>(g), *reinterpret_cast<const std::int32_t*>(w));
        }
    }
    // The description stands for both header texts: where the cursor does not read it, neither
    // text may have been filled in.
    if (!readsDescription) {
        EXPECT_EQ(got->description, nullptr);
        EXPECT_EQ(got->annotation, nullptr);
    }
    // The fetch has to leave these two header fields at zero, whatever the class.
    EXPECT_EQ(got->fileNumber, 0);
    EXPECT_EQ(got->status, 0u);
}

class CdmRowsTest : public CdmDbTest {
protected:
    // Reads the one object back through the class's registered cursor.
    ObjectHeader* ReadBack(std::uint32_t classId, LONG id, LONG parents[3]) {
        // Goes through the functions registered for the class and not through a named cursor, so
        // the registration is tested along with the reading.
        const ClassRecord* cls = FindClassRecord(classId);
        DbCursor c = cls->dbOpen(nullptr, kModel, id);
        EXPECT_NE(c, 0) << GetLastDbMessage();
        ObjectHeader* got = Make(classId);
        // The fetch fills both the record and the parent ids. The caller presets the parents, to
        // see which of them were written.
        EXPECT_EQ(cls->dbFetch(nullptr, c, got, &parents[0], &parents[1], &parents[2]), 1)
            << GetLastDbMessage();
        // The second fetch gets its own record and parents, so it cannot disturb the result that
        // is returned.
        ObjectHeader* none = Make(classId);
        LONG p[3] = {};
        EXPECT_EQ(cls->dbFetch(nullptr, c, none, &p[0], &p[1], &p[2]), 0);  // one id, one row
        // The 0 of the fetch could also mean an error; the status of 1 is how this test recognises
        // the plain end of the rows.
        EXPECT_EQ(GetLastDbStatus(), 1);
        cls->dbClose(nullptr, c);
        cls->dbClose(nullptr, c);  // harmless again
        return got;
    }

    // Reads the columns with direct SQL, apart from the cursor. A mistake that the writer and the
    // reader share, such as two swapped columns, would cancel out in the round trip but not here.
    void ExpectStored(const RowCase& rc, LONG id, int variant) {
        for (const auto& [column, value] : rc.stored[variant]) {
            EXPECT_EQ(Value(std::string("SELECT ") + column + " FROM " + rc.table + " WHERE " + rc.key + "=" +
                            std::to_string(id)),
                      value)
                << rc.table << "." << column << " after write " << variant;
        }
    }
};

TEST_P(CdmRowsTest, EveryClassIsWrittenReadBackUpdatedAndDeleted) {
    for (const RowCase& rc : Cases()) {
        SCOPED_TRACE(rc.table);
        const ClassDescription& d = *FindCdmClassDescription(rc.classId);
        ObjectHeader* o = Make(rc.classId);
        // The order is fill, header row, class row: InsertHead writes what the fill has put into
        // the header.
        rc.fill(o, 0);
        InsertHead(o);
        ASSERT_EQ(rc.write(o, rc.parents[0], false), 1) << GetLastDbMessage();
        ExpectStored(rc, o->id, 0);
        ObjectHeader* want = Make(rc.classId);
        // Variant 0 checks the insert done above; variant 1 first runs the update and then goes
        // through the same checks.
        for (int variant = 0; variant < 2; ++variant) {
            if (variant == 1) {
                // Saved because the record is freed next, while the new one must address the same
                // rows.
                LONG id = o->id;
                // The update starts from a fresh record, so nothing left over from the first fill
                // can hide a field that is not written. The old pointer also leaves the fixture's
                // list, which must not keep an object that is already freed.
                FreeClassObject(o);
                objects_.erase(std::find(objects_.begin(), objects_.end(), o));
                o = Make(rc.classId);
                o->id = id;
                rc.fill(o, 1);
                // The header row and the class row are updated by separate calls, in the same
                // order as they were inserted.
                ASSERT_EQ(UpdateObject(nullptr, kModel, o), 1) << GetLastDbMessage();
                ASSERT_EQ(rc.write(o, rc.parents[1], true), 1) << GetLastDbMessage();
                ExpectStored(rc, o->id, 1);
            }
            // A flat copy, so that asStored can adjust the expected values without touching the
            // record itself. The text handles are shared with o for the moment.
            std::memcpy(want, o, d.recordSize);
            want->classId = static_cast<LONG>(rc.classId);
            if (rc.asStored) {
                rc.asStored(want);
            }
            // -1 is no id used here, so a slot that the cursor leaves alone can be told from one
            // that it sets to 0. The data item shows the difference: after the update its parent
            // must be 0, not -1.
            LONG parents[3] = {-1, -1, -1};
            ObjectHeader* got = ReadBack(rc.classId, o->id, parents);
            ExpectReadBack(d, got, want);
            for (int i = 0; i < 2; ++i) {
                // Slots beyond the parents of the class must still hold -1: an inheritance expects
                // 901 and -1 after the first write.
                LONG expected =
                    i < static_cast<int>(rc.parents[variant].size()) ? rc.parents[variant][i] : -1;
                EXPECT_EQ(parents[i], expected) << "parent " << i + 1 << " after write " << variant;
            }
            EXPECT_EQ(parents[2], -1);
            // Without this the shared handles would still be in want when it is freed, and would
            // be released twice.
            std::memset(want, 0, d.recordSize);  // the handles stay o's
            // Clearing the record wiped its class too, so it is put back for the next use of want.
            want->classId = static_cast<LONG>(rc.classId);
        }
        // The ids of the long texts are read before the delete, since they cannot be found once
        // the row is gone.
        std::vector<long> texts;
        for (const char* column : rc.textColumns) {
            texts.push_back(Value(std::string("SELECT ") + column + " FROM " + rc.table + " WHERE " + rc.key +
                                  "=" + std::to_string(o->id)));
        }
        ASSERT_EQ(rc.remove(o->id), 1) << GetLastDbMessage();
        EXPECT_EQ(Count(rc.table, std::string(rc.key) + "=" + std::to_string(o->id)), 0);
        for (long id : texts) {
            // A column with 0 had no text to release. After the update of a domain VALS and CRUL
            // are 0, so SRUL is the one that counts here.
            if (id != 0) {
                EXPECT_EQ(Count("BLBJ", "BLBJ=" + std::to_string(id)), 0);
                // A long text has rows in both tables under the same id, and the delete must clear
                // both.
                EXPECT_EQ(Count("TXTS", "BLBJ=" + std::to_string(id)), 0);
            }
        }
        EXPECT_EQ(rc.remove(0), 0);
    }
    // Each of the eleven classes opens a cursor twice, once per variant. Exactly 0 must be left,
    // so the second close in ReadBack may not be counted again either.
    EXPECT_EQ(OpenClassCursorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, CdmRowsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
