#include "shell/run_commands.h"

#include "repository/run_drivers.h"
#include "shell/dde_server.h"
#include "shell/dictionary_connection.h"

namespace tq {

void JoinRunDrivers() {
    RunDriverStepsOf().ensureConnected = EnsureConnected;
    DdeRunDrivers& dde = DdeCommandTargets();
    dde.consolidateModelFile = ConsolidateModelFile;
    dde.extractModel = ExtractModel;
}

}  // namespace tq
