#include "foundation/message_boxes.h"

#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/foundation_ids.h"

#ifndef EM_SETSEL
#define EM_SETSEL 0x00B1
#endif

namespace {

// Used on the one UI thread only; tests start over with tq::ResetMessageBoxState().
struct BoxState {
    int beep = 1;  // boxes beep unless the settings say not
};

BoxState& State() {
    static BoxState state;
    return state;
}

// Loads and expands the text and the caption, beeps and shows the box; 0 when either text
// cannot be had (the string loader has reported it).
int ShowBoxById(HWND owner, UINT textId, UINT captionId, UINT flags, UINT icon) {
    char* text = LoadExpandedString(textId);
    if (!text)
        return 0;
    char* caption = LoadExpandedString(captionId);
    if (!caption) {
        FreeBlock(text);
        return 0;
    }
    if (State().beep)
        MessageBeep(icon);
    const int result = MessageBox(owner, text, caption, flags | icon);
    FreeBlock(text);
    FreeBlock(caption);
    return result;
}

}  // namespace

void EnableMessageBeep() {
    State().beep = 1;
}
void DisableMessageBeep() {
    State().beep = 0;
}
int IsMessageBeepOn() {
    return State().beep;
}

int ShowConfirmBox(HWND owner, UINT textId, UINT buttons) {
    const int pressed = ShowBoxById(owner, textId, IDS_CAPTION_CONFIRM, buttons, MB_ICONQUESTION);
    if (owner && IsWindow(owner))
        UpdateWindow(owner);
    return pressed;
}

void ShowInfoBox(HWND owner, UINT textId) {
    ShowBoxById(owner, textId, IDS_CAPTION_MESSAGE, MB_OK, MB_ICONINFORMATION);
}

void ShowErrorBox(HWND owner, UINT textId) {
    ShowBoxById(owner, textId, IDS_CAPTION_ERROR, MB_OK, MB_ICONEXCLAMATION);
}

void ShowFieldError(HWND dialog, int controlId, UINT textId) {
    ShowErrorBox(dialog, textId);
    HWND control = dialog ? GetDlgItem(dialog, controlId) : nullptr;
    if (!control)
        return;
    SetFocus(control);
    SendMessage(control, EM_SETSEL, 0, 32767);
}

int ShowOutOfMemoryBox() {
    MessageBeep(MB_ICONHAND);
    return MessageBox(GetFocus(), "Can't allocate enough memory !!!", "Fatal Error",
                      MB_ICONHAND | MB_SYSTEMMODAL);
}

namespace tq {

void ResetMessageBoxState() {
    State() = {};
}

}  // namespace tq
