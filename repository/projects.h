// Projects of the dictionary (table PROJ): look-ups, writes, and the matching of a model
// file's project at the start of a run, which may rename, link or create the project.
//
// Look-ups give 1 with the id (0 when no row matches) and 0 only on a database error.
// Writes join the caller's transaction; none of them commits.
#pragma once

#include <cstdint>

#include "dictionary_db/cursor.h"
#include "foundation/date_time.h"
#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Outcome of the matching, in the record's status.
inline constexpr DWORD kProjectUnchanged = 0;
inline constexpr DWORD kProjectCreated = 1;
inline constexpr DWORD kProjectUpdated = 2;

struct ProjectRecord : ObjectHeader {
    char label[81];
    char owner[31];  // the owner's user name
    TimeValue creationDate;
    TimeValue modificationDate;
};

int FindProjectByCode(HWND hwnd, const char* code, LONG* id, char* name, LONG* ownerId);
int FindProjectByName(HWND hwnd, const char* name, LONG* id, char* code, LONG* ownerId);
// 1 when the row was read; at least one of name and code is required.
int ReadProjectSummary(HWND hwnd, LONG projectId, char* name, char* code, LONG* ownerId);

// 1 when the row was read. The record's texts are replaced: freed, then read when asked
// for; the owner's name is left as it was when that user cannot be read.
int ReadProject(HWND hwnd, LONG projectId, ProjectRecord* project, int withTexts);

// Every project by name. One row buffer serves the cursor, so one list is read at a time.
DbCursor OpenProjectsCursor(HWND hwnd);
// 1 for a row; at the end the record's numbers and names are cleared and the cursor is
// closed here.
int FetchProject(HWND hwnd, DbCursor cursor, ProjectRecord* project, int withTexts);
void CloseProjectsCursor(HWND hwnd, DbCursor cursor);

// The acting dictionary user becomes the owner of a new project.
int InsertProject(HWND hwnd, ProjectRecord* project);
int UpdateProject(HWND hwnd, ProjectRecord* project);
int SetProjectOwner(HWND hwnd, LONG projectId, LONG ownerId);
// 0 unless exactly that one row went; whether models still use it is the caller's check.
int DeleteProject(HWND hwnd, LONG projectId);

// Finds the dictionary project of the file's project, asking the acting user how to
// reconcile a changed name or code, or creating it (every object of the run is then new).
// 1 to go on, 0 to stop the run.
int MatchProjectForConsolidation(HWND hwnd, RunContext* run, ProjectRecord* project);
