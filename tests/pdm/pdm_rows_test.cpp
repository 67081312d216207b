// The dictionary rows of the fifteen physical classes on every backend: each class
// written, updated and deleted through its named operations, with its values at the
// edges of their columns, its parents and its long texts.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pdm/pdm_records.h"
#include "pdm/pdm_rows.h"
#include "tests/pdm/pdm_db_fixture.h"

namespace tq::test {
namespace {

// Takes every physical class through the same round trip: insert, read back, update, read back,
// delete. Cases describes each class as a RowCase, with closures for what differs and lists of the
// expected values, and the single test at the end runs them all. One record serves both writes,
// filled first with variant 0 and then with variant 1, so a field proves the update only if its
// two values differ. Long texts are reached by byte offset, and the blob count is followed from
// before the insert until after the delete.
const std::string kLabel80 = "\xC9tiquette " + std::string(69, 'x');  // 80 characters

// The limit given to CopyStringN is one less than the field's size, which leaves room for the
// terminator: a field of 31 bytes takes at most 30 characters.
void SetText(char* field, std::size_t size, const std::string& value) {
    CopyStringN(field, value.c_str(), static_cast<int>(size - 1));
}
// A macro because sizeof has to see the array itself. Inside a function the field would have
// become a pointer and its size that of a pointer. The field must therefore be a real char array.
#define SET(field, value) SetText(field, sizeof field, value)

// Works only because the header lies at the very start of the record, so both have the same
// address. Nothing checks the class at run time: the type named in a case's lambdas has to match
// that case's classId.
template <typename Record>
Record* As(ObjectHeader* o) {
    return reinterpret_cast<Record*>(o);
}

// One class's case: its long texts (column and record offset, in the row's order), how to
// fill the record (variant 0 first, 1 by the update), the parents per variant, how to
// write and delete it, and what its row holds after each write.
struct RowCase {
    std::uint32_t classId;
    const char* table;
    const char* key;
    // The order counts: FillTexts empties the first text in variant 1 and gives the second one a
    // line break. The offset runs from the start of the record, and the column's name doubles as
    // part of the stored text.
    std::vector<std::pair<const char*, std::size_t>> texts;
    std::function<void(ObjectHeader*, int)> fill;
    // Indexed by variant, like numbers and strings below: 0 for the insert and 1 for the update.
    // The list is empty for classes that are written without a parent here, and their lambdas do
    // not look at it.
    std::vector<LONG> parents[2];
    // The flag chooses the update instead of the insert. Either must return 1, the same as remove.
    std::function<int(ObjectHeader*, const std::vector<LONG>&, bool)> write;
    std::function<int(LONG)> remove;
    // Only the columns listed are compared, so a new field goes unchecked until it is added here
    // as well as in fill. Strings that variant 1 sets to empty have no entry.
    std::vector<std::pair<std::string, long>> numbers[2];
    std::vector<std::pair<std::string, std::string>> strings[2];
};

// Passed to the writes of the classes that have long texts. The reference, couple, index column
// and key column functions take no model.
constexpr LONG M = kPdmTestModel;

// Each entry is an aggregate whose parts follow the order of RowCase's members, so moving a member
// means moving it in every case. Parents are plain numbers that match no row made by the test, as
// the row functions store them without needing the rows they name.
std::vector<RowCase> Cases() {
    std::vector<RowCase> cases;
    cases.push_back({kPdmDomainClass,
                     "MPDDOMN",
                     "DOMN",
                     {{"VALS", offsetof(PdmDomainRecord, VALS)},
                      {"CRUL", offsetof(PdmDomainRecord, CRUL)},
                      {"SRUL", offsetof(PdmDomainRecord, SRUL)}},
                     [](ObjectHeader* o, int v) {
                         auto* d = As<PdmDomainRecord>(o);
                         SET(d->DTTP, v ? "N10" : "VA30");
                         // The largest 32-bit value first, then a negative one, so neither width
                         // nor sign may be lost on the way to the column and back.
                         d->MLEN = v ? -1 : 2147483647;
                         // The conditional yields an int, hence the cast. The two values are the
                         // ends of the 16-bit range.
                         d->PREC = static_cast<std::int16_t>(v ? -32768 : 32767);
                         SET(d->UNIT, v ? "kg" : "m\xE8tres");
                         // The literal is broken after the escape because a hex escape takes in
                         // every hex digit that follows: the f and a of "faut" would become part
                         // of it. "m\xE8tres" can stay whole, since t is no hex digit.
                         SET(d->DVAL, v ? ""
                                        : "d\xE9"
                                          "faut");
                         d->UPPR = static_cast<std::int16_t>(v ? 0 : 32767);
                         d->LOWR = static_cast<std::int16_t>(v ? -32768 : 0);
                         d->SOID = v ? 0 : 123456;
                     },
                     {{}, {}},
                     [](ObjectHeader* o, const std::vector<LONG>&, bool update) {
                         auto* r = As<PdmDomainRecord>(o);
                         // The last three arguments exist on the insert only, and the update has
                         // nothing that corresponds to them. They are 0 throughout this test.
                         return update ? UpdatePdmDomainRow(nullptr, M, r)
                                       : InsertPdmDomainRow(nullptr, M, r, 0, 0, 0);
                     },
                     [](LONG id) { return DeletePdmDomainRow(nullptr, id); },
                     {{{"MLEN", 2147483647}, {"PREC", 32767}, {"UPPR", 32767}, {"SOID", 123456}},
                      {{"MLEN", -1}, {"PREC", -32768}, {"LOWR", -32768}, {"SOID", 0}}},
                     {{{"DTTP", "VA30"},
                       {"UNIT", "m\xE8tres"},
                       {"DVAL",
                        "d\xE9"
                        "faut"}},
                      {{"DTTP", "N10"}, {"UNIT", "kg"}}}});
    // The pairs hold the column first and the field second, and the two need not agree: the OPTT
    // column is written from the record's OPTS field, while PKOP has the same name on both sides.
    cases.push_back(
        {kPdmTableClass,
         "MPDTABL",
         "TABL",
         {{"OPTT", offsetof(PdmTableRecord, OPTS)}, {"PKOP", offsetof(PdmTableRecord, PKOP)}},
         [](ObjectHeader* o, int v) {
             auto* t = As<PdmTableRecord>(o);
             SET(t->LABL, v ? "" : kLabel80);
             t->NBRC = v ? 0 : 1000000;
             t->SOID = v ? 17 : 0;
             // TOBJ starts at the upper end of its 16 bits and is then lowered, while SOID goes
             // the other way, from 0 to 17. A value that is only ever written by the insert would
             // show in either.
             t->TOBJ = static_cast<std::int16_t>(v ? 4 : 32767);
             SET(t->COBJ, v ? "ENTITY" : std::string(30, 'C'));
         },
         {{}, {}},
         [](ObjectHeader* o, const std::vector<LONG>&, bool update) {
             auto* r = As<PdmTableRecord>(o);
             return update ? UpdatePdmTableRow(nullptr, M, r) : InsertPdmTableRow(nullptr, M, r, 0, 0);
         },
         [](LONG id) { return DeletePdmTableRow(nullptr, id); },
         {{{"NBRC", 1000000}, {"TOBJ", 32767}, {"SOID", 0}}, {{"NBRC", 0}, {"TOBJ", 4}, {"SOID", 17}}},
         {{{"LABL", kLabel80}, {"COBJ", std::string(30, 'C')}}, {{"COBJ", "ENTITY"}}}});
    cases.push_back(
        {kPdmColumnClass,
         "MPDCOLN",
         "COLN",
         {{"VALS", offsetof(PdmColumnRecord, VALS)},
          {"CRUL", offsetof(PdmColumnRecord, CRUL)},
          {"SRUL", offsetof(PdmColumnRecord, SRUL)}},
         [](ObjectHeader* o, int v) {
             auto* c = As<PdmColumnRecord>(o);
             SET(c->LABL, v ? "Montant" : kLabel80);
             SET(c->DTTP, v ? "DC10,2" : "I");
             c->MLEN = v ? 10 : 0;
             c->PREC = static_cast<std::int16_t>(v ? 2 : -1);
             // A number kept as text: it is compared character by character, so the sign and every
             // digit have to come back unchanged.
             SET(c->LVAL, v ? "0" : "-9999999999999999999");
             c->PRIM = static_cast<std::int16_t>(v ? 0 : 1);
             c->FORN = static_cast<std::int16_t>(v ? 1 : 0);
             // MAND and DISP look like flags but are stored as they are: 32767 and -32768 must
             // come back as such and not turned into 1.
             c->MAND = static_cast<std::int16_t>(v ? 32767 : 1);
             c->DISP = static_cast<std::int16_t>(v ? -32768 : 1);
             c->TOBJ = static_cast<std::int16_t>(v ? 3 : 8);
             SET(c->COBJ, v ? "MONTANT" : "NUMERO");
             c->SOID = v ? 654321 : 42;
         },
         {{501, 502}, {503, 0}},
         [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
             auto* r = As<PdmColumnRecord>(o);
             // The parents are the table and the domain. The update moves the column from table
             // 501 to 503 and from domain 502 to 0, which is accepted and stored as a column
             // without a domain.
             return update ? UpdatePdmColumnRow(nullptr, M, r, p[0], p[1])
                           : InsertPdmColumnRow(nullptr, M, r, p[0], p[1], 0, 0, 0);
         },
         [](LONG id) { return DeletePdmColumnRow(nullptr, id); },
         {{{"TABL", 501}, {"DOMN", 502}, {"PREC", -1}, {"PRIM", 1}, {"MAND", 1}, {"TOBJ", 8}, {"SOID", 42}},
          {{"TABL", 503},
           {"DOMN", 0},
           {"MLEN", 10},
           {"FORN", 1},
           {"MAND", 32767},
           {"DISP", -32768},
           {"SOID", 654321}}},
         {{{"LABL", kLabel80}, {"LVAL", "-9999999999999999999"}, {"COBJ", "NUMERO"}},
          {{"DTTP", "DC10,2"}, {"COBJ", "MONTANT"}}}});
    cases.push_back({kPdmReferenceClass,
                     "MPDREFR",
                     "REFR",
                     {},
                     [](ObjectHeader* o, int v) {
                         // All the values here change between the variants, and the parents are
                         // the same two ids swapped, 601 to 602 and then 602 to 601. An update
                         // that left the ends alone or mixed up SRCE and TRGT would be seen.
                         auto* r = As<PdmReferenceRecord>(o);
                         r->URUL = static_cast<std::int16_t>(v ? 3 : 1);
                         r->DRUL = static_cast<std::int16_t>(v ? 2 : 1);
                         r->MAND = static_cast<std::int16_t>(v ? 0 : 1);
                         r->CPRT = static_cast<std::int16_t>(v ? 1 : 0);
                         r->TOBJ = static_cast<std::int16_t>(v ? 7 : 6);
                         SET(r->COBJ, v ? "REL" : "LINK");
                         r->SOID = v ? 9 : 8;
                     },
                     {{601, 602}, {602, 601}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         auto* r = As<PdmReferenceRecord>(o);
                         return update ? UpdatePdmReferenceRow(nullptr, r, p[0], p[1])
                                       : InsertPdmReferenceRow(nullptr, r, p[0], p[1]);
                     },
                     [](LONG id) { return DeletePdmReferenceRow(nullptr, id); },
                     {{{"SRCE", 601}, {"TRGT", 602}, {"URUL", 1}, {"MAND", 1}, {"TOBJ", 6}, {"SOID", 8}},
                      {{"SRCE", 602}, {"TRGT", 601}, {"URUL", 3}, {"DRUL", 2}, {"CPRT", 1}, {"SOID", 9}}},
                     {{{"COBJ", "LINK"}}, {{"COBJ", "REL"}}}});
    cases.push_back(
        {kPdmReferenceCoupleClass,
         "MPDCREF",
         "CREF",
         {},
         [](ObjectHeader*, int) {},
         {{701, 702, 703}, {704, 705, 706}},
         [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
             // The couple has no record of its own beyond the header, so there is nothing to fill
             // and the three parents carry the whole proof. All six ids differ, so no two columns
             // can be exchanged unnoticed.
             return update ? UpdatePdmReferenceCoupleRow(nullptr, o, p[0], p[1], p[2])
                           : InsertPdmReferenceCoupleRow(nullptr, o, p[0], p[1], p[2]);
         },
         [](LONG id) { return DeletePdmReferenceCoupleRow(nullptr, id); },
         {{{"REFR", 701}, {"SRCE", 702}, {"TRGT", 703}}, {{"REFR", 704}, {"SRCE", 705}, {"TRGT", 706}}},
         {{}, {}}});
    cases.push_back({kPdmIndexClass,
                     "MPDINDX",
                     "INDX",
                     {{"OPTT", offsetof(PdmIndexRecord, OPTS)}},
                     [](ObjectHeader* o, int v) {
                         auto* x = As<PdmIndexRecord>(o);
                         // The flags alternate, 1 0 1 0 on the insert and 0 1 0 1 on the update,
                         // so a value bound to the neighbouring column gives the wrong number.
                         x->PRIM = static_cast<std::int16_t>(v ? 0 : 1);
                         x->FORN = static_cast<std::int16_t>(v ? 1 : 0);
                         x->UNIQ = static_cast<std::int16_t>(v ? 0 : 1);
                         x->CLUS = static_cast<std::int16_t>(v ? 1 : 0);
                         SET(x->COBJ, v ? "" : "ENT_PK");
                     },
                     {{801}, {802}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         auto* r = As<PdmIndexRecord>(o);
                         return update ? UpdatePdmIndexRow(nullptr, M, r, p[0])
                                       : InsertPdmIndexRow(nullptr, M, r, p[0], 0);
                     },
                     [](LONG id) { return DeletePdmIndexRow(nullptr, id); },
                     {{{"TABL", 801}, {"PRIM", 1}, {"UNIQ", 1}, {"CLUS", 0}},
                      {{"TABL", 802}, {"PRIM", 0}, {"FORN", 1}, {"CLUS", 1}}},
                     {{{"COBJ", "ENT_PK"}}, {}}});
    cases.push_back(
        {kPdmIndexColumnClass,
         "MPDCIDX",
         "CIDX",
         {},
         [](ObjectHeader* o, int v) { As<PdmIndexColumnRecord>(o)->ASCD = static_cast<std::int16_t>(v); },
         {{901, 902}, {903, 904}},
         [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
             // ASCD simply takes the variant's number, 0 and then 1, and both parents change with
             // it.
             auto* r = As<PdmIndexColumnRecord>(o);
             return update ? UpdatePdmIndexColumnRow(nullptr, r, p[0], p[1])
                           : InsertPdmIndexColumnRow(nullptr, r, p[0], p[1]);
         },
         [](LONG id) { return DeletePdmIndexColumnRow(nullptr, id); },
         {{{"INDX", 901}, {"COLN", 902}, {"ASCD", 0}}, {{"INDX", 903}, {"COLN", 904}, {"ASCD", 1}}},
         {{}, {}}});
    cases.push_back({kPdmAlternateKeyClass,
                     "MPDAKEY",
                     "AKEY",
                     {{"OPTS", offsetof(PdmAlternateKeyRecord, OPTS)}},
                     [](ObjectHeader*, int) {},
                     {{1001}, {1002}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         // With no fields to fill, the update is shown by the parent table alone,
                         // and by the text: it is the only one the class has, so variant 1 leaves
                         // the key without any.
                         auto* r = As<PdmAlternateKeyRecord>(o);
                         return update ? UpdatePdmAlternateKeyRow(nullptr, M, r, p[0])
                                       : InsertPdmAlternateKeyRow(nullptr, M, r, p[0], 0);
                     },
                     [](LONG id) { return DeletePdmAlternateKeyRow(nullptr, id); },
                     {{{"TABL", 1001}}, {{"TABL", 1002}}},
                     {{}, {}}});
    cases.push_back({kPdmKeyColumnClass,
                     "MPDCKEY",
                     "CKEY",
                     {},
                     [](ObjectHeader*, int) {},
                     {{1101, 1102}, {1103, 1104}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         // Like the couple, a key column is passed as a bare header, and its two
                         // parents are all that distinguishes the writes.
                         return update ? UpdatePdmKeyColumnRow(nullptr, o, p[0], p[1])
                                       : InsertPdmKeyColumnRow(nullptr, o, p[0], p[1]);
                     },
                     [](LONG id) { return DeletePdmKeyColumnRow(nullptr, id); },
                     {{{"AKEY", 1101}, {"COLN", 1102}}, {{"AKEY", 1103}, {"COLN", 1104}}},
                     {{}, {}}});
    cases.push_back({kPdmTriggerClass,
                     "MPDTRGR",
                     "TRGR",
                     {{"TXTS", offsetof(PdmTriggerRecord, TEXT)}},
                     [](ObjectHeader* o, int v) {
                         auto* t = As<PdmTriggerRecord>(o);
                         SET(t->UNAM, v ? ""
                                        : "tib_client_\xE9"
                                          "v\xE9"
                                          "nement_long_de_3");
                         t->ALWS = static_cast<std::int16_t>(v ? 0 : 1);
                     },
                     {{1201}, {0}},
                     [](ObjectHeader* o, const std::vector<LONG>& p, bool update) {
                         auto* r = As<PdmTriggerRecord>(o);
                         // The update changes the parent from table 1201 to 0, which turns a
                         // table's trigger into one of the model. The text goes from the TEXT
                         // field to a column named TXTS.
                         return update ? UpdatePdmTriggerRow(nullptr, M, r, p[0])
                                       : InsertPdmTriggerRow(nullptr, M, r, p[0], 0);
                     },
                     [](LONG id) { return DeletePdmTriggerRow(nullptr, id); },
                     {{{"TABL", 1201}, {"ALWS", 1}}, {{"TABL", 0}, {"ALWS", 0}}},
                     {{{"UNAM",
                        "tib_client_\xE9"
                        "v\xE9"
                        "nement_long_de_3"}},
                      {}}});
    cases.push_back({kPdmProcedureClass,
                     "MPDPRCD",
                     "PRCD",
                     {{"TXTS", offsetof(PdmProcedureRecord, TEXT)}},
                     [](ObjectHeader* o, int v) {
                         auto* p = As<PdmProcedureRecord>(o);
                         // The label shrinks from the long one to four letters, so any rest of the
                         // old value left in the column would make the comparison fail.
                         SET(p->LABL, v ? "Proc" : kLabel80);
                         p->FUNC = static_cast<std::int16_t>(v ? 1 : 0);
                     },
                     {{}, {}},
                     [](ObjectHeader* o, const std::vector<LONG>&, bool update) {
                         auto* r = As<PdmProcedureRecord>(o);
                         return update ? UpdatePdmProcedureRow(nullptr, M, r)
                                       : InsertPdmProcedureRow(nullptr, M, r, 0);
                     },
                     [](LONG id) { return DeletePdmProcedureRow(nullptr, id); },
                     {{{"FUNC", 0}}, {{"FUNC", 1}}},
                     {{{"LABL", kLabel80}}, {{"LABL", "Proc"}}}});
    cases.push_back(
        {kPdmViewClass,
         "MPDVIWS",
         "VIWS",
         {{"LOBJ", offsetof(PdmViewRecord, LOBJ)}, {"QURY", offsetof(PdmViewRecord, QURY)}},
         [](ObjectHeader* o, int v) {
             auto* w = As<PdmViewRecord>(o);
             SET(w->LABL, v ? "" : "Vue");
             w->UPDT = static_cast<std::int16_t>(v ? 0 : 1);
             w->GENE = static_cast<std::int16_t>(v ? 1 : 0);
             // Jumps from the lowest 16-bit value to the highest in one update. The view's two
             // texts part ways at the same time: LOBJ becomes none while QURY is replaced.
             w->CHCK = static_cast<std::int16_t>(v ? 32767 : -32768);
         },
         {{}, {}},
         [](ObjectHeader* o, const std::vector<LONG>&, bool update) {
             auto* r = As<PdmViewRecord>(o);
             return update ? UpdatePdmViewRow(nullptr, M, r) : InsertPdmViewRow(nullptr, M, r, 0, 0);
         },
         [](LONG id) { return DeletePdmViewRow(nullptr, id); },
         {{{"UPDT", 1}, {"GENE", 0}, {"CHCK", -32768}}, {{"UPDT", 0}, {"GENE", 1}, {"CHCK", 32767}}},
         {{{"LABL", "Vue"}}, {}}});
    // The key column is RULS, unlike the table's name, so the key cannot be derived from the table
    // and is given separately in each case.
    cases.push_back({kPdmRuleClass,
                     "MPDRULE",
                     "RULS",
                     {{"CEXP", offsetof(PdmRuleRecord, CEXP)},
                      {"SEXP", offsetof(PdmRuleRecord, SEXP)},
                      {"LOBJ", offsetof(PdmRuleRecord, LOBJ)}},
                     [](ObjectHeader* o, int v) {
                         auto* r = As<PdmRuleRecord>(o);
                         SET(r->LABL, v ? "R\xE8"
                                          "gle"
                                        : kLabel80);
                         r->TRUL = static_cast<std::int16_t>(v ? 4 : 1);
                         // From the top of the range to -1, so the sign must survive an update of
                         // a value that was positive before.
                         r->FLAG = static_cast<std::int16_t>(v ? -1 : 32767);
                         r->SOID = v ? 0 : 77;
                         SET(r->COBJ, v ? "" : "RULE_CDM");
                     },
                     {{}, {}},
                     [](ObjectHeader* o, const std::vector<LONG>&, bool update) {
                         auto* r = As<PdmRuleRecord>(o);
                         return update ? UpdatePdmRuleRow(nullptr, M, r)
                                       : InsertPdmRuleRow(nullptr, M, r, 0, 0, 0);
                     },
                     [](LONG id) { return DeletePdmRuleRow(nullptr, id); },
                     {{{"TRUL", 1}, {"FLAG", 32767}, {"SOID", 77}}, {{"TRUL", 4}, {"FLAG", -1}, {"SOID", 0}}},
                     {{{"LABL", kLabel80}, {"COBJ", "RULE_CDM"}},
                      {{"LABL",
                        "R\xE8"
                        "gle"}}}});
    // Both classes use the same record type and differ only in class id, table, key and functions,
    // so one loop body makes the two cases.
    for (bool storage : {false, true}) {
        cases.push_back(
            {storage ? kPdmStorageClass : kPdmTablespaceClass,
             storage ? "MPDSTOR" : "MPDTSPC",
             storage ? "STOR" : "TSPC",
             {{"OPTS", offsetof(PdmTablespaceRecord, OPTS)}},
             [](ObjectHeader* o, int v) { SET(As<PdmTablespaceRecord>(o)->LABL, v ? "Espace" : kLabel80); },
             {{}, {}},
             [storage](ObjectHeader* o, const std::vector<LONG>&, bool update) {
                 // The flag is captured by value because the lambda is stored in the case and
                 // called long after the loop variable has gone.
                 auto* r = As<PdmTablespaceRecord>(o);
                 if (storage) {
                     return update ? UpdatePdmStorageRow(nullptr, M, r)
                                   : InsertPdmStorageRow(nullptr, M, r, 0);
                 }
                 return update ? UpdatePdmTablespaceRow(nullptr, M, r)
                               : InsertPdmTablespaceRow(nullptr, M, r, 0);
             },
             [storage](LONG id) {
                 return storage ? DeletePdmStorageRow(nullptr, id) : DeletePdmTablespaceRow(nullptr, id);
             },
             {{}, {}},
             {{{"LABL", kLabel80}}, {{"LABL", "Espace"}}}});
    }
    return cases;
}

// Variant 0 gives every long text; variant 1 an empty first text (stored as none) and new
// others.
void FillTexts(ObjectHeader* o, const RowCase& c, int v) {
    // A class without long texts skips the loop altogether. For the others it runs before each
    // write, so the record holds the texts of the current variant when write is called.
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
        // The cast to BYTE* makes the offset count in bytes. Adding it to an ObjectHeader pointer
        // would step in whole headers.
        auto* at = reinterpret_cast<HGLOBAL*>(reinterpret_cast<BYTE*>(o) + c.texts[i].second);
        // On the second variant the field still holds the handle from the first. It is freed here,
        // since the field is about to be overwritten.
        if (*at) {
            FreeGlobalHandle(*at);
        }
        // For a domain, variant 0 gives VALS the text "VALS \xE9 0" and CRUL "CRUL \xE9 0" plus a
        // second line. Variant 1 gives VALS an empty text and CRUL "CRUL \xE9 1" plus the second
        // line. The column's name in the text exposes texts stored under each other's column.
        const std::string text =
            v == 1 && i == 0 ? "" : std::string(c.texts[i].first) + " \xE9 " + std::to_string(v);
        *at = CopyTextToGlobalHandle((text + (i == 1 ? "\r\nsecond line" : "")).c_str());
    }
}

class PdmRowsTest : public PdmDbTest {};

TEST_P(PdmRowsTest, EveryClassIsWrittenUpdatedAndDeleted) {
    for (const RowCase& c : Cases()) {
        SCOPED_TRACE(c.table);
        ObjectHeader* o = Make(c.classId, "Nom", "CODE");
        // Comes before the id is read, because that id is the key of every row and query below.
        InsertHead(o);
        const LONG id = o->id;
        const std::string row = std::string(" FROM ") + c.table + " WHERE " + c.key + "=" + Id(id);
        // Taken before the first write, so the later counts measure this class's own texts and do
        // not depend on the classes before it.
        const long blobs = BlobCount();
        for (int v = 0; v < 2; ++v) {
            SCOPED_TRACE(v ? "updated" : "inserted");
            c.fill(o, v);
            FillTexts(o, c, v);
            // An assertion here ends the whole test, leaving the classes after this one untried,
            // since the later steps make no sense without the row. Wrong column values are only
            // recorded, and the run goes on.
            ASSERT_EQ(c.write(o, c.parents[v], v == 1), 1) << GetLastDbMessage();
            EXPECT_EQ(Value("SELECT COUNT(*)" + row), 1);
            for (const auto& [column, value] : c.numbers[v]) {
                EXPECT_EQ(Value("SELECT " + column + row), value) << column;
            }
            for (const auto& [column, value] : c.strings[v]) {
                EXPECT_EQ(QueryText("SELECT " + column + row), value) << column;
            }
            for (std::size_t i = 0; i < c.texts.size(); ++i) {
                const std::string expected = v == 1 && i == 0
                                                 ? "<none>"
                                                 : std::string(c.texts[i].first) + " \xE9 " +
                                                       std::to_string(v) + (i == 1 ? "\r\nsecond line" : "");
                EXPECT_EQ(StoredText(c.table, c.key, c.texts[i].first, id), expected) << c.texts[i].first;
            }
        }
        // The update released the texts it replaced: one fewer than the class has.
        EXPECT_EQ(BlobCount(), blobs + static_cast<long>(c.texts.empty() ? 0 : c.texts.size() - 1));
        ASSERT_EQ(c.remove(id), 1) << GetLastDbMessage();
        EXPECT_EQ(Value("SELECT COUNT(*)" + row), 0);
        // Back at the starting count: the delete has to release the blobs as well as the row,
        // since nothing else would refer to them any more.
        EXPECT_EQ(BlobCount(), blobs);
    }
}

// Runs the round trip once per backend in the list, with the backend as the test's parameter.
INSTANTIATE_TEST_SUITE_P(Backends, PdmRowsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
