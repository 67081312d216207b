#include "foundation/message_boxes.h"

#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "platform/user/message_box.h"
#include "resources/foundation_ids.h"

namespace {

int g_beep = 1;

// Loads and expands the text and the caption, beeps and shows the box; 0 when either text
// cannot be had (the string loader has reported it).
int ShowBoxById(HWND owner, UINT textId, UINT captionId, UINT flags, UINT icon) {
    char* text = LoadExpandedString(textId);
    if (!text) return 0;
    char* caption = LoadExpandedString(captionId);
    if (!caption) {
        FreeBlock(text);
        return 0;
    }
    if (g_beep) MessageBeep(icon);
    const int result = MessageBox(owner, text, caption, flags | icon);
    FreeBlock(text);
    FreeBlock(caption);
    return result;
}

}  // namespace

void EnableMessageBeep() { g_beep = 1; }
void DisableMessageBeep() { g_beep = 0; }
int IsMessageBeepOn() { return g_beep; }

int ShowConfirmBox(HWND owner, UINT textId, UINT buttons) {
    return ShowBoxById(owner, textId, IDS_CAPTION_CONFIRM, buttons, MB_ICONQUESTION);
}

void ShowInfoBox(HWND owner, UINT textId) {
    ShowBoxById(owner, textId, IDS_CAPTION_MESSAGE, MB_OK, MB_ICONINFORMATION);
}

void ShowErrorBox(HWND owner, UINT textId) {
    ShowBoxById(owner, textId, IDS_CAPTION_ERROR, MB_OK, MB_ICONEXCLAMATION);
}

void ShowFieldError(HWND dialog, int, UINT textId) { ShowErrorBox(dialog, textId); }

int ShowOutOfMemoryBox() {
    MessageBeep(MB_ICONHAND);
    return MessageBox(nullptr, "Can't allocate enough memory !!!", "Fatal Error", MB_ICONHAND | MB_SYSTEMMODAL);
}
