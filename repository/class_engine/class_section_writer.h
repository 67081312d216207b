// Writing a model's objects of one class into its model-file section, for any class that a
// ClassDescription describes: the class cursor over the whole model, one row per object
// with the dictionary ids as the file's numbers and no state bit. The conceptual and the
// physical extraction share it.
#pragma once

#include "foundation/files/file_io.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/class_engine/class_description.h"
#include "repository/run_context.h"

namespace tq {

// How a section's NUMR column is filled: not at all, by the row's place from 1, or with
// the object's own stored number.
enum class Numbering { None, Running, Stored };

// A fetch in the form of the class records' slot, for a class whose fetch adds to the
// shared one (the physical reference couple hands back its own id).
using SectionFetchFn = BOOL (*)(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2,
                                LONG* p3);

struct ClassSectionWriter {
    const ClassDescription& description;
    bool always;  // written even when the model has no object of the class
    Numbering numbering;
    SectionFetchFn fetch = nullptr;  // null: the shared class fetch
};

// 1 when the section is complete. A fetch that ends on a database error fails it, so that
// a list cut short is never taken for a smaller model.
int WriteClassSection(const ClassSectionWriter& s, HWND hwnd, RunContext* run, FileStream* file,
                      ModelFileHeader* model);

// "/BEGIN_TABLE", the column lines and "/BEGIN_DATA" of a section.
int BeginSection(FileStream* file, const char* tag, const RecordTable* layout);

}  // namespace tq
