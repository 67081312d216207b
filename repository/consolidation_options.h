// The six options of a consolidation, each 0 or 1.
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
