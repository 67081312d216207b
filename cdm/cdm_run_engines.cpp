/*
 * Fills two steps of the run drivers' table with function pointers, through which the drivers
 * reach this model's consolidation and extraction.
 */
#include "cdm/cdm_run_engines.h"

#include "cdm/cdm_consolidation_run.h"
#include "cdm/cdm_extraction.h"
#include "repository/run_drivers.h"

int RunCdmConsolidation(HWND window, RunContext* run) {
    return ConsolidateCdmModelFile(window, run);
}

void RegisterCdmRunEngines() {
    tq::RunDriverSteps& steps = tq::RunDriverStepsOf();
    steps.conceptualConsolidation = RunCdmConsolidation;
    steps.conceptualExtraction = ExtractCdmModelFile;
}
