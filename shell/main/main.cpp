// The program: the library's application entry runs it, with the shell's start-up and exit.
#include <cstdio>

#include "foundation/application_entry.h"
#include "platform/user/automation.h"
#include "platform/user/peer_link.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"
#include "shell/app_startup.h"

int main() {
    // Without a display nobody would see the windows, and a dialog would wait for ever; only
    // a scripted run (its prompts answered by automation) goes on without one.
    if (!tq::automation::IsStrict() && !tq::presenter::Attach()) {
        std::fprintf(stderr, "tqdict: this program needs an X display, and %s\n",
                     tq::presenter::NoDisplayReason().c_str());
        return 2;
    }
    // The program waits for its other copies (a second start brings it forward) even when
    // nothing else is left to wait for, as without a display.
    tq::user::SetListenerKeepsLoopAwake(true);
    return RunApplication(GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWNORMAL,
                          {AppInitInstance, AppExitInstance});
}
