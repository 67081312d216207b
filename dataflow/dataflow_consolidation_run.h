// The data-flow model's consolidation engine: one model file merged into the dictionary in
// the run's mode (consolidate, replace, simulate, create, compare) as one transaction,
// committed only when everything went through (and, when the run asks, the user agrees);
// a simulation and a comparison always roll back. The file starts with QELHEAD, then
// DFDMODL: the model header is consolidated before any object, so a file whose second
// table is anything else is refused as an unknown format.
#pragma once

#include "dataflow/dataflow_records.h"
#include "foundation/date_time.h"
#include "foundation/files/file_io.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// 1 when the run was committed (a simulation or comparison: ran to its end), else 0.
int ConsolidateDataFlowModelFile(HWND hwnd, RunContext* run);
// The walk over the file's tables, up to the first table that is not a data-flow one (put
// back for the graphic step) or the end of the file.
int ReadDataFlowModelFile(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
// The one row of DFDMODL into the header (class 129), which then owns its texts;
// *extracted gets EDAT (0 when empty or missing).
int ReadDfdModelHeader(HWND hwnd, FileStream* stream, DfdModelRecord* header, TimeValue* extracted);
// The header matched; its texts are freed whatever the result.
int ConsolidateDfdModelHeader(HWND hwnd, RunContext* run, DfdModelRecord* header);
// Project and model matched, rights checked, and (unless simulating or comparing) the
// model row written.
int MatchDfdModelHeader(HWND hwnd, RunContext* run, DfdModelRecord* header);
