// Reading a class's model-file section into the dictionary, for any class that a
// ClassDescription describes: each row loaded into a record of the class, its parents'
// file numbers turned into dictionary ids through the run's id map, the object handed to
// the class's consolidation and then entered in the map. A row whose parent was skipped
// (outside the chosen sub-models, or by the user's answer) is passed over without a word,
// as are the rows that hang on it in turn. A row that does not fit its fields, that repeats
// an object of its class already in the run, or whose parent the run does not know at all
// (a damaged file: a number no row has, a row of the wrong class, the row itself, or a
// parent the class finds wrong for it), or whose key is another row's only through a value
// cut to its column, is left aside with a warning line; an optional
// parent of that kind is dropped, with a line where the kind says so. A file cut inside the
// section fails it with nothing of the section kept.
//
// The conceptual, physical and data-flow models read their sections with it; each kind
// gives its own warning lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/files/file_io.h"
#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/class_engine/class_description.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/run_context.h"
#include "repository/section_cells.h"
#include "resources/repository_ids.h"

namespace tq {

struct ClassSectionReader;

// The object's consolidation; parents holds the class's parentCount dictionary ids. 1 go
// on, 0 stop the run.
using SectionConsolidateFn = int (*)(HWND hwnd, RunContext* run, ModelFileHeader* model, ObjectHeader* object,
                                     const LONG* parents);
// Enters the consolidated object in the run's id map; false stops the run. fileDictId is
// the dictionary id the file gave, fileParents the parents' file numbers.
using SectionMapFn = bool (*)(const ClassSectionReader& s, const ObjectHeader* object, LONG fileDictId,
                              const LONG* fileParents);

// What a model kind says when a section or a row cannot be read.
struct SectionReadRules {
    UINT sectionNotRead;   // the column lines could not be read: the section is left unread
    UINT sectionStopsRun;  // the same where it stops the run
    UINT rowWithoutParent;
    UINT valueDoesNotFit;
    bool damagedWhenCut;       // column lines cut by the end of the file show the damaged-file box
    bool unknownParentIsNone;  // an optional parent naming an unknown object reads as none;
                               // else only a parent number of 0 does
    // The row's name in lines for a class whose rows have no number; null: the file number.
    std::string (*rowLabel)(const ObjectHeader* object) = nullptr;
    // A row whose number already stands for an object of its class in the run (the same
    // object twice) is left aside with this line; 0: such rows are not looked for.
    UINT rowRepeated = 0;
    // An optional parent read as none, where the row named one the run does not know: the
    // row is kept without it, with this line.
    UINT referenceDropped = 0;
    // A row the file adds or changes, passed over with a skipped parent.
    UINT rowChangeLost = IDS_SECTION_ROW_CHANGE_LOST;
};

// Whether parents the run knows name the wrong thing for the row (a column of another
// table, an inheritance that closes a cycle): the row then stands as one whose parent the
// run does not know. parents holds the class's parents' entries, null for none.
using WrongParentsFn = bool (*)(const ObjectHeader* object, const IdMapEntry* const* parents);

// What differs between one class's sections and another's.
struct ClassSectionReader {
    const ClassDescription& description;
    std::uint32_t parentClasses[kMaxParents];  // 0: an object of any class
    unsigned optionalParents;                  // bit n-1: parent n may be none
    bool entryName;                            // what the id-map entry keeps of the object
    bool entryCode;
    int withoutLayout;   // result when the layout cannot be built
    int withoutColumns;  // result when the column lines cannot be read
    SectionConsolidateFn consolidate;
    RecordField objectList = {};  // a handle to a list of file numbers, stored as dictionary ids
    SectionMapFn map = nullptr;   // null: MapSectionObject
    WrongParentsFn wrongParents = nullptr;
    // The parents within which the object's key (its code, else its name) is unique, as its
    // class's matching finds it (bit n-1: parent n); 0: unique within the model.
    unsigned keyParents = 0;
    // bit n-1: optional parent n reads as none when the run deletes it, whose deletion only
    // detaches the row (a domain); else the row goes with it.
    unsigned detachedParents = 0;
    // The classes the object list may name; null: any.
    bool (*listNames)(std::int32_t classId) = nullptr;
};

int ReadClassSection(const SectionReadRules& rules, const ClassSectionReader& s, HWND hwnd, RunContext* run,
                     FileStream* file, ModelFileHeader* model);

// A class's section opened for reading row by row, for sections whose rows are not one
// object each: the layout built, its column lines read (else the line that says whether the
// section is left unread or the run stops, or the damaged-file box when the file is cut
// there) and a working row made.
class ClassSectionInput {
public:
    enum class State { Open, NoLayout, NoColumns, Cut };
    ClassSectionInput(const SectionReadRules& rules, const ClassDescription& d, HWND hwnd, FileStream* file,
                      bool leftUnread = false);
    ~ClassSectionInput();
    ClassSectionInput(const ClassSectionInput&) = delete;
    ClassSectionInput& operator=(const ClassSectionInput&) = delete;
    State state() const { return state_; }
    // 1 a row, 0 the end of the table, -1 a file cut inside the section (the damaged-file
    // box shown: nothing of the section may be kept).
    int Next();
    TableRecord* row() const { return row_.get(); }

private:
    HWND hwnd_;
    FileStream* file_;
    const char* tag_;
    State state_ = State::NoLayout;
    RecordTablePtr layout_;
    TableRecordPtr row_;
};

// The row just read into the object, named in lines by its number as the file writes it.
std::string SectionRowLabel(const ClassDescription& d, const TableRecord* row, const ObjectHeader* object);

// How a parent named by a row stands in the run, the least usable last: a row goes by its
// worst parent.
enum class ParentState {
    Known,    // in the id map, neither skipped nor deleted
    Skipped,  // skipped, or passed over with its own parent: its dependants go quietly
    Deleted,  // deleted by the run, or passed over with an object the run deletes
    Unknown,  // nowhere in the run
};
// The parent's state by its file number and class (0: any class); *entry is its entry, if any.
ParentState FindSectionParent(LONG fileNumber, std::uint32_t classId, const IdMapEntry** entry);
// The state of a row with these two parents.
ParentState WorseParentState(ParentState a, ParentState b);
// A row that cannot be consolidated for its parents (or its values): noted as skipped, or
// deleted, with its parent, else the warning line. A row that needs an object the run deletes
// is never stored on it: the line says so unless the file deletes the row too. One the file
// adds or changes under a skipped parent says that it is lost; an unchanged one goes quietly.
void PassOverSectionRow(HWND hwnd, const SectionReadRules& rules, UINT line, const ClassDescription& d,
                        const ObjectHeader* object, ParentState parents, const std::string& label);
// A parent a row names: its file number and class (0: any class).
struct SectionParent {
    LONG fileNumber;
    std::uint32_t classId;
};
// A row passed over that hangs on an object the run deleted, in a run restricted to chosen
// sub-models: when the row is outside the choice (not chosen itself, or on a skipped object),
// the deletion took it from the dictionary though the run passed it over, and the Messages
// window says so once for each such deleted object.
void TellDeletionBeyondChoice(HWND hwnd, const RunContext* run, const ObjectHeader* row,
                              std::span<const SectionParent> parents);
// A row the file deletes, passed over for an object it names (among `parents`) that the run
// deletes or skips: the file may have moved it there from an object the run keeps, whose
// deletion would not take it. In a run by id it goes at the run's end by its own id, unless it
// lies outside the chosen sub-models or hangs on an object a run restricted to them skipped.
void DeferDeletedSectionRow(HWND hwnd, const RunContext* run, const ModelFileHeader* model,
                            const ClassDescription& d, const ObjectHeader* row, LONG fileDictId,
                            std::span<const SectionParent> parents);
// A row the file keeps unchanged whose dictionary row names an object the run deleted, while
// the file names others: marked changed, so that it is written under the file's parents
// instead of going with that object.
void RewriteRowOffDeletedParent(const RunContext* run, ObjectHeader* row, LONG fileDictId);
// A row left aside with its warning line: the dictionary object it stands for, if any, stays as
// it was, memberships included, and the rows and lists that name the row may go on naming that
// object. That object is the one of the file's id in a run by id, else (a row the file marks new,
// or a run by key) the one its code or name names in the model, as the run would match it;
// without `byKey` (its key is what the run refused), only the file's id names it. An object
// that waits to go with one the run deleted stands as deleted with it.
void HoldLeftAsideRow(HWND hwnd, const RunContext* run, const ModelFileHeader* model,
                      const ClassDescription& d, const ObjectHeader* row, LONG fileDictId, bool byKey = true);
// The texts a record took over from its row: the class's and the header's.
void FreeSectionRecordTexts(const ClassDescription& d, ObjectHeader* object);

// The reader among these whose section is the named table, or null.
const ClassSectionReader* FindSectionReader(std::span<const ClassSectionReader* const> readers,
                                            const char* tag);

// Whether the run already holds an object of the class under this file number: a row that
// brings it again is the same object twice.
bool IsRepeatedSectionObject(const SectionReadRules& rules, std::uint32_t classId, LONG fileNumber);

// The object rows of the sections these readers read, noted ahead of the run's writes for its
// keys (run_keys.h); the file is read from where it stands to its end, without a word: the run
// itself tells what it cannot read. The caller puts the file back.
void NoteSectionKeyRows(std::span<const ClassSectionReader* const> readers, HWND hwnd, const RunContext* run,
                        FileStream* file);

// The usual id-map entry of a section's object.
bool MapSectionObject(const ClassSectionReader& s, const ObjectHeader* object, LONG fileDictId,
                      const LONG* fileParents);

}  // namespace tq
