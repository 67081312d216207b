// Shorthands for writing class descriptions: the section columns, statement parameters
// and cursor columns that every class's tables are made of, so that a description reads
// as the list of its file columns and markers.
#pragma once

#include "foundation/records/record_table.h"
#include "repository/class_engine/class_description.h"

namespace tq::describe {

// Section columns.
inline constexpr SectionColumn kStatus{"@", CELL_INT, 5, kHeaderStatus};
// The object's number in the file goes to fileNumber, while the class's Key column fills id; the
// two must not be swapped.
inline constexpr SectionColumn kOid{"OID", CELL_LONG, 8, kHeaderFileNumber};
// Has a cell but no field, so the value stays out of the record.
inline constexpr SectionColumn kModl{"MODL", CELL_LONG, 8, {}};
inline constexpr SectionColumn kName{"NAME", CELL_TEXT, 30, kHeaderName};
inline constexpr SectionColumn kCode{"CODE", CELL_TEXT, 30, kHeaderCode};
inline constexpr SectionColumn kDesc{"DESC", CELL_LONGTEXT, 0, kHeaderDescription};
inline constexpr SectionColumn kNote{"NOTE", CELL_LONGTEXT, 0, kHeaderAnnotation};
inline constexpr SectionColumn kNumr{"NUMR", CELL_LONG, 8, kHeaderNumr};

constexpr SectionColumn Key(const char* name) {
    return {name, CELL_LONG, 8, kHeaderId};
}
constexpr SectionColumn ParentColumn(const char* name, int parent) {
    return {name, CELL_LONG, 8, {}, parent};
}
constexpr SectionColumn TextColumn(const char* name, int width, RecordField field) {
    return {name, CELL_TEXT, width, field};
}
constexpr SectionColumn LongColumn(const char* name, RecordField field) {
    return {name, CELL_LONG, 8, field};
}
constexpr SectionColumn FlagColumn(const char* name, RecordField field) {
    return {name, CELL_INT, 1, field};
}
constexpr SectionColumn LongTextColumn(const char* name, RecordField field) {
    return {name, CELL_LONGTEXT, 0, field};
}
// Written by the extraction, not read into the record.
constexpr SectionColumn Unread(const char* name, int cellType, int width) {
    return {name, cellType, width, {}};
}

// Statement parameters.
inline constexpr RowParam kKeyParam{ParamSource::Field, DbKindLong, kHeaderId};
// Takes a Short field too: ReadIntField widens it to 32 bits before it is bound.
constexpr RowParam Long(RecordField f) {
    return {ParamSource::Field, DbKindLong, f};
}
constexpr RowParam Short(RecordField f) {
    return {ParamSource::Field, DbKindShort, f};
}
// The length is the declared one of the parameter and goes last; the 0 before it fills the unused
// index.
constexpr RowParam Text(RecordField f, int length) {
    return {ParamSource::Field, DbKindText, f, 0, length};
}
// Counts from 1, unlike TextId: Parent(1) binds parents[0], while TextId(0) binds the first long
// text.
constexpr RowParam Parent(int n) {
    return {ParamSource::Parent, DbKindLong, {}, n};
}
constexpr RowParam TextId(int n) {
    return {ParamSource::TextId, DbKindLong, {}, n};
}
// A field value of 5 or -1 is bound as 1, and 0 as 0.
constexpr RowParam Flag(RecordField f) {
    return {ParamSource::Flag, DbKindLong, f};
}
// The value travels in index, so nothing is read from the record.
constexpr RowParam Constant(int value) {
    return {ParamSource::Constant, DbKindLong, {}, value};
}

// Cursor columns.
inline constexpr CursorColumn kObjtColumn{CursorTarget::Field, kHeaderId};
inline constexpr CursorColumn kClssColumn{CursorTarget::Field, kHeaderClass};
inline constexpr CursorColumn kNameColumn{CursorTarget::Field, kHeaderName};
inline constexpr CursorColumn kCodeColumn{CursorTarget::Field, kHeaderCode};
inline constexpr CursorColumn kNumrColumn{CursorTarget::Field, kHeaderNumr};
inline constexpr CursorColumn kDscrColumn{CursorTarget::TextId, kHeaderDescription};
inline constexpr CursorColumn kAnntColumn{CursorTarget::TextId, kHeaderAnnotation};
// The field must be Text, Long or Short, as BindColumn refuses other kinds and the cursor then
// fails to open.
constexpr CursorColumn Into(RecordField f) {
    return {CursorTarget::Field, f};
}
// The field must be a handle: the fetch writes a whole HGLOBAL there, which would run over a
// narrower field.
constexpr CursorColumn TextOf(RecordField f) {
    return {CursorTarget::TextId, f};
}
// Counts from 1: ParentOut(2) is stored through p2 of FetchClassRow, and 0 would index before its
// array.
constexpr CursorColumn ParentOut(int n) {
    return {CursorTarget::Parent, {}, n};
}

}  // namespace tq::describe
