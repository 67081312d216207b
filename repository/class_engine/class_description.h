// One description per object class of a model: its model-file section, its dictionary
// table and statements, and where each value of its record lives. The layout builders,
// the row writers and the cursors of every class are the same code driven by these
// tables, so a class differs from another only in its description (and the physical
// model's classes fill the same shapes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dictionary_db/db_types.h"
#include "foundation/object_header.h"
#include "platform/win_types.h"

namespace tq {

// How a value is held in the object record.
enum class FieldKind : std::uint8_t {
    None,
    Text,    // char[size], terminator included
    Long,    // 32-bit
    Short,   // 16-bit
    Handle,  // HGLOBAL long text owned by the record
};

struct RecordField {
    FieldKind kind = FieldKind::None;
    std::uint16_t offset = 0;  // from the start of the record (its ObjectHeader)
    std::uint16_t size = 0;    // bytes
};

// The record's field, typed by the member it names.
#define TQ_FIELD(Record, member, kind)                                                \
    ::tq::RecordField {                                                               \
        kind, static_cast<std::uint16_t>(offsetof(Record, member)),                   \
            static_cast<std::uint16_t>(sizeof(static_cast<Record*>(nullptr)->member)) \
    }
#define TQ_TEXT(Record, member) TQ_FIELD(Record, member, ::tq::FieldKind::Text)
#define TQ_LONG(Record, member) TQ_FIELD(Record, member, ::tq::FieldKind::Long)
#define TQ_SHORT(Record, member) TQ_FIELD(Record, member, ::tq::FieldKind::Short)
#define TQ_HANDLE(Record, member) TQ_FIELD(Record, member, ::tq::FieldKind::Handle)

// The header's fields, the same in every record.
inline constexpr RecordField kHeaderStatus = TQ_LONG(ObjectHeader, status);
inline constexpr RecordField kHeaderFileNumber = TQ_LONG(ObjectHeader, fileNumber);
inline constexpr RecordField kHeaderId = TQ_LONG(ObjectHeader, id);
inline constexpr RecordField kHeaderClass = TQ_LONG(ObjectHeader, classId);
inline constexpr RecordField kHeaderName = TQ_TEXT(ObjectHeader, name);
inline constexpr RecordField kHeaderCode = TQ_TEXT(ObjectHeader, code);
inline constexpr RecordField kHeaderDescription = TQ_HANDLE(ObjectHeader, description);
inline constexpr RecordField kHeaderAnnotation = TQ_HANDLE(ObjectHeader, annotation);
inline constexpr RecordField kHeaderNumr = TQ_LONG(ObjectHeader, numr);

// A column of the class's model-file section: the cell (RecordTable types) and what it
// fills. parent (1-3) marks a column that names a parent row by its number in the file.
struct SectionColumn {
    const char* name;
    int cellType;
    int width;
    RecordField field;  // kind None: not read into the record
    int parent = 0;
};

// A parameter of an insert (markers in order). The update binds the same parameters
// without the first (the key) and the key last.
enum class ParamSource : std::uint8_t {
    Field,     // the record's field
    Flag,      // 1 when the record's field is non-zero, else 0
    Parent,    // parent id `index` (1-3)
    TextId,    // id of long text `index` (0-based in longTexts)
    Constant,  // the value `index`
};

struct RowParam {
    ParamSource source;
    DbColumnKind kind;  // as bound, whatever the field's own width
    RecordField field = {};
    int index = 0;
    int textLength = 0;  // declared length of a text parameter
};

// A result column of the class cursor: bound straight into the row buffer (Field), or read
// as an id into the cursor's own variables: a long text whose handle goes into `field`
// (TextId), or a parent id handed back (Parent, `index` 1-3).
enum class CursorTarget : std::uint8_t { Field, TextId, Parent };

struct CursorColumn {
    CursorTarget target;
    RecordField field = {};
    int index = 0;
};

// A select of dependants' ids, each deleted with its OBJT row and through its class.
using DeleteRowFn = int (*)(HWND hwnd, LONG objectId);
struct CascadeStep {
    UINT selectSql;
    DeleteRowFn deleteRow;
};

inline constexpr int kMaxParents = 3;
inline constexpr int kMaxLongTexts = 3;

struct ClassDescription {
    std::uint32_t classId;
    std::uint16_t recordSize;

    // Model file.
    const char* sectionTag;
    std::span<const SectionColumn> sectionColumns;

    // Dictionary rows.
    int parentCount;                         // parents every operation takes
    unsigned requiredParents;                // bit n-1 set: parent n may not be 0
    std::span<const RecordField> longTexts;  // handle fields, in column order
    std::span<const RowParam> insertParams;
    UINT insertSql;
    UINT updateSql;
    UINT textIdsBeforeUpdateSql;  // 0: the class has no long texts
    UINT textIdsBeforeDeleteSql;
    UINT deleteSql;
    UINT detachSql;  // cascade that clears the dependants' reference; 0: none
    std::span<const CascadeStep> cascade;
    bool nameIsCode;  // an empty code takes the name before matching

    // Cursor.
    UINT cursorSql;
    const char* cursorFilter;  // printf form with the object id
    std::span<const CursorColumn> cursorColumns;
    unsigned requiredParentOuts;  // bit n-1 set: the fetch needs parent pointer n
};

// Bytes of a record field.
inline BYTE* FieldAddress(ObjectHeader* object, const RecordField& field) {
    return reinterpret_cast<BYTE*>(object) + field.offset;
}
inline const BYTE* FieldAddress(const ObjectHeader* object, const RecordField& field) {
    return reinterpret_cast<const BYTE*>(object) + field.offset;
}

}  // namespace tq
