// The tables of a data-flow model file: the layout of each section, which its reader and
// its writer both build, and the check that a file begins with its header table. DFDMODL
// holds the columns of QELMODL without NUMR, in the same order, so its cells are found by
// the same column indexes (kModlStatus ... kModlAccess). Each builder gives a new table
// that the caller destroys, or null.
#pragma once

#include "foundation/files/file_io.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"

RecordTable* BuildDfdModlLayout();
RecordTable* BuildDfdPrcsLayout();
RecordTable* BuildDfdEnttLayout();
RecordTable* BuildDfdStorLayout();
RecordTable* BuildDfdSpmgLayout();
RecordTable* BuildDfdDomnLayout();
RecordTable* BuildDfdInfoLayout();
RecordTable* BuildDfdFlowLayout();
RecordTable* BuildDfdOffpLayout();
RecordTable* BuildDfdDfdiLayout();
RecordTable* BuildDfdDsdiLayout();

// 1 when the next table is QELHEAD (none of its values is read); else 0, with "Unknown
// file format !" when showError is set.
int CheckDfdFileHeader(HWND hwnd, FileStream* stream, int showError);
