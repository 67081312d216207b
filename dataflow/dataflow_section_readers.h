// The readers of a data-flow file's object sections during a run: each row becomes an
// object of its class, its references' file numbers become dictionary ids through the
// run's id map, the class consolidates it, and the pair of file and dictionary object goes
// into the id map for the rows that follow.
//
// A row is left aside with a warning line in the Messages window when a reference it
// needs is not known to the run (absent, later in the file, or skipped) or when a number
// does not fit the width the object keeps it in; a section whose columns cannot be read
// is left unread with a warning and stops the run, except the entities' section, which
// the run can do without. A file cut short inside a table is refused as an unknown format.
// Each reader is called after its table's name line and returns 1 when the run goes on,
// 0 when it must stop and roll back.
#pragma once

#include "dataflow/dataflow_records.h"
#include "foundation/files/file_io.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

int ReadDfdPrcsSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
int ReadDfdEnttSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
int ReadDfdStorSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
int ReadDfdSpmgSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
int ReadDfdDomnSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
int ReadDfdInfoSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
int ReadDfdFlowSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
int ReadDfdOffpSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
int ReadDfdDfdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
int ReadDfdDsdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model);
