// Writing one data-flow model of the dictionary into a model file: the header tables,
// the ten object sections in their fixed order (each with its column lines, also when
// empty), the sub-models and the graphic sections. Every row carries its object's
// dictionary id as its number, so references read back resolved; processes and stores
// are numbered 1, 2, 3 ... in the order the dictionary gives them; DFDMODL carries the
// extraction time as EDAT.
//
// The file is written beside the old one and takes its place only once complete: a
// failed extraction (a failed read, a fetch ending on a database error, a failed write)
// leaves the old file as it was. The dictionary is only read, and the read transaction is
// rolled back at the end.
#pragma once

#include "dataflow/dataflow_records.h"
#include "foundation/files/file_io.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// run: model type "OFM" (any case), model id and file path. noQuestion 1: an existing
// file is replaced without asking. 1 on success.
int ExtractDataFlowModelFile(HWND hwnd, RunContext* run, int noQuestion);
// QELHEAD to QELSUBO; *hasSubmodels (may be null) says whether the model has sub-models.
int WriteDataFlowModelFile(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header,
                           int* hasSubmodels);
int WriteDfdFileHeader(HWND hwnd, FileStream* stream, const char* userName);
// Loads the model row into the header (the caller frees its texts) and writes DFDMODL.
int WriteDfdModlSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);

int WriteDfdPrcsSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
int WriteDfdEnttSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
int WriteDfdStorSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
int WriteDfdSpmgSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
int WriteDfdDomnSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
int WriteDfdInfoSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
int WriteDfdFlowSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
int WriteDfdOffpSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
int WriteDfdDfdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
int WriteDfdDsdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header);
