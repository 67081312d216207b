// What a row's keys meet where its section's reader cannot see them: in the consolidation of
// its object, which finds the dictionary object the row stands for and writes it.
//
// A name is no object's own: two objects of a class may share one. It is a key only where the
// run matches a new object by it, not finding its code there. A row the run would match by a
// name another row of its section has could be taken for that row's object: it is left aside
// there, and only there.
//
// A code is an object's own, as is a sub-model's name. A row that gives its object one another
// object holds once the file is applied whole (run_keys.h decides) is left aside with its line.
#pragma once

#include "platform/win_types.h"

namespace tq {

// What became of a row's keys as its object was consolidated.
enum class RowKeyVerdict {
    Free,       // nothing stood in the way
    NameTaken,  // matched by its name, which another row of the section has: left aside
    CodeHeld,   // another object keeps the code the row gives its object: left aside
    NameHeld,   // another sub-model keeps the name the row gives its own: left aside
};

// One section's rows as its reader hands them to the consolidation, one at a time.
struct SectionRowKeys {
    // The warning line of the row's name another row of the section has; 0 when none has it.
    UINT nameTaken = 0;
    // Told by the consolidation of the row.
    RowKeyVerdict verdict = RowKeyVerdict::Free;
};

// While one lives the consolidation tells its verdicts there; without one it looks at no key
// the reader holds.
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

}  // namespace tq
