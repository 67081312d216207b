// The dictionary's users as a list, every row of QEUS by name: the one reading that the
// user picker and the users dialog share.
#pragma once

#include "dictionary_db/db_types.h"
#include "dictionary_db/users_login.h"
#include "platform/win_types.h"

// The cursor reads into one row buffer of this module, so one users list is read at a time.
// 0 when the statement cannot be run (reported by the database layer).
DbCursor OpenUsersCursor(HWND window);
// True with the next row (dates as time values, the stored password without blanks); at the
// end the cursor is closed here and the result is false.
bool FetchUserRow(HWND window, DbCursor cursor, UserRecord* user);
void CloseUsersCursor(HWND window, DbCursor cursor);

// The profile code a level shows: "ADMN" for 3, "UPDT" for 1, "READ" for any other level;
// buffer holds 5 characters.
void LoadLevelCode(std::int16_t level, char* buffer);
