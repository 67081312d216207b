// Questions, notices and errors by string id: the text and the caption are templates
// expanded with the template variables just before the box opens.
#pragma once

#include "platform/win_types.h"

int ShowConfirmBox(HWND owner, UINT textId, UINT buttons);  // the pressed button, 0 when no box
void ShowInfoBox(HWND owner, UINT textId);
void ShowErrorBox(HWND owner, UINT textId);
void ShowFieldError(HWND dialog, int controlId, UINT textId);
int ShowOutOfMemoryBox();  // fixed texts, so that it works when nothing can be allocated

void EnableMessageBeep();
void DisableMessageBeep();
int IsMessageBeepOn();

namespace tq {

// Boxes beep again, as before the settings were read.
void ResetMessageBoxState();

}  // namespace tq
