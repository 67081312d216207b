// The readers of a conceptual file's object sections during a run: each row becomes an
// object of its class, its parents' file numbers become dictionary ids through the run's
// id map, the class consolidates it, and the pair of file and dictionary object goes into
// the id map for the rows that follow.
//
// A row whose required parent the run does not know (absent, later in the file, or
// skipped) is left aside with a warning line in the Messages window; a section whose
// columns cannot be read is left unread with a warning, or stops the run where the run
// cannot do without it. Each reader is called after its table's name line and returns 1
// when the run goes on, 0 when it must stop and roll back.
#pragma once

#include "cdm/cdm_records.h"
#include "foundation/files/file_io.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

int ReadCdmDomainSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmDataItemSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmEntitySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmAssociationSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmRelationshipSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmEntityPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmAssociationPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmInheritanceSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmInheritanceLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);
int ReadCdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model);

namespace tq {
struct ClassSectionReader;
struct SectionReadRules;

// The reader of a conceptual object section by its table's name, and the rules of the model's
// warning lines: for a caller that reads a file as a run does and handles the objects its
// own way (the section readers' fuzz target). Null for a table that is not such a section.
const ClassSectionReader* FindCdmSectionReader(const char* tag);
// The object rows of the file's sections, noted for the run's keys (run_keys.h).
void NoteCdmSectionKeyRows(HWND hwnd, const RunContext* run, FileStream* file);
const SectionReadRules& CdmSectionReadRules();
}  // namespace tq
