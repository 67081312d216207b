/*
 * Writes, updates and deletes a class's dictionary rows with the statements and parameter lists of
 * its description. Long texts are stored apart: an insert stores them first and binds their ids,
 * while an update reads the old ids, keeps the texts that still match, deletes the others and
 * stores the new ones. An update that does not hit exactly one row ends as an insert. A delete
 * reads the text ids while the row still exists, then removes the texts, the row and its
 * dependants. A result of 0 means failure, and steps already done are not undone here.
 */
#include "repository/class_engine/class_rows.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "dictionary_db/cursor.h"
#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "platform/kernel/memory.h"
#include "repository/class_engine/class_run_rows.h"
#include "repository/db_statement.h"
#include "repository/generic_objects.h"

namespace tq {
namespace {

constexpr std::int16_t kTextType = 1;
constexpr int kMaxParams = 32;

// A cursor of its own, closed with its scope; deletes and cascades prepare on it each time.
class OwnCursor {
public:
    // A failed prepare closes the cursor at once and leaves 0, so a test of get() covers both the
    // allocation and the prepare.
    OwnCursor(HWND hwnd, UINT stringId) : cursor_(AllocateCursor(hwnd)) {
        if (cursor_ != 0 && !PrepareCursorById(cursor_, stringId)) {
            CloseCursor(cursor_);
            cursor_ = 0;
        }
    }
    ~OwnCursor() {
        if (cursor_ != 0) {
            CloseCursor(cursor_);
        }
    }
    OwnCursor(const OwnCursor&) = delete;
    OwnCursor& operator=(const OwnCursor&) = delete;
    DbCursor get() const { return cursor_; }

private:
    DbCursor cursor_;
};

// Copies the bytes instead of casting, as the record is addressed only by offset. A Text, Handle
// or None field gives 0.
std::int32_t ReadIntField(const ObjectHeader* object, const RecordField& f) {
    const BYTE* p = FieldAddress(object, f);
    if (f.kind == FieldKind::Short) {
        std::int16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    if (f.kind == FieldKind::Long) {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    return 0;
}

HGLOBAL HandleField(const ObjectHeader* object, const RecordField& f) {
    HGLOBAL h;
    std::memcpy(&h, FieldAddress(object, f), sizeof h);
    return h;
}

void SetHandleField(ObjectHeader* object, const RecordField& f, HGLOBAL h) {
    std::memcpy(FieldAddress(object, f), &h, sizeof h);
}

bool IsEmptyText(HGLOBAL h) {
    const char* text = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
    bool empty = text == nullptr || text[0] == '\0';
    if (text) {
        GlobalUnlock(h);
    }
    return empty;
}

// The id of the record's long text: 0 for no text or an empty one, the given id when the
// text was stored already, else a new one. False when the text could not be stored.
bool StoreText(HWND hwnd, LONG modelId, HGLOBAL text, LONG givenId, std::int32_t* id) {
    *id = 0;
    if (text == nullptr) {
        return true;
    }
    // The given id wins before the text is looked at, but only for a record that has a handle;
    // without one the id stays 0 even when an id was given.
    if (givenId != 0) {
        *id = givenId;
        return true;
    }
    if (IsEmptyText(text)) {
        return true;
    }
    *id = WriteBlob(hwnd, modelId, kTextType, text, 0);
    return *id != 0;
}

// Bits are tested only up to parentCount: with parentCount 2 and requiredParents 2, parents[1]
// must be non-zero and parents[0] may be 0. A null array passes only when no tested bit is set.
bool ParentsGiven(const ClassDescription& d, const LONG* parents) {
    for (int i = 0; i < d.parentCount; ++i) {
        if ((d.requiredParents & (1u << i)) && (parents == nullptr || parents[i] == 0)) {
            return false;
        }
    }
    return true;
}

// The values of one execution, each at an address that stays put until the execution:
// 16-bit fields bound as 32-bit are widened here, never bound through the record.
struct ParamValues {
    std::array<std::int32_t, kMaxParams> longs{};
    std::array<std::int16_t, kMaxParams> shorts{};
};

// Parents are numbered from 1 and long texts from 0, hence the differing subscripts. Without a
// parents array each parent is bound as 0.
std::int32_t ParamValue(const RowParam& p, const ObjectHeader* object, const LONG* parents,
                        const std::int32_t* textIds) {
    switch (p.source) {
        case ParamSource::Field:
            return ReadIntField(object, p.field);
        case ParamSource::Flag:
            return ReadIntField(object, p.field) != 0 ? 1 : 0;
        case ParamSource::Parent:
            return parents ? parents[p.index - 1] : 0;
        case ParamSource::TextId:
            return textIds[p.index];
        case ParamSource::Constant:
            return p.index;
    }
    return 0;
}

bool BindOne(DbCursor c, int number, const RowParam& p, const ObjectHeader* object, const LONG* parents,
             const std::int32_t* textIds, ParamValues& values) {
    std::size_t slot = static_cast<std::size_t>(number - 1);
    if (p.kind == DbKindText) {
        // Text is bound where it lies in the record, so the object must stay unchanged until the
        // statement has run.
        const char* text = reinterpret_cast<const char*>(FieldAddress(object, p.field));
        return BindParamString(c, number, text, p.textLength);
    }
    std::int32_t value = ParamValue(p, object, parents, textIds);
    if (p.kind == DbKindShort) {
        values.shorts[slot] = static_cast<std::int16_t>(value);
        return BindParamShort(c, number, &values.shorts[slot]);
    }
    values.longs[slot] = value;
    return BindParamLong(c, number, &values.longs[slot]);
}

// Binds the insert's parameters, or the update's (without the key, the key last).
bool BindRow(DbCursor c, const ClassDescription& d, bool update, const ObjectHeader* object,
             const LONG* parents, const std::int32_t* textIds, ParamValues& values) {
    std::span<const RowParam> params = d.insertParams;
    // ParamValues has one slot per parameter, so a longer list would write past its arrays.
    if (params.size() > kMaxParams) {
        return false;
    }
    int number = 0;
    // For parameters K, A, B the insert binds 1=K, 2=A, 3=B; the update binds 1=A, 2=B and then
    // 3=K, so the key must stay first in insertParams.
    for (std::size_t i = update ? 1 : 0; i < params.size(); ++i) {
        if (!BindOne(c, ++number, params[i], object, parents, textIds, values)) {
            return false;
        }
    }
    return !update || BindOne(c, ++number, params[0], object, parents, textIds, values);
}

bool ExecuteRow(HWND hwnd, const ClassDescription& d, bool update, const ObjectHeader* object,
                const LONG* parents, const std::int32_t* textIds, std::int32_t* rowCount) {
    Statement s(hwnd, update ? d.updateSql : d.insertSql);
    // Declared outside BindRow because the bound addresses are read when the cursor executes,
    // after BindRow has returned.
    ParamValues values;
    if (!s || !BindRow(s.get(), d, update, object, parents, textIds, values) ||
        !ExecuteCursor(hwnd, s.get())) {
        return false;
    }
    if (rowCount) {
        *rowCount = GetCursorRowCount(hwnd, s.get());
    }
    return true;
}

// The text ids of the object's row; false when the row cannot be read.
bool ReadTextIds(HWND hwnd, DbCursor c, const ClassDescription& d, LONG objectId,
                 std::array<std::int32_t, kMaxLongTexts>& ids) {
    std::int32_t key = objectId;
    ids.fill(0);
    if (c == 0 || !BindParamLong(c, 1, &key) || !ExecuteCursor(hwnd, c)) {
        return false;
    }
    // The select must return the id columns in the order of longTexts, since they are matched by
    // position alone.
    for (std::size_t i = 0; i < d.longTexts.size(); ++i) {
        if (!BindColumnLong(c, static_cast<int>(i + 1), &ids[i])) {
            return false;
        }
    }
    return FetchCursor(hwnd, c);
}

void DeleteTexts(HWND hwnd, const std::array<std::int32_t, kMaxLongTexts>& ids) {
    for (std::int32_t id : ids) {
        if (id != 0) {
            DeleteBlob(hwnd, id);
        }
    }
}

}  // namespace

int InsertClassRow(const ClassDescription& d, HWND hwnd, LONG modelId, const ObjectHeader* object,
                   const LONG* parents, const LONG* textIds) {
    if (object == nullptr || !ParentsGiven(d, parents)) {
        return 0;
    }
    std::array<std::int32_t, kMaxLongTexts> ids{};
    for (std::size_t i = 0; i < d.longTexts.size(); ++i) {
        LONG given = textIds ? textIds[i] : 0;
        if (!StoreText(hwnd, modelId, HandleField(object, d.longTexts[i]), given, &ids[i])) {
            return 0;
        }
    }
    return ExecuteRow(hwnd, d, false, object, parents, ids.data(), nullptr) ? 1 : 0;
}

int UpdateClassRow(const ClassDescription& d, HWND hwnd, LONG modelId, const ObjectHeader* object,
                   const LONG* parents) {
    if (object == nullptr || !ParentsGiven(d, parents)) {
        return 0;
    }
    std::array<std::int32_t, kMaxLongTexts> ids{};
    if (d.textIdsBeforeUpdateSql != 0) {
        std::array<std::int32_t, kMaxLongTexts> old{};
        {
            Statement s(hwnd, d.textIdsBeforeUpdateSql);
            if (!ReadTextIds(hwnd, s.get(), d, object->id, old)) {
                return 0;
            }
        }
        // A text the row holds already stays as it is.
        for (std::size_t i = 0; i < d.longTexts.size(); ++i) {
            const HGLOBAL text = HandleField(object, d.longTexts[i]);
            // With old ids 12 and 15 and only the first text unchanged, ids becomes 12, 0 and old
            // becomes 0, 15: just 15 is deleted below and just the second text is stored.
            if (old[i] != 0 && StoredTextHolds(hwnd, modelId, old[i], text)) {
                ids[i] = old[i];
                old[i] = 0;
            }
        }
        DeleteTexts(hwnd, old);
        for (std::size_t i = 0; i < d.longTexts.size(); ++i) {
            // A text that has become null or empty keeps id 0, which the update then binds for it.
            if (ids[i] == 0 && !StoreText(hwnd, modelId, HandleField(object, d.longTexts[i]), 0, &ids[i])) {
                return 0;
            }
        }
    }
    std::int32_t count = 0;
    if (!ExecuteRow(hwnd, d, true, object, parents, ids.data(), &count)) {
        return 0;
    }
    if (count == 1) {
        return 1;
    }
    // No row to update: inserted with the texts just stored, so none is stored twice.
    std::array<LONG, kMaxLongTexts> given{};
    for (std::size_t i = 0; i < given.size(); ++i) {
        given[i] = ids[i];
    }
    // A zero id here means a null or empty text, which StoreText turns into 0 again without
    // writing.
    return InsertClassRow(d, hwnd, modelId, object, parents, given.data());
}

int DeleteClassRow(const ClassDescription& d, HWND hwnd, LONG objectId) {
    if (objectId == 0) {
        return 0;
    }
    // Called for each non-zero id, before it is known whether a row exists or the delete succeeds.
    NoteRunClassRowDeleted();
    if (d.textIdsBeforeDeleteSql != 0) {
        std::array<std::int32_t, kMaxLongTexts> ids{};
        {
            OwnCursor select(hwnd, d.textIdsBeforeDeleteSql);
            if (!ReadTextIds(hwnd, select.get(), d, objectId, ids)) {
                return 1;  // the row is gone already
            }
        }
        DeleteTexts(hwnd, ids);
    }
    bool executed = false;
    {
        OwnCursor del(hwnd, d.deleteSql);
        std::int32_t key = objectId;
        executed = del.get() != 0 && BindParamLong(del.get(), 1, &key) && ExecuteCursor(hwnd, del.get());
        if (executed) {
            GetCursorRowCount(hwnd, del.get());
        }
    }
    // The cascade follows once the delete has run, whatever number of rows it removed.
    return executed ? CascadeClassDelete(d, hwnd, objectId) : 0;
}

// First clears the reference that dependants hold, then deletes dependants step by step in table
// order. The first failure gives 0 and leaves the remaining steps undone; a class with neither
// gives 1.
int CascadeClassDelete(const ClassDescription& d, HWND hwnd, LONG objectId) {
    if (objectId == 0) {
        return 0;
    }
    NoteRunClassRowDeleted();
    if (d.detachSql != 0) {
        OwnCursor detach(hwnd, d.detachSql);
        std::int32_t key = objectId;
        if (detach.get() == 0 || !BindParamLong(detach.get(), 1, &key) ||
            !ExecuteCursor(hwnd, detach.get())) {
            return 0;
        }
    }
    for (const CascadeStep& step : d.cascade) {
        if (!DeleteDictionaryObjectsBySelect(hwnd, step.selectSql, objectId, step.deleteRow)) {
            return 0;
        }
    }
    return 1;
}

int FreeClassRecordTexts(const ClassDescription& d, ObjectHeader* object) {
    return FreeRecordTexts(object, d.longTexts);
}

// The field is cleared after its handle is freed, so a second call on the record finds nothing to
// free. 0 is given only for a null record; a record without texts gives 1.
int FreeRecordTexts(ObjectHeader* object, std::span<const RecordField> texts) {
    if (object == nullptr) {
        return 0;
    }
    for (const RecordField& f : texts) {
        HGLOBAL h = HandleField(object, f);
        if (h != nullptr) {
            FreeGlobalHandle(h);
            SetHandleField(object, f, nullptr);
        }
    }
    return 1;
}

}  // namespace tq
