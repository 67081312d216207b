// The consolidation id maps of one run: every object read from a model file is found
// again by its number in the file and by its dictionary id. One tree of IdMapEntry keyed
// by file number; a second keyed by dictionary id whose values are the addresses of the
// entries in the first (they never move). Absent until first use; process globals.
//
// Callers keep kinds of object apart by offsetting keys: sub-models add 2,000,000,000 to
// their file number and both dictionary ids, so keys and ids here are 64-bit.
#pragma once

#include <cstdint>

#include "platform/win_types.h"
#include "repository/id_tree.h"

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
// A text of file numbers, one a line, as a new text of their dictionary ids (CR LF between
// lines); lines that are not numbers, or have no entry, or name a skipped object with no
// dictionary id, are passed over. 0 when nothing was translated.
HGLOBAL TranslateIdList(HGLOBAL text);
// A row passed over because an object it hangs on was skipped makes no entry. It is noted
// here, so that the rows that hang on it in turn are passed over as quietly, and are not
// taken for rows of a damaged file. Class 0 takes any class. Forgotten with the maps.
bool NoteRowSkippedWithItsParent(std::int64_t fileNumber, std::int32_t classId);
bool IsRowSkippedWithItsParent(std::int64_t fileNumber, std::int32_t classId);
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
