// A physical model built row by row in the dictionary, for the tests that read models back
// (cursors, extraction, comparison): each helper stores one object of its class with its
// OBJT row and its class row, and returns the record, freed with the test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dictionary_db/cursor.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_rows.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "repository/stored_texts.h"
#include "tests/pdm/pdm_db_fixture.h"

namespace tq::test {

// A new text handle holding the text.
inline HGLOBAL NewText(const std::string& text) {
    // The block is one byte longer than the text, and the copy takes the closing zero along with
    // it: "abc" gives a block of 4 bytes, an empty text one of 1 byte. The handle belongs to the
    // caller.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    char* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    return h;
}

// Objects are stored in the order of their links: a helper that takes another record reads the id
// in its header, so a table comes before its columns, and a reference before its couples. Failed
// inserts are reported with EXPECT, which does not stop the helper: the record is returned all the
// same, and later rows may then fail because of the first.
class PdmModelTest : public PdmDbTest {
protected:
    // Record must begin with its ObjectHeader, as the cast below relies on it. The code serves as
    // the name too, and numr is set before InsertHead so that the stored header carries it. Only
    // the header row is written here; the calling helper adds the class row.
    template <typename Record>
    Record* New(std::uint32_t classId, const char* code, LONG numr = 0) {
        Record* r = Make<Record>(classId, code, code);
        ObjectHeader* o = reinterpret_cast<ObjectHeader*>(r);
        o->numr = numr;
        InsertHead(o, model_);
        return r;
    }
    LONG model_ = kModel;  // the model the helpers store into

    // The untyped pointer lets one function serve every record class, so the compiler cannot catch
    // a wrong argument. Null is not accepted: callers with an optional link test it first and pass
    // 0 instead.
    static LONG IdOf(const void* record) { return static_cast<const ObjectHeader*>(record)->id; }

    // The model's own rows: project, MODL and MPDMODL; the helpers then store into it.
    LONG AddModelRows(const char* code, const char* dbms = "ORA7", const std::string& head = "",
                      const std::string& foot = "", bool withPdmRow = true, const std::string& about = "") {
        // The project goes in first, because the model row needs its id. Its code is fixed, so
        // each call inserts a project with the code PROJ.
        ProjectRecord p{};
        CopyStringN(p.name, "Project", 30);
        CopyStringN(p.code, "PROJ", 30);
        EXPECT_EQ(InsertProject(nullptr, &p), 1);
        ModelFileHeader m{};
        m.classId = kPdmModelClass;
        m.projectId = p.id;
        CopyStringN(m.name, code, 30);
        CopyStringN(m.code, code, 30);
        CopyStringN(m.version, "1.0", 8);
        m.description = about.empty() ? nullptr : NewText(about);
        EXPECT_EQ(InsertModel(nullptr, &m), 1);
        // The description handle made above is needed only until InsertModel has returned.
        FreeRecordTexts(&m.description, &m.annotation);
        // Texts are stored under the model's id, so this must follow InsertModel. An empty text
        // stores nothing and puts 0 in its column: a head without a foot gives the head's id, then
        // 0. Without this row, head, foot and dbms are ignored.
        if (withPdmRow) {
            const long headId = head.empty() ? 0 : StoreText(m.id, head);
            const long footId = foot.empty() ? 0 : StoreText(m.id, foot);
            EXPECT_TRUE(ExecuteSqlText(
                nullptr, ("INSERT INTO MPDMODL(MODL,DBMS,DEFF,HEAD,FOOT,OPTT) VALUES(" + Id(m.id) + ",'" +
                          dbms + "','def.xdb'," + Id(headId) + "," + Id(footId) + ",0)")
                             .c_str()))
                << GetLastDbMessage();
        }
        // From here on the helpers use the new model; objects built before this call stay in the
        // model they were stored in.
        model_ = m.id;
        return m.id;
    }
    // The handle is only a carrier for the text and is freed here; what the caller keeps is the
    // id.
    static long StoreText(LONG model, const std::string& text) {
        HGLOBAL h = NewText(text);
        std::int32_t id = 0;
        EXPECT_EQ(StoreModelText(nullptr, model, h, &id), 1);
        FreeGlobalHandle(h);
        return id;
    }

