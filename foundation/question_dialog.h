// The general question dialog with its "to all" answers, and the about box.
#pragma once

#include "platform/windows.h"

// 1 for Yes and Yes To All, 0 for No, No To All and Cancel; each flag given receives its
// answer. A caption id of 0 takes the confirmation caption.
int RunQuestionDialog(HWND parent, UINT captionId, UINT textId, int* yesToAll, int* noToAll, int* cancel);
INT_PTR CALLBACK QuestionDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK OkCancelDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ShowAboutBox(HWND parent);
