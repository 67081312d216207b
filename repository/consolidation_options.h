// The six options of a consolidation, each 0 or 1: the stored set kept in the program's
// INI section, of which each run takes its own copy.
#pragma once

#include <cstdint>

struct ConsolidationOptions {
    std::uint32_t AutoExtract;         // rewrite the model file from the dictionary afterwards
    std::uint32_t ConfirmExtraction;   // ask before that rewrite
    std::uint32_t Confirmation;        // ask before the run is committed
    std::uint32_t SelectAll;           // the dialog opens with every sub-model chosen
    std::uint32_t PrivateNewSubmodel;  // sub-models the run creates are private
    std::uint32_t UseSubmodelAuthor;   // sub-models keep the author named in the file
};

// Reads the stored options from the INI file; a key that is absent or empty takes its
// default (every option on but PrivateNewSubmodel).
void LoadConsolidationOptions();
// Writes the stored options as "yes"/"no"; the result is that of the last write.
int SaveConsolidationOptions();

namespace tq {

// The stored options; a run copies them, the options dialog edits them in place.
ConsolidationOptions* StoredConsolidationOptions();
ConsolidationOptions DefaultConsolidationOptions();
// The stored options go back to their defaults, as before the INI file was read.
void ResetConsolidationOptionsState();

}  // namespace tq
