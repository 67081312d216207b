// Writing one physical model of the dictionary into a model file: the header tables, the
// sixteen class sections in parents-first order (each even when empty), the sub-models,
// the constants and extended attributes, the 4GL sections and the redo log when they have
// rows, and the graphic sections. The whole model always; every row carries the objects'
// dictionary ids as its numbers and no state bit (triggers carry none: a consolidation
// finds them by type and table), and QELMODL carries the extraction date that a later
// consolidation takes as its reference date.
//
// The file is written beside the old one and takes its place only once complete: a
// failed extraction (a model that cannot be read, a fetch ending on a database error, a
// failed write) leaves the old file as it was and no other file behind. The dictionary is
// only read, and the read transaction is rolled back at the end.
#pragma once

#include "foundation/files/file_io.h"
#include "pdm/pdm_records.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// run: model type ("PDM" or "MPD", any case), model id and file path. noQuestion 1: an
// existing file is replaced without asking (the engine's own temporary file only). 1 on
// success.
int ExtractPdmModelFile(HWND hwnd, RunContext* run, int noQuestion);
// QELHEAD to QELSUBO; *hasSubmodels (may be null) says whether the model has sub-models.
int WritePdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model,
                              int* hasSubmodels);
int WritePdmFileHeader(HWND hwnd, FileStream* file, const char* userName);
// Loads the model row into the record (the caller frees its texts) and writes QELMODL.
int WritePdmModelSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);

int WritePdmDomainSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmTableSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmReferenceSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmColumnCoupleSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmReferenceCoupleSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmIndexSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmIndexColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmAlternateKeySection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmKeyColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmTriggerSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmProcedureSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmViewSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmTablespaceSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int WritePdmStorageSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
