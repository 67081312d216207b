// The physical model's consolidation engine: one model file merged into the dictionary in
// the run's mode (consolidate, replace, simulate, create, compare) as one transaction,
// committed only when everything went through (and, when the run asks, the user agrees);
// a simulation and a comparison always roll back. The file is read in the order the
// extraction writes it: QELHEAD, QELMODL, the object and sub-model sections in any order,
// then the constants and extended attributes, the 4GL sections, the redo log and the
// graphic sections, each step stopping at the first table that is not its own. A file whose
// second table is not QELMODL is refused as an unknown format: no object is consolidated
// without its model.
#pragma once

#include <span>

#include "foundation/date_time.h"
#include "foundation/files/file_io.h"
#include "pdm/pdm_records.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

namespace tq {
struct ModelFileSection;
}

// 1 when the run was committed (a simulation or comparison: ran to its end), else 0.
int ConsolidatePdmModelFile(HWND hwnd, RunContext* run);
// The walk over the header, the model and the object sections, up to the first table that
// is not one of them (put back for the steps that follow) or the end of the file.
int ReadPdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
// The tables the run's walk reads after the model's, in its order, with its readers.
std::span<const tq::ModelFileSection> PdmModelFileSections();
// 1 when the next table is QELHEAD; else 0 after "Unknown file format !".
int CheckPdmFileHeader(HWND hwnd, FileStream* file);
// The one row of QELMODL into the record, which then owns its texts; *extracted gets EDAT
// (0 when empty).
int ReadPdmModelSection(HWND hwnd, FileStream* file, PdmModelRecord* model, TimeValue* extracted);
// The header consolidated; the record's texts are freed whatever the result.
int ConsolidatePdmModelSection(HWND hwnd, RunContext* run, PdmModelRecord* model);
// Project and model matched, rights checked, and (unless simulating or comparing) the
// model rows written.
int ConsolidatePdmModelHeader(HWND hwnd, RunContext* run, PdmModelRecord* model);
