// The program: the library's application entry runs it.
#include "foundation/application_entry.h"
#include "platform/user/peer_link.h"
#include "platform/windows.h"

int main() {
    // The program waits for its other copies (a second start brings it forward) even when
    // nothing else is left to wait for, as without a display.
    tq::user::SetListenerKeepsLoopAwake(true);
    return RunApplication(GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
}
