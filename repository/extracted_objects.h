// What an extraction writes, kept in memory so that no row of the file names an object the
// file does not hold. A dictionary edited by hand or by another program may hold a link
// whose entity is no object, a membership of a deleted object, or an object whose class row
// is gone; a consolidation of such a file would take the number for whatever object of the
// run has it. So every reference a row writes is checked against the objects written
// before it, without a round trip: each written object is noted by its id and class as its
// section reads it. Sections come parents first, so nearly every reference names an object
// written already; only a number that names none (a view's list naming a later view, or
// nothing at all) has the model's OBJT rows read, once, and it counts as written when OBJT
// gives it a class whose section is still to come.
//
// An object whose class row is missing is never read by its section: after the sections, the
// model's objects are counted by class in one statement against those noted, and only a class
// whose count differs has its objects read to name the missing ones.
//
// What is left out is said in a warning line that names the object and the column; a row
// the file cannot hold stops the extraction with a line that names the object and the value.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/records/record_table.h"
#include "platform/win_types.h"

namespace tq {

// While one lives the extraction checks its references; the outermost one forgets everything
// at its end. Without one, every reference passes.
class ExtractedObjectsScope {
public:
    ExtractedObjectsScope(HWND hwnd, LONG modelId);
    ~ExtractedObjectsScope();
    ExtractedObjectsScope(const ExtractedObjectsScope&) = delete;
    ExtractedObjectsScope& operator=(const ExtractedObjectsScope&) = delete;
    // False once a read of the model's objects failed: the checks since then cannot be trusted,
    // and the extraction fails.
    bool ok() const;
};

bool TracksExtractedObjects();

// Whether the file holds (or will hold) an object of the class under this id; class 0: of
// any class. 0 names no object. Always true without a scope.
bool IsExtractedObject(LONG id, std::uint32_t classId);
// The row of the object is in the file.
void NoteObjectExtracted(LONG id, std::uint32_t classId);
// A row of the class's section that the extraction left out with a warning of its own: not
// named again at the end.
void NoteObjectLeftOut(LONG id, std::uint32_t classId);
// The class's section is complete: an object of the class not written by now never will be.
void NoteClassSectionExtracted(std::uint32_t classId);
// After the class sections: a warning line for each object of the model whose class section
// was written without it (its class row is missing), in class and id order. False when the
// model's objects could not be read.
bool WarnObjectsWithoutClassRow(HWND hwnd);

// The warning line `line` with "@OBJECT" the designation, "@ATTRNAME" the file's column and
// "@FILEOID" the number it named.
void WarnExtractedReference(HWND hwnd, UINT line, const char* designation, const char* column, LONG number);
// When the file cannot hold a value of the row (tq::FindUnwritableTableValue), the line
// that names the object, the column and the value; nothing otherwise.
void ReportUnwritableRow(HWND hwnd, const TableRecord* row, const char* designation);

// The same for a row of a table that holds no object of a class: named as the row of its
// table, by its number in the file (the table's second column, else `number`).
void ReportUnwritableSectionRow(HWND hwnd, const TableRecord* row, const char* table);

// The dictionary object designated as a message names it (with its parents' names), for
// the lines above.
std::string ExtractedObjectDesignation(std::uint32_t classId, const char* name, const char* code, LONG id,
                                       const LONG* parents);

}  // namespace tq
