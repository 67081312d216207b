// The program's share of the run drivers: the dictionary connection they ensure and the
// DDE items that reach them. The menu's Consolidation, Comparison and Extraction commands
// join once the run dialogs are part of the program.
#pragma once

namespace tq {

// Entries already set are kept.
void JoinRunDrivers();

}  // namespace tq
