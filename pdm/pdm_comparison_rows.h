// The comparison rows of the physical model's classes (all but the column couple, which
// has no dictionary row): the attributes a comparison reports, as one table with a row
// filled from the file's object and a row filled from the dictionary. Parents show by
// their code; a reference couple shows its reference and its two columns, the dictionary
// side reading the columns from the couple's own MPDCREF row. A trigger of the model shows
// an empty table.
//
// The dictionary row owns the long texts it shows (freed with the row's blocks); the
// object row shows the object's own texts and changes nothing in the object.
#pragma once

#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"

#define TQ_PDM_COMPARISON_OPS(Word)                                                                      \
    RecordTable* Describe##Word##CompareColumns();                                                       \
    BOOL Load##Word##CompareRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId); \
    BOOL Load##Word##CompareRowFromObject(HWND hwnd, TableRecord* row, ObjectHeader* object, LONG p1,    \
                                          LONG p2, LONG p3);

TQ_PDM_COMPARISON_OPS(PdmModel)
TQ_PDM_COMPARISON_OPS(PdmDomain)
TQ_PDM_COMPARISON_OPS(PdmTable)
TQ_PDM_COMPARISON_OPS(PdmColumn)
TQ_PDM_COMPARISON_OPS(PdmReference)
TQ_PDM_COMPARISON_OPS(PdmReferenceCouple)
TQ_PDM_COMPARISON_OPS(PdmIndex)
TQ_PDM_COMPARISON_OPS(PdmIndexColumn)
TQ_PDM_COMPARISON_OPS(PdmAlternateKey)
TQ_PDM_COMPARISON_OPS(PdmKeyColumn)
TQ_PDM_COMPARISON_OPS(PdmTrigger)
TQ_PDM_COMPARISON_OPS(PdmProcedure)
TQ_PDM_COMPARISON_OPS(PdmView)
TQ_PDM_COMPARISON_OPS(PdmRule)
TQ_PDM_COMPARISON_OPS(PdmTablespace)
TQ_PDM_COMPARISON_OPS(PdmStorage)

#undef TQ_PDM_COMPARISON_OPS

// The name of the registered class of the id (a conceptual class a table or column was
// generated from). 0, with an empty cell, when no class of that id is registered (or
// without a row); 1 otherwise, also when the name cannot be loaded.
int SetClassNameCell(TableRecord* row, int column, int classId);
// "Restrict", "Cascade" or "Set null" for 1-3; another rule leaves the cell empty and
// gives 0, which the row loaders ignore.
int SetReferenceRuleCell(TableRecord* row, int column, int rule);
// "Definition", "Fact", "Validation" or "Formula" for 1-4; another type leaves the cell
// empty. 0 only without a row.
int SetPdmRuleTypeCell(TableRecord* row, int column, int ruleType);
