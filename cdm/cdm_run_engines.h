// The conceptual model's engines as the run drivers reach them: the consolidation run
// (under the drivers' progress dialog) and the extraction, for the types "CDM" and "MCD".
#pragma once

#include "platform/win_types.h"
#include "repository/run_context.h"

int RunCdmConsolidation(HWND window, RunContext* run);

// Plugs both engines into the run drivers; called once at start-up.
void RegisterCdmRunEngines();
