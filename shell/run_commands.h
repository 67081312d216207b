// The program's share of the run drivers: the run dialogs and the dictionary connection
// they use, and the menu commands (Consolidation, Comparison, Extraction) and DDE items
// that reach them.
#pragma once

namespace tq {

// Entries already set are kept.
void JoinRunDrivers();

}  // namespace tq
