#include "shell/run_commands.h"

#include "repository/run_drivers.h"
#include "shell/dde_server.h"
#include "shell/dictionary_connection.h"

namespace tq {

// An entry already set (a scripted stand-in) is kept.
template <typename Fn>
void Join(Fn& entry, Fn driver) {
    if (entry == nullptr) {
        entry = driver;
    }
}

void JoinRunDrivers() {
    Join(RunDriverStepsOf().ensureConnected, EnsureConnectedFn{EnsureConnected});
    DdeRunDrivers& dde = DdeCommandTargets();
    Join(dde.consolidateModelFile, &ConsolidateModelFile);
    Join(dde.extractModel, &ExtractModel);
}

}  // namespace tq
