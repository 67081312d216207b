// What the program and the list-view grid library (window class "TQDataTbl", loaded as
// "TQDTBL32.DLL") say to each other: messages to the grid, the notifications it sends its
// dialog as WM_COMMAND codes, the row requests it sends for rows it does not hold, and the
// binary form of a row.
//
// Row buffer: the grid's columns in order, packed without padding. A text or choice column
// takes its configured length (characters, 0-terminated, 0-padded); a check column a 4-byte
// integer (1 ticked, 0 not); a number column 2 or 4 bytes (its configured length) or a
// 4-byte float; a character column 1 byte. At most kDataTblMaxRowBytes bytes.
#pragma once

#include "platform/win_types.h"

#define TQ_DATATBL_CLASS "TQDataTbl"
#define TQ_DATATBL_LIBRARY "TQDTBL32.DLL"

inline constexpr int kDataTblMaxRowBytes = 3000;

// Messages to the grid. (w, l) name wParam and lParam; "->" is the result.
enum : UINT {
    DTM_GETCOLUMNCODE = 0x0400 + 11,  // (column, 0) -> the column's 16-bit code
    DTM_GETCOLUMNNAME = 0x0400 + 19,  // (column, char[32]) -> length; "NAME", "CODE" or the key
    DTM_GETROWCOUNT = 0x0400 + 30,    // -> rows
    DTM_GETTOPROW = 0x0400 + 32,      // -> first row shown
    DTM_SETTOPROW = 0x0400 + 33,      // (row, 0) scrolls so that the row is first shown; the
                                      // rows held are asked for anew (rows may have moved)
    DTM_GETCURROW = 0x0400 + 36,      // -> current row, DT_NOROW when none
    DTM_GETCURCOL = 0x0400 + 37,      // -> current column in the low word
    DTM_SETCURCELL = 0x0400 + 38,     // (column, row) makes the cell current; DTN_ROWCHANGED
                                      // follows when the row changed (no DTN_SELCHANGED:
                                      // the program knows); the cell's row alone is selected
    DTM_SETACCESS = 0x0400 + 41,      // (column, row) access position; row DT_PASTEND or DT_ALLROWS
    DTM_SETROWDATA = 0x0400 + 43,     // (DT_ACCESSROW | DT_CURRENTROW, row buffer) replaces a row
    DTM_INSERTROW = 0x0400 + 44,      // (0, row buffer) inserts at the access position (past
                                      // the end for DT_PASTEND); DTN_ROWINSERTED follows
    DTM_DELETEROW = 0x0400 + 45,      // (DT_ACCESSROW | DT_CURRENTROW | DT_NEXTSELECTED, 0)
                                      // -> TRUE when a row was deleted; DTN_ROWDELETING first
    DTM_GETCELL = 0x0400 + 53,        // (0, buffer) the access cell's value in row-buffer form
    DTM_SETCELL = 0x0400 + 54,        // (0, value) sets the access cell's value
    DTM_HASMULTISEL = 0x0400 + 62,    // -> non-zero when several rows are selected
    DTM_GETFIRSTSEL = 0x0400 + 64,    // -> first selected row, negative when none
    DTM_REFRESH = 0x0400 + 81,        // -> rows shown at once; drops the rows the grid holds
                                      // and asks for them anew (sent after a re-sort)
    DTM_GETNOTIFYROW = 0x0400 + 83,   // -> the row the last notification concerns
    DTM_GETEDITCOL = 0x0400 + 84,     // -> column of the last edited cell
    DTM_STATE = 0x0400 + 95,          // (DT_STATE_QUERY | DT_STATE_ON | DT_STATE_OFF, 0) -> state
                                      // before the call: 1 on, 0 off. Off: the grid neither
                                      // paints nor lets the user edit; on repaints it
    DTM_SETROWCOUNT = 0x0400 + 106,   // (0, count) drops the rows held; row 0 becomes current
                                      // when there was none
    DTM_SETFONT = 0x0400 + 121,       // (0, LOGFONT*) heights below a legible 13-pixel cell
                                      // are raised to it
    DTM_GETROWHEIGHT = 0x0400 + 140,  // -> pixels the text of a row needs (the font's height)
    DTM_SETROWHEIGHT = 0x0400 + 141,  // (0, pixels) for the rows of the access position
    DTM_CELLCHOSEN = 0x0400 + 147,    // (column, row) sent after DTM_SETCURCELL with the same cell
    DTM_REFUSE = 0x0400 + 171,        // (0, 1) refuses the operation just notified
    DTM_ENDEDIT = 0x0400 + 172,       // -> TRUE once no cell edit is open: one that is ends as
                                      // Enter ends it (DTN_EDITENDED and DTN_EDITDONE when its
                                      // value changed); FALSE when its text is no value of the
                                      // column (the edit stays open, with a beep)

