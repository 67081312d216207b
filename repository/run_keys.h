// Who holds each key of a model once a run's file is applied whole: the one place a run decides
// whether a row's key is free.
//
// A run writes its file row by row, but a key belongs to what the whole file makes. Before the
// run writes, it reads the object rows of its file (their numbers, marks, ids, keys and parents,
// NoteFileKeyRow) and settles who each one stands for (SettleRunKeys). From then on:
//  - an object the file deletes, or deletes with a parent, holds no key: a row of the file may
//    give its code (or name) to another object, or make a new one under it;
//  - an object whose row gives it another key holds only that one;
//  - every other object keeps what the dictionary holds;
//  - two rows that would give one key to two objects: the object that holds it already keeps it,
//    else the row of the lowest number takes it; the others are left aside, keeping their keys
//    (which may in turn stand in a third row's way).
// So the order of the rows within a section changes nothing: no row waits for another.
//
// A key is a code within the parents the class's matching looks under (none: the model), and,
// for a class matched by name, a name within the model. A row whose run turns out otherwise
// than its marks said (kept as the dictionary has it, left aside, skipped) keeps its stored keys
// from then on (NoteRowOutcome). Only a run by id that writes settles keys; outside it every
// question is answered as the dictionary stands.
#pragma once

#include <cstdint>

#include "foundation/date_time.h"
#include "foundation/object_header.h"
#include "platform/win_types.h"

namespace tq {

// A row of the file as the keys see it.
struct FileKeyRow {
    std::int32_t classId = 0;
    LONG fileNumber = 0;
    DWORD marks = 0;  // the file's "@" marks
    LONG id = 0;      // the dictionary id the file gives
    char code[31] = {};
    char name[31] = {};
    LONG parents[3] = {};  // file numbers, 0 for none
    int parentCount = 0;
    unsigned keyParents = 0;       // the parents its code is unique within
    unsigned detachedParents = 0;  // parents whose deletion leaves the row
    bool byName = false;           // its class matches a new object by name
    bool uniqueName = false;       // no two objects of its class share a name (sub-models)
    bool takesPart = true;         // its values fit and the run's choice holds it
    // The keys the dictionary holds for the object of its id, where the caller read them (a
    // sub-model's); else they are read with the object's stamp.
    bool storedKnown = false;
    char storedCode[31] = {};
    char storedName[31] = {};
};

// While one lives (a run by id that writes), rows are noted and keys settled.
class RunKeysScope {
public:
    RunKeysScope();
    ~RunKeysScope();
    RunKeysScope(const RunKeysScope&) = delete;
    RunKeysScope& operator=(const RunKeysScope&) = delete;
};
bool InRunKeysScope();

// Read ahead of the run's writes; the first row of a class and number stands for it.
void NoteFileKeyRow(const FileKeyRow& row);
// Once every row is noted: the keys each row's object holds in the dictionary. `extracted`: when
// the file was extracted; an object changed since keeps its stored keys from every other row, as
// its user may keep the dictionary's version. 1, 0 on an error.
int SettleRunKeys(HWND hwnd, LONG modelId, TimeValue extracted);

// What a row may do with the code (or the unique name) it gives its object, where the object
// held another.
enum class CodeVerdict {
    Free,  // nobody else holds it once the file is applied
    Held,  // another object keeps it: the row is left aside
};
// `holder`: the object that holds the key in the dictionary now (0 for none), as the class's
// matching finds it. The row of `fileNumber` stands for the object `id`.
CodeVerdict DecideKeyChange(std::int32_t classId, LONG fileNumber, LONG id, const char* key, bool byName,
                            LONG holder);
inline CodeVerdict DecideCodeChange(const ObjectHeader* row, LONG holder) {
    return DecideKeyChange(row->classId, row->fileNumber, row->id, row->code, false, holder);
}

// The dictionary object that holds the key of a row the file marks new, once the file is
// applied: `found` as the dictionary answers now (0 for none). 0 when the file gives that key
// up; *ofAnotherRow tells that a row of the file gives the holder that key.
LONG KeyHolderOnceApplied(std::int32_t classId, LONG fileNumber, LONG found, const char* key, bool byName,
                          bool* ofAnotherRow);
inline LONG KeyHolderOnceApplied(const ObjectHeader* row, LONG found, const char* key, bool byName,
                                 bool* ofAnotherRow) {
    return KeyHolderOnceApplied(row->classId, row->fileNumber, found, key, byName, ofAnotherRow);
}

// How the row's run turned out: its status once consolidated.
void NoteRowOutcome(std::int32_t classId, LONG fileNumber, DWORD status);
inline void NoteRowOutcome(const ObjectHeader* row) {
    NoteRowOutcome(row->classId, row->fileNumber, row->status);
}

}  // namespace tq
