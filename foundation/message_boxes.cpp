#include "foundation/message_boxes.h"

#include "platform/user/message_box.h"

namespace {

int g_beep = 1;

}  // namespace

void EnableMessageBeep() { g_beep = 1; }
void DisableMessageBeep() { g_beep = 0; }
int IsMessageBeepOn() { return g_beep; }

int ShowOutOfMemoryBox() {
    MessageBeep(MB_ICONHAND);
    return MessageBox(nullptr, "Can't allocate enough memory !!!", "Fatal Error", MB_ICONHAND | MB_SYSTEMMODAL);
}