    PdmDomainRecord* Domain(const char* code) {
        auto* d = New<PdmDomainRecord>(kPdmDomainClass, code);
        CopyStringN(d->DTTP, "VA10", 30);
        EXPECT_EQ(InsertPdmDomainRow(nullptr, model_, d, 0, 0, 0), 1) << GetLastDbMessage();
        return d;
    }
    PdmTableRecord* Table(const char* code) {
        auto* t = New<PdmTableRecord>(kPdmTableClass, code);
        EXPECT_EQ(InsertPdmTableRow(nullptr, model_, t, 0, 0), 1) << GetLastDbMessage();
        return t;
    }
    // Without a domain the row gets 0 as its domain id. The column's place is the caller's to
    // give: numr is stored as passed, with no check for a number already used in the table.
    PdmColumnRecord* Column(const PdmTableRecord* table, const char* code, LONG numr,
                            const PdmDomainRecord* domain = nullptr) {
        auto* c = New<PdmColumnRecord>(kPdmColumnClass, code, numr);
        EXPECT_EQ(InsertPdmColumnRow(nullptr, model_, c, IdOf(table), domain ? IdOf(domain) : 0, 0, 0, 0), 1)
            << GetLastDbMessage();
        return c;
    }
    // The parent table comes before the child, here and in the couples. The two rules get
    // different values, so a test that reads them back can tell one from the other.
    PdmReferenceRecord* Reference(const char* code, const PdmTableRecord* parent,
                                  const PdmTableRecord* child) {
        auto* r = New<PdmReferenceRecord>(kPdmReferenceClass, code);
        r->URUL = 1;
        r->DRUL = 2;
        EXPECT_EQ(InsertPdmReferenceRow(nullptr, r, IdOf(parent), IdOf(child)), 1) << GetLastDbMessage();
        return r;
    }
    // A couple has no code and no fields beyond the header: its reference and two columns go into
    // the row only, and cannot be read from the returned record. Nothing here checks that the
    // columns belong to the reference's tables.
    ObjectHeader* Couple(const PdmReferenceRecord* reference, const PdmColumnRecord* parent,
                         const PdmColumnRecord* child, LONG numr) {
        auto* c = New<ObjectHeader>(kPdmReferenceCoupleClass, "", numr);
        EXPECT_EQ(InsertPdmReferenceCoupleRow(nullptr, c, IdOf(reference), IdOf(parent), IdOf(child)), 1)
            << GetLastDbMessage();
        return c;
    }
    PdmIndexRecord* Index(const char* code, const PdmTableRecord* table) {
        auto* i = New<PdmIndexRecord>(kPdmIndexClass, code);
        i->UNIQ = 1;
        EXPECT_EQ(InsertPdmIndexRow(nullptr, model_, i, IdOf(table), 0), 1) << GetLastDbMessage();
        return i;
    }
    PdmIndexColumnRecord* IndexColumn(const PdmIndexRecord* index, const PdmColumnRecord* column, LONG numr) {
        auto* c = New<PdmIndexColumnRecord>(kPdmIndexColumnClass, "", numr);
        // Set before the insert, since the row is written from the record.
        c->ASCD = 1;
        EXPECT_EQ(InsertPdmIndexColumnRow(nullptr, c, IdOf(index), IdOf(column)), 1) << GetLastDbMessage();
        return c;
    }
    PdmAlternateKeyRecord* AlternateKey(const char* code, const PdmTableRecord* table, LONG numr) {
        auto* k = New<PdmAlternateKeyRecord>(kPdmAlternateKeyClass, code, numr);
        EXPECT_EQ(InsertPdmAlternateKeyRow(nullptr, model_, k, IdOf(table), 0), 1) << GetLastDbMessage();
        return k;
    }
    // As with a couple, the key and column ids are passed to the insert and are not kept in the
    // returned header.
    ObjectHeader* KeyColumn(const PdmAlternateKeyRecord* key, const PdmColumnRecord* column, LONG numr) {
        auto* c = New<ObjectHeader>(kPdmKeyColumnClass, "", numr);
        EXPECT_EQ(InsertPdmKeyColumnRow(nullptr, c, IdOf(key), IdOf(column)), 1) << GetLastDbMessage();
        return c;
    }
    // The trigger's type is its header name; it has no code.
    PdmTriggerRecord* Trigger(const char* type, const PdmTableRecord* table, const std::string& text = "") {
        // Make is called directly because New would use one string for both name and code.
        auto* t = Make<PdmTriggerRecord>(kPdmTriggerClass, type, "");
        InsertHead(&t->header, model_);
        CopyStringN(t->UNAM, (std::string("u_") + type).c_str(), 30);
        if (!text.empty()) {
            // The record keeps this handle after the insert, so it must not be freed here as
            // StoreText does with its own.
            t->TEXT = NewText(text);
        }
        // A null table is allowed and stored as 0.
        EXPECT_EQ(InsertPdmTriggerRow(nullptr, model_, t, table ? IdOf(table) : 0, 0), 1)
            << GetLastDbMessage();
        return t;
    }
    PdmProcedureRecord* Procedure(const char* code) {
        auto* p = New<PdmProcedureRecord>(kPdmProcedureClass, code);
        EXPECT_EQ(InsertPdmProcedureRow(nullptr, model_, p, 0), 1) << GetLastDbMessage();
        return p;
    }
    PdmViewRecord* View(const char* code) {
        auto* v = New<PdmViewRecord>(kPdmViewClass, code);
        EXPECT_EQ(InsertPdmViewRow(nullptr, model_, v, 0, 0), 1) << GetLastDbMessage();
        return v;
    }
    // The type is set after New has stored the header, but before the class row that carries it.
    PdmRuleRecord* Rule(const char* code, std::int16_t type = 1) {
        auto* r = New<PdmRuleRecord>(kPdmRuleClass, code);
        r->TRUL = type;
        EXPECT_EQ(InsertPdmRuleRow(nullptr, model_, r, 0, 0, 0), 1) << GetLastDbMessage();
        return r;
    }
    PdmTablespaceRecord* Tablespace(const char* code) {
        auto* t = New<PdmTablespaceRecord>(kPdmTablespaceClass, code);
        EXPECT_EQ(InsertPdmTablespaceRow(nullptr, model_, t, 0), 1) << GetLastDbMessage();
        return t;
    }
    // Storages share the tablespace record type; only the class id and the insert function set
    // them apart, so the compiler accepts one where the other is meant.
    PdmTablespaceRecord* Storage(const char* code) {
        auto* s = New<PdmTablespaceRecord>(kPdmStorageClass, code);
        EXPECT_EQ(InsertPdmStorageRow(nullptr, model_, s, 0), 1) << GetLastDbMessage();
        return s;
    }
};

}  // namespace tq::test
