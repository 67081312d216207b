// The physical model's engines as the run drivers reach them, for the types "PDM" and
// "MPD": the consolidation run, under the drivers' progress dialog.
#pragma once

#include "platform/win_types.h"
#include "repository/run_context.h"

int RunPdmConsolidation(HWND window, RunContext* run);

// Plugs the engines into the run drivers; called once at start-up.
void RegisterPdmRunEngines();
