// Writing a model's objects of one class into its model-file section, for any class that a
// ClassDescription describes: the class cursor over the whole model, one row per object
// with the dictionary ids as the file's numbers and no state bit. The conceptual and the
// physical extraction share it.
#pragma once

#include <cstdint>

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
    // The class each parent column names (0: an object of any class); those that may be
    // none (0); and those written as none when they name no object of their class in the
    // file, where any other leaves the row out.
    std::uint32_t parentClasses[kMaxParents] = {};
    unsigned optionalParents = 0;   // bit n-1: parent n
    unsigned droppableParents = 0;  // bit n-1: parent n
    RecordField objectList = {};    // a long text of object ids, one a line
};

// 1 when the section is complete. A fetch that ends on a database error fails it, so that
// a list cut short is never taken for a smaller model. While an extraction checks its
// references (ExtractedObjectsScope), no row names an object the file does not hold: each
// drop is said in a warning line. A row the file cannot hold fails the section with a line
// that names the object and the value.
int WriteClassSection(const ClassSectionWriter& s, HWND hwnd, RunContext* run, FileStream* file,
                      ModelFileHeader* model);

// "/BEGIN_TABLE", the column lines and "/BEGIN_DATA" of a section.
int BeginSection(FileStream* file, const char* tag, const RecordTable* layout);

}  // namespace tq
