// The readers of a physical file's object sections during a run: each row becomes an
// object of its class, its parents' file numbers become dictionary ids through the run's
// id map, the class consolidates it, and the pair of file and dictionary object goes into
// the id map for the rows that follow.
//
// Column couples are never written to the dictionary: they only enter the id map, where
// the reference couples that follow find their two columns (and take over the couple's
// modified and deleted marks). Triggers carry no number and enter no map. The object lists
// of views and rules name file numbers and are stored as dictionary ids.
//
// A row whose required parent the run does not know (absent, later in the file, skipped)
// is left aside with a warning line in the Messages window; a section whose columns cannot
// be read stops the run, with a warning line. Each reader is called after its table's name
// line and returns 1 when the run goes on, 0 when it must stop and roll back.
#pragma once

#include "foundation/files/file_io.h"
#include "pdm/pdm_records.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

int ReadPdmDomainSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmTableSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmReferenceSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmColumnCoupleSection(HWND hwnd, RunContext* run, FileStream* file);
int ReadPdmReferenceCoupleSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmIndexSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmIndexColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmAlternateKeySection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmKeyColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmTriggerSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmProcedureSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmViewSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmTablespaceSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);
int ReadPdmStorageSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model);

namespace tq {
struct ClassSectionReader;
struct SectionReadRules;

// The reader of a physical object section by its table's name, and the rules of the model's
// warning lines: for a caller that reads a file as a run does and handles the objects its
// own way (the section readers' fuzz target). Null for a table that is not such a section.
const ClassSectionReader* FindPdmSectionReader(const char* tag);
// The object rows of the file's sections, noted for the run's keys (run_keys.h).
void NotePdmSectionKeyRows(HWND hwnd, const RunContext* run, FileStream* file);
const SectionReadRules& PdmSectionReadRules();
}  // namespace tq
