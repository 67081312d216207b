// The Messages window: the program's one log, a modeless dialog with a multi-line edit
// into which every run writes its lines, and which the user may save, edit or empty.
#pragma once

#include <cstddef>

#include "platform/windows.h"

bool OpenMessagesWindow(HWND owner);
bool AppendToMessagesWindow(HWND owner, const char* text);
bool AppendMessageIdToMessagesWindow(HWND owner, UINT stringId);
bool AppendTextToMessagesEdit(const char* text);
bool AppendStringIdToMessagesEdit(UINT stringId);
void ClearMessagesWindow();
bool CloseMessagesWindow(bool keep);
bool ReplaceMessagesWindow(HWND owner, UINT templateId, DLGPROC proc);
HWND GetMessagesDialog();
INT_PTR CALLBACK MessagesWindowProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// The most characters the log holds; when an append would pass it the oldest lines give
// way and the first line says so. Returns the former capacity.
size_t SetMessagesCapacity(size_t characters);

// Saves the whole log to the file (CR LF lines, UTF-8); Save in the window asks for the path.
int SaveMessagesToFile(const char* path);

// The text kept by the last close with OK (empty when none).
const char* KeptMessagesText();

// While on (a run goes on), the log never lies above another shown window of the program that
// takes input, such as a run's progress box and its questions: activated, it keeps the
// activation and goes back under them. Returns the former setting.
bool KeepMessagesWindowUnderOthers(bool on);
// Puts the log under those windows now, when it lies above one of them (in that mode only).
void PutMessagesWindowUnderOthers();
// How many times the log has been activated since the program started: an activation is told
// apart from the one before.
unsigned MessagesWindowActivations();

}  // namespace tq
