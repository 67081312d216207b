/*
 * Keeps one process-wide set of consolidation options and carries it between memory and the INI
 * file. Loading, saving and building the defaults all walk the same table of keys, members and
 * default values, so an option added to the structure takes part only once it has a row there. The
 * set starts at the defaults until it is loaded.
 */
#include "repository/consolidation_options.h"

#include "foundation/ini_profile.h"

namespace {

struct OptionKey {
    const char* key;
    // A pointer to member, so that one loop can reach every option.
    std::uint32_t ConsolidationOptions::*field;
    int defaultValue;
};

// In the order they are written.
constexpr OptionKey kKeys[] = {
    {"ConsAutoExtract", &ConsolidationOptions::AutoExtract, 1},
    {"ConsConfirmExtraction", &ConsolidationOptions::ConfirmExtraction, 1},
    {"ConsConfirmation", &ConsolidationOptions::Confirmation, 1},
    {"ConsSelectAll", &ConsolidationOptions::SelectAll, 1},
    {"ConsPrivateNewSubmodel", &ConsolidationOptions::PrivateNewSubmodel, 0},
    {"ConsUseSubmodelAuthor", &ConsolidationOptions::UseSubmodelAuthor, 1},
};

struct OptionsState {
    ConsolidationOptions stored = tq::DefaultConsolidationOptions();
};
OptionsState& State() {
    static OptionsState state;
    return state;
}

}  // namespace

void LoadConsolidationOptions() {
    for (const OptionKey& k : kKeys) {
        State().stored.*k.field = GetAppIniBool(k.key, k.defaultValue) ? 1u : 0u;
    }
}

int SaveConsolidationOptions() {
    int result = 0;
    for (const OptionKey& k : kKeys) {
        // Any nonzero value is written as 1, and a failed write does not stop the later ones.
        result = WriteAppIniBool(k.key, State().stored.*k.field != 0 ? 1 : 0);
    }
    return result;
}

namespace tq {

ConsolidationOptions* StoredConsolidationOptions() {
    return &State().stored;
}

ConsolidationOptions DefaultConsolidationOptions() {
    ConsolidationOptions options{};
    for (const OptionKey& k : kKeys) {
        options.*k.field = static_cast<std::uint32_t>(k.defaultValue);
    }
    return options;
}

void ResetConsolidationOptionsState() {
    // Assigned in place, so pointers already handed out stay valid.
    State() = OptionsState{};
}

}  // namespace tq
