/*
 * Fills the empty slots of three function tables, for the run drivers' steps, the menu commands
 * and the DDE items, with the program's own functions. Each slot is tested by itself, so one set
 * beforehand stays while its neighbours are filled.
 */
#include "shell/run_commands.h"

#include "repository/run_drivers.h"
#include "shell/command_targets.h"
#include "shell/comparison_dialog.h"
#include "shell/consolidation_dialog.h"
#include "shell/dde_server.h"
#include "shell/dictionary_connection.h"
#include "shell/extraction_dialog.h"

namespace tq {

// An entry already set (a scripted stand-in) is kept.
template <typename Fn>
void Join(Fn& entry, Fn driver) {
    if (entry == nullptr) {
        entry = driver;
    }
}

void JoinRunDrivers() {
    RunDriverSteps& steps = RunDriverStepsOf();
    // Join deduces one Fn from both arguments, so the function is first converted to the slot's
    // own type.
    Join(steps.ensureConnected, EnsureConnectedFn{EnsureConnected});
    Join(steps.consolidationDialog, ConsolidationDialogFn{RunConsolidationDialog});
    Join(steps.comparisonDialog, ConsolidationDialogFn{RunComparisonDialog});
    Join(steps.extractionDialog, ExtractionDialogFn{RunExtractionDialog});
    MainCommandTargets& menu = CommandTargets();
    Join(menu.consolidate, &CommandConsolidate);
    Join(menu.compare, &CommandCompare);
    Join(menu.extract, &CommandExtract);
    DdeRunDrivers& dde = DdeCommandTargets();
    Join(dde.consolidateModelFile, &ConsolidateModelFile);
    Join(dde.extractModel, &ExtractModel);
}

}  // namespace tq
