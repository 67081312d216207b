// How a new object of seven physical classes finds its dictionary counterpart: by its
// parents rather than by its code alone. Columns, indexes and alternate keys by code within
// their table (two tables commonly have keys of one code), reference couples by the columns
// they link within their reference, index and key columns by their index or key and column,
// triggers by type within their table of the model.
// The callbacks follow MatchCallback: 0 stop, 1 update the found object, 2 link to it
// unchanged, 3 insert, 4 skip (a parent the run does not know or has skipped). With ask
// 0 they never ask; a statement that fails answers 0.
#pragma once

#include <span>

#include "repository/class_engine/class_compare_rows.h"
#include "repository/consolidate_object.h"

// Parent 1 is the table. Asked: No keeps the dictionary column's name for the file's.
SHORT MatchPdmColumn(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask, LONG* foundId,
                     char* code, char* name, const ParentIds* parents);
// Parent 1 is the table. A key without a code stops the run, as any object without one.
// Asked: the question of any object found by its code; No keeps the dictionary key's name.
SHORT MatchPdmIndex(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask, LONG* foundId,
                    char* code, char* name, const ParentIds* parents);
SHORT MatchPdmAlternateKey(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                           LONG* foundId, char* code, char* name, const ParentIds* parents);
// Parents: the reference, the parent column, the child column. A dictionary couple that
// links one of the columns to another column is asked about; No skips the file couple.
SHORT MatchPdmReferenceCouple(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                              LONG* foundId, char* code, char* name, const ParentIds* parents);
// Parents: the index (or key) and the column, as handed.
SHORT MatchPdmIndexColumn(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                          LONG* foundId, char* code, char* name, const ParentIds* parents);
SHORT MatchPdmKeyColumn(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                        LONG* foundId, char* code, char* name, const ParentIds* parents);
// Parent 1 is the table, 0 for a trigger of the model, which is matched among the model's
// own triggers only. Asked: the update question, whose Display button shows the file
// trigger beside the dictionary one.
SHORT MatchPdmTrigger(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                      LONG* foundId, char* code, char* name, const ParentIds* parents);

// The model-wide look-ups of these matchings (and the class names that find a table,
// reference or parent) that a comparison answers from the rows it reads a class at a time.
std::span<const tq::ClassReadLookup> PdmClassReadLookups();
