// The sub-model sections of a model file: QELSUBM, one row per sub-model, and QELSUBO,
// one row per member of a sub-model. Written at extraction, read at consolidation, and
// pre-scanned to choose the objects of the sub-models a run is restricted to.
//
// Within a run a sub-model is known by its SUBM value; its id-map entry is keyed by that
// value plus kSubmodelIdOffset, so that it never meets an object's number.
#pragma once

#include "foundation/files/file_io.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Column indexes of QELSUBO.
enum SubObjectListColumn {
    kSuboStatus,
    kSuboOid,
    kSuboSubo,
    kSuboModl,
    kSuboSubm,
    kSuboNumr,
    kSuboColumnCount
};

RecordTable* CreateSubObjectListTable();

// Always writes QELSUBM, empty for a model without sub-models; *hasSubmodels says whether
// a row was written (only then does QELSUBO follow).
int WriteSubModelSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model,
                         int* hasSubmodels);
int WriteSubObjectSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);

// Read after the section's "/BEGIN_TABLE" line; 0 stops the run.
int ReadSubModelSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
// Members of sub-models or objects that the run skipped, or that it does not know, and
// objects of classes that sub-models do not hold, are passed over.
int ReadSubObjectSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);

// Fills the run's selection set from the file's QELSUBO rows of the chosen sub-models, or
// turns the filter off when the whole model is taken. The stream is left where it was.
int BuildSubmodelObjectSelection(HWND hwnd, RunContext* run, FileStream* stream);
