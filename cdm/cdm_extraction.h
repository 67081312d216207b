// Writing one conceptual model of the dictionary into a model file: the header tables,
// every object section in parents-first order, the sub-models and the graphic sections.
// The whole model always; every row carries the objects' dictionary ids as its numbers
// and no state bit, and QELMODL carries the extraction date that a later consolidation
// takes as its reference date.
//
// The file is written beside the old one and takes its place only once complete: a
// failed extraction (a failed read, a fetch ending on a database error, a failed write)
// leaves the old file as it was. The dictionary is only read, and the read transaction
// is rolled back at the end.
#pragma once

#include "cdm/cdm_records.h"
#include "foundation/files/file_io.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// run: model type ("CDM" or "MCD", any case), model id and file path. noQuestion 1: an
// existing file is replaced without asking. 1 on success.
int ExtractCdmModelFile(HWND hwnd, RunContext* run, int noQuestion);
// QELHEAD to QELSUBO; *hasSubmodels (may be null) says whether the model has sub-models.
int WriteCdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model,
                              int* hasSubmodels);
int WriteCdmFileHeader(HWND hwnd, FileStream* file, const char* userName);
// Loads the model row into the record (the caller frees its texts) and writes QELMODL.
int WriteCdmModelSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);

int WriteCdmDomainSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmDataItemSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmEntitySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmAssociationSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmRelationshipSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmEntityPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmAssociationPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmInheritanceSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmInheritanceLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int WriteCdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
