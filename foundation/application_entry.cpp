#include "foundation/application_entry.h"

#include <string>

#include "foundation/application.h"
#include "foundation/display_metrics.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/printer_state.h"
#include "foundation/string_resources.h"
#include "foundation/template_variables.h"
#include "platform/kernel/out_of_memory.h"
#include "resources/application_ids.h"

namespace {

// The hooks of the run in progress; none before or after it.
ApplicationHooks& RunningHooks() {
    static ApplicationHooks hooks;
    return hooks;
}

}  // namespace

int tq::RunApplicationExit(HWND window) {
    return RunningHooks().exit != nullptr ? RunningHooks().exit(window) : 1;
}

int RunApplication(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showState,
                   const ApplicationHooks& hooks) {
    struct Run {
        explicit Run(const ApplicationHooks& hooks) { RunningHooks() = hooks; }
        ~Run() { RunningHooks() = {}; }
    } run(hooks);
    if (!StartApplicationInstance(instance, previous, commandLine, showState)) {
        return 0;
    }
    if (hooks.init == nullptr || !hooks.init(instance, commandLine)) {
        tq::RunApplicationExit(nullptr);
        PostQuitMessage(0);
        return 0;
    }
    tq::SetApplicationRunning(1);
    return RunMessageLoop();
}

int StartApplicationInstance(HINSTANCE instance, HINSTANCE, LPSTR, int showState) {
    int result = 1;
    tq::SetApplicationInstance(instance, showState);
    // Memory that runs out under any window's message is told to the user once, here.
    tq::SetOutOfMemoryHandler([] { ShowOutOfMemoryBox(); });

    LPSTR title = LoadStringCopy(IDS_PROGRAM_TITLE);
    LPSTR release = title != nullptr ? LoadStringCopy(IDS_RELEASE) : nullptr;
    LPSTR untitled = release != nullptr ? LoadStringCopy(IDS_UNTITLED_MODEL) : nullptr;
    auto freeTexts = [&] {
        FreeBlock(title);
        FreeBlock(release);
        FreeBlock(untitled);
    };
    if (untitled == nullptr) {
        freeTexts();
        return 0;  // the string loader has shown its box
    }
    if (!SetVariable("@MODEL", VAR_TEXT, untitled) || !SetVariable("@PROG", VAR_TEXT, title) ||
        !SetVariable("@VERSION", VAR_TEXT, release)) {
        freeTexts();
        return 0;
    }

    // A running copy of the library's desktop takes over: it comes to the front and this
    // start-up fails, though the display and the printer are still set up.
    std::string deskTopClass = "QelDeskTop";
    char shortName[64];
    if (LoadString(instance, IDS_PROGRAM_SHORT_NAME, shortName, sizeof shortName) > 0) {
        deskTopClass += "/";
        deskTopClass += shortName;
    }
    if (HWND running = FindWindow(deskTopClass.c_str(), nullptr)) {
        if (IsIconic(running)) {
            OpenIcon(running);
        }
        BringWindowToTop(running);
        result = 0;
    }
    freeTexts();

    const int display = InitDisplayMetrics();
    const int printer = InitPrinterSettings();
    return result && display && printer ? 1 : 0;
}
