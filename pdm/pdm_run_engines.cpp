/*
 * Stores the physical model's consolidation and extraction functions in the shared step table
 * through which the run drivers call them.
 */
#include "pdm/pdm_run_engines.h"

#include "pdm/pdm_consolidation_run.h"
#include "pdm/pdm_extraction.h"
#include "repository/run_drivers.h"

int RunPdmConsolidation(HWND window, RunContext* run) {
    return ConsolidatePdmModelFile(window, run);
}

void RegisterPdmRunEngines() {
    tq::RunDriverSteps& steps = tq::RunDriverStepsOf();
    steps.physicalConsolidation = RunPdmConsolidation;
    steps.physicalExtraction = ExtractPdmModelFile;
}
