/*
 * Hands the run drivers the consolidation and extraction functions to call for models of type
 * "OFM".
 */
#include "dataflow/dataflow_run_engines.h"

#include "dataflow/dataflow_consolidation_run.h"
#include "dataflow/dataflow_extraction.h"
#include "repository/run_drivers.h"

int RegisterDataFlowRunEngines() {
    return tq::RegisterModelTypeEngines("OFM", nullptr, ConsolidateDataFlowModelFile,
                                        ExtractDataFlowModelFile, "DFDMODL");
}
