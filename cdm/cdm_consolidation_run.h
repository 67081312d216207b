// The conceptual model's consolidation engine: one model file merged into the dictionary
// in the run's mode (consolidate, replace, simulate, create, compare) as one transaction,
// committed only when everything went through (and, when the run asks, the user agrees);
// a simulation and a comparison always roll back. The file starts with QELHEAD, then
// QELMODL: the model header is consolidated before any object, so a file whose second
// table is anything else is refused as an unknown format.
#pragma once

#include <span>

#include "cdm/cdm_records.h"
#include "foundation/date_time.h"
#include "foundation/files/file_io.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

namespace tq {
struct ModelFileSection;
}

// 1 when the run was committed (a simulation or comparison: ran to its end), else 0.
int ConsolidateCdmModelFile(HWND hwnd, RunContext* run);
// The walk over the file's tables, up to the first table that is not a conceptual one
// (put back for the graphic step) or the end of the file.
int ReadCdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
// The tables the run's walk reads after the model's, in its order, with its readers.
std::span<const tq::ModelFileSection> CdmModelFileSections();
// 1 when the next table is QELHEAD; else 0, with "Unknown file format !" when asked.
int CheckCdmFileHeader(HWND hwnd, FileStream* file, int showError);
// The one row of QELMODL into the record, which then owns its texts; *extracted gets EDAT
// (0 when empty).
int ReadCdmModelSection(HWND hwnd, FileStream* file, CdmModelRecord* model, TimeValue* extracted);
// The header consolidated; the record's texts are freed whatever the result.
int ConsolidateCdmModelSection(HWND hwnd, RunContext* run, CdmModelRecord* model);
// Project and model matched, rights checked, and (unless simulating or comparing) the
// model row written.
int ConsolidateCdmModelHeader(HWND hwnd, RunContext* run, CdmModelRecord* model);