    // The grid's own, for tests and tools.
    DTM_GETCOLUMNCOUNT = 0x0400 + 200,  // -> columns
    DTM_GETCELLRECT = 0x0400 + 201,     // (column, RECT* whose top is the row) -> TRUE and the
                                        // cell's client rectangle when the cell is shown
    DTM_GETEDITWINDOW = 0x0400 + 202,   // -> the in-place editor while an edit runs, else 0
    DTM_GETROWBYTES = 0x0400 + 203,     // -> bytes of a row buffer
};

// Row requests, sent by the grid to its parent: wParam the grid's id, lParam a DataTblRowRequest.
enum : UINT {
    DTR_ROW = 0x0400 + 107,       // the request's row
    DTR_FIRST = 0x0400 + 108,     // the first row
    DTR_LAST = 0x0400 + 109,      // the last row
    DTR_PREVIOUS = 0x0400 + 110,  // the row before the request's row
    DTR_NEXT = 0x0400 + 111,      // the row after it
    DTR_PERCENT = 0x0400 + 112,   // the row at the request's row taken as a percentage
};

struct DataTblRowRequest {
    SHORT result;  // 0 filled; DT_ROW_PAST_END when the row is past the last
    LONG row;      // in: the row asked for; out: the row given
    char* buffer;  // kDataTblMaxRowBytes bytes, filled in row-buffer form
};

inline constexpr SHORT DT_ROW_PAST_END = -28;
inline constexpr LONG DT_NOROW = -3;
inline constexpr LONG DT_PASTEND = -2;
inline constexpr LONG DT_ALLROWS = -4;
inline constexpr WPARAM DT_ACCESSROW = 0;
inline constexpr WPARAM DT_CURRENTROW = 1;
inline constexpr WPARAM DT_NEXTSELECTED = 2;
inline constexpr WPARAM DT_STATE_QUERY = 0;
inline constexpr WPARAM DT_STATE_ON = 1;
inline constexpr WPARAM DT_STATE_OFF = 2;
// Column code: edits of the column go to the dialog field bound to it.
inline constexpr int DT_CODE_BOUND_FIELD = 148;

// Notification codes (high word of WM_COMMAND's wParam, the grid's id in the low word).
enum : WORD {
    DTN_DERIVE = 10,         // fill the current cell from its neighbour (double-click, Ctrl+D)
    DTN_EDITENDED = 12,      // a cell edit ended with a new value (DTM_GETEDITCOL, DTM_GETNOTIFYROW)
    DTN_EDITSTARTING = 16,   // a cell edit is about to start; turning the state off refuses it
    DTN_EDITDONE = 19,       // sent after DTN_EDITENDED was answered
    DTN_ROWCHANGED = 28,     // the current row changed; DTM_GETNOTIFYROW is the row left;
                             // DTM_REFUSE moves back to it
    DTN_ROWDELETING = 31,    // a row is being deleted (DTM_GETNOTIFYROW)
    DTN_ROWINSERTED = 32,    // a row was inserted (DTM_GETNOTIFYROW)
    DTN_DELETEREQUEST = 33,  // the user asks to delete the selected rows; DTM_REFUSE refuses
    DTN_INSERTREQUEST = 34,  // the user asks for a new row; DTM_REFUSE refuses
    DTN_CHOOSEVALUE = 40,    // the user asks for a value chooser on the current cell (F4)
    DTN_SELCHANGED = 41,     // the selection changed
    DTN_ROWCOMMIT = 42,      // the user commits the current row (Enter outside an edit);
                             // DTM_REFUSE refuses
};

// What the user's actions send, in order (DTM_GETNOTIFYROW in brackets):
//  moving to another row     DTN_ROWCHANGED (the row left), DTN_SELCHANGED when the selection
//                            changed; a refusal puts the grid back on the row left
//  Insert, Down on the last  DTN_INSERTREQUEST (current row); then an empty row is inserted
//  row                       at the current row (Insert) or the end (Down), made current and
//                            selected, and DTN_ROWINSERTED (the new row) follows
//  Delete outside an edit    DTN_DELETEREQUEST (current row); then for each selected row from
//                            the last up DTN_ROWDELETING (that row) before it goes; then
//                            DTN_SELCHANGED
//  F2, typing, a click on    DTN_EDITSTARTING (current row); when the value changed at the
//  the current cell, Space   end, DTN_EDITENDED (edited row) and DTN_EDITDONE; Escape ends an
//  on a check mark           edit without either
