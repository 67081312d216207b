// The 4GL sections of a physical model file (GXEDTS, GXFRMT, GXVALD) in a run: read and
// consolidated into the model's rows, and written from them at extraction.
//
// A row is matched by its id within the model, else by name: a display format or a
// validation rule found by name is updated only when the user agrees (the run's "to all"
// answers hold across its questions); an edit style whose first line is in the file is
// rewritten whole, with new ids. Simulations and comparisons leave the rows alone and ask
// nothing. GENE names an object of the file and is stored as that object's dictionary id,
// 0 when the run skipped it or does not know it. No 4GL row enters the run's id map.
#pragma once

#include "foundation/files/file_io.h"
#include "pdm/four_gl_layouts.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// One row read from the file against the model's rows; the record's state becomes the
// outcome (0 kept, 1 created, 2 updated, 4 deleted, 8 skipped). 0 stops the run (a
// database error, Cancel).
int ConsolidateEditStyleLine(HWND hwnd, RunContext* run, LONG modelId, EditStyleLineRecord* record);
int ConsolidateDisplayFormat(HWND hwnd, RunContext* run, LONG modelId, DisplayFormatRecord* record);
int ConsolidateValidationRule(HWND hwnd, RunContext* run, LONG modelId, ValidationRuleRecord* record);

// Each reads its section after the table's name line; 0 stops the run.
int ReadEditStyleSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
int ReadDisplayFormatSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
int ReadValidationRuleSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
// Reads the 4GL sections that come next, in any order and as often as they come; the first
// other table is put back for the next reader.
int ConsolidateFourGlSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);

// Each writes its section of the model's rows, only when it has rows.
int WriteEditStyleSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
int WriteDisplayFormatSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
int WriteValidationRuleSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
// GXEDTS, GXFRMT and GXVALD in this order; 0 at the first failure.
int WriteFourGlSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
