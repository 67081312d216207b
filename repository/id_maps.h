// The consolidation id maps of one run: every object read from a model file is found
// again by its number in the file and by its dictionary id. The entries keep their
// addresses until the maps are destroyed; process globals.
//
// Callers keep kinds of object apart by offsetting keys: sub-models add 2,000,000,000 to
// their file number and both dictionary ids, so keys and ids here are 64-bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

inline constexpr std::int64_t kSubmodelIdOffset = 2000000000;
inline constexpr std::int64_t kInheritanceLinkIdOffset = 10000000;

struct IdMapEntry {
    std::int32_t status;  // consolidation status of the object
    std::int32_t classId;
    char name[81];
    char code[31];
    std::int64_t fileNumber;              // key in the file tree
    std::int64_t fileDictId;              // the dictionary id the file recorded
    std::int64_t dictId;                  // the id after consolidation; key in the dictionary tree
    std::int32_t extra1, extra2, extra3;  // kept for the class code
};

bool CreateConsolidationIdMap();
void DestroyConsolidationIdMap();
// A file number or a dictionary id already mapped keeps its first entry (still true); a
// second dictionary id given with a known file number maps to that first entry.
bool AddIdMapping(std::int32_t status, std::int32_t classId, const char* name, const char* code,
                  std::int64_t fileNumber, std::int64_t fileDictId, std::int64_t dictId, std::int32_t extra1,
                  std::int32_t extra2, std::int32_t extra3);
// Class 0 takes any class. File number or id 0 gives null.
IdMapEntry* FindIdMappingByFileNumber(std::int64_t fileNumber, std::int32_t classId);
IdMapEntry* FindIdMappingByDictId(std::int64_t dictId, std::int32_t classId);
// The entry's dictionary id, else its file number when that id is 0; 0 without an entry.
std::int64_t TranslateFileNumber(std::int64_t fileNumber, std::int32_t classId);

// How the run holds the object a file number names, for the rows, lists and values that
// name it. A row passed over with an object it hangs on goes the way that object went.
enum class RunObjectState {
    Kept,       // consolidated, and not deleted
    Skipped,    // skipped (its entry may still name its dictionary object)
    Deleted,    // deleted by the run: nothing may name it any more
    LeftAside,  // a row of a damaged file, left aside: its dictionary object stays as it was
    Unknown,    // nowhere in the run
};
// The state of the object of the class (0: any) under the file number; *entry is its entry,
// null when it has none, and *dictId (when given) the dictionary object that stands for it
// after the run, 0 for none.
RunObjectState FindRunObject(std::int64_t fileNumber, std::int32_t classId, const IdMapEntry** entry,
                             std::int64_t* dictId = nullptr);
// A row left aside with a warning whose dictionary object the run leaves as it was: the rows
// and lists that name it may go on naming that object. Forgotten with the maps.
bool NoteRowLeftAside(std::int64_t fileNumber, std::int32_t classId, std::int64_t dictId);

// Why the translation dropped a line of a list.
enum class DroppedLineReason {
    NotANumber,    // no object number: not a number, or one wider than an object number
    NamesNothing,  // no object of the run has the number
    Deleted,       // it names an object the run deletes
    OtherKind,     // it names an object of a class the list may not name
};
// A line of a list that the translation dropped, as the file writes it (without the blanks
// around it).
struct DroppedListLine {
    std::string line;
    DroppedLineReason reason;
};
// A text of file numbers, one a line, as a new text of their dictionary ids (CR LF between
// lines); empty lines are passed over, and so are lines that name a skipped object with no
// dictionary id (quietly), and lines that are no object number, name no object, an object the
// run deletes, or, when `names` is given, an object of a class it refuses (into *dropped when
// given). 0 when nothing was translated.
HGLOBAL TranslateIdList(HGLOBAL text, std::vector<DroppedListLine>* dropped = nullptr,
                        bool (*names)(std::int32_t classId) = nullptr);
// A row passed over because an object it hangs on was skipped, or deleted by the run, makes
// no entry. It is noted here, so that the rows, lists and values that name it in turn take it
// as gone the same way, and not for a row of a damaged file. Class 0 takes any class.
// Forgotten with the maps.
bool NoteRowSkippedWithItsParent(std::int64_t fileNumber, std::int32_t classId);
bool NoteRowDeletedWithItsParent(std::int64_t fileNumber, std::int32_t classId);
// Whether the row was passed over either way.
bool IsRowSkippedWithItsParent(std::int64_t fileNumber, std::int32_t classId);
// An object the run deleted whose deletion took rows the run passed over: true the first time
// it is noted, so that the run says so once for it. Forgotten with the maps.
bool NoteDeletionBeyondChoice(std::int64_t fileNumber, std::int32_t classId);
// The dictionary objects the run's rows stand for (written, linked, deleted or looked up), by
// class and the row's file number: once a row stands for one, no other row of the run may be
// written over it. A claim of an object another row stands for already is false. Id 0 names
// none. Forgotten with the maps.
bool ClaimDictionaryObject(std::int64_t dictId, std::int32_t classId, std::int64_t fileNumber);
// Whether a row other than the one of this file number stands for the object.
bool IsDictionaryObjectClaimed(std::int64_t dictId, std::int32_t classId, std::int64_t fileNumber);

namespace tq {

// Forgets the maps, freeing them.
void ResetIdMapState();

}  // namespace tq
