// What a row's keys meet where its section's reader cannot see them: in the consolidation of
// its object, which finds the dictionary object the row stands for and writes it.
//
// A name is no object's own: two objects of a class may share one. It is a key only where the
// run matches a new object by it, not finding its code there. A row the run would match by a
// name another row of its section has could be taken for that row's object: it is left aside
// there, and only there.
//
// A code is an object's own. A row the file changes may give its object a code another object
// of its class holds: written at once, the two would share it. The same run may move the other
// object's code away (two objects exchanging codes come one after the other), so the row waits:
// its update decided, it is held back to the end of its section, where the holder's row may
// still come, and comes back then. It is left aside where the holder keeps the code: its row
// consolidated, skipped or left aside, or none in the file. Rows held back that wait on one
// another pass their codes round, and each takes the one it was given.
#pragma once

#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/win_types.h"

namespace tq {

// What became of a row's keys as its object was consolidated.
enum class RowKeyVerdict {
    Free,       // nothing stood in the way
    NameTaken,  // matched by its name, which another row of the section has: left aside
    CodeHeld,   // another object keeps the code the row gives its object: left aside
    Waits,      // another object holds that code, whose row may still move it away: held back
};

// One section's rows as its reader hands them to the consolidation, one at a time.
struct SectionRowKeys {
    // The warning line of the row's name another row of the section has; 0 when none has it.
    UINT nameTaken = 0;
    // Every row of the section read: a holder that no row held back stands for keeps its code.
    bool sectionRead = false;
    // The row was held back and comes back: its update was decided as it was first read.
    bool comesBack = false;
    // The rows still held back wait on one another: their codes go round.
    bool codesGoRound = false;
    // The dictionary objects of the rows held back.
    std::unordered_set<LONG> heldBack;
    // Told by the consolidation of the row.
    RowKeyVerdict verdict = RowKeyVerdict::Free;
};

// While one lives the consolidation tells its verdicts there; without one it looks at no key
// the reader holds and holds no row back.
class SectionRowKeysScope {
public:
    explicit SectionRowKeysScope(SectionRowKeys* keys);
    ~SectionRowKeysScope();
    SectionRowKeysScope(const SectionRowKeysScope&) = delete;
    SectionRowKeysScope& operator=(const SectionRowKeysScope&) = delete;

private:
    SectionRowKeys* previous_;
};
SectionRowKeys* CurrentSectionRowKeys();

// The rows held back, brought back once their section is read, in their order: pass after pass
// while one of them goes its way (and may move a code another waits on); those left wait on one
// another and come back once more, their codes going round. `objectOf` gives a row's dictionary
// object; `back` consolidates the row again under a scope of `keys` and, unless the verdict says
// it waits, finishes it: 1 to go on, 0 to stop the run.
template <typename Row, typename ObjectOf, typename Back>
int BringBackHeldRows(SectionRowKeys& keys, std::vector<Row>& rows, ObjectOf objectOf, Back back) {
    keys.sectionRead = true;
    keys.comesBack = true;
    keys.nameTaken = 0;
    keys.heldBack.clear();
    for (const Row& row : rows) {
        keys.heldBack.insert(objectOf(row));
    }
    for (bool moved = true; moved && !rows.empty();) {
        moved = false;
        std::vector<Row> waiting;
        for (Row& row : rows) {
            keys.verdict = RowKeyVerdict::Free;
            if (!back(row)) {
                return 0;
            }
            if (keys.verdict == RowKeyVerdict::Waits) {
                waiting.push_back(std::move(row));
                continue;
            }
            keys.heldBack.erase(objectOf(row));
            moved = true;
        }
        rows = std::move(waiting);
    }
    keys.codesGoRound = true;
    for (Row& row : rows) {
        keys.verdict = RowKeyVerdict::Free;
        if (!back(row)) {
            return 0;
        }
    }
    rows.clear();
    return 1;
}

}  // namespace tq
