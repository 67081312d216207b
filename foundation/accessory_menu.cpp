#include "foundation/accessory_menu.h"

#include <string>

#include "foundation/ini_profile.h"
#include "foundation/program_launcher.h"
#include "foundation/window_framework.h"
#include "resources/accessories_ids.h"
#include "resources/kernel_ids.h"

namespace {

constexpr char kSection[] = "Accessories";

std::string LoadText(UINT id) {
    char buffer[256] = {};
    LoadString(GetModuleHandle(nullptr), id, buffer, sizeof buffer);
    return buffer;
}

// The command the INI maps the accessory's program to; empty when there is none.
std::string AccessoryCommand(UINT id) {
    const std::string file = LoadText(IDS_APP_INI_FILE);
    const std::string program = LoadText(id - 581);
    if (file.empty() || program.empty())
        return {};
    char command[1024] = {};
    GetIniString(file.c_str(), kSection, program.c_str(), command, sizeof command, "");
    return command;
}

LRESULT OnSystemMenuCommand(HWND window, WPARAM command) {
    // Only the low bits carry the id, as the system adds its own flags to the word.
    return RunAccessoryCommand(window, static_cast<UINT>(command & 0xFFFF)) ? 1 : 0;
}

}  // namespace

int AddAccessoryMenuItems(HWND window) {
    tq::FrameworkHooks().systemMenuCommand = OnSystemMenuCommand;
    HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return 1;
    bool separated = false;
    for (UINT id = IDM_ACCESSORY_FIRST; id <= IDM_ACCESSORY_LAST; ++id) {
        if (AccessoryCommand(id).empty())
            continue;
        if (!separated)
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        separated = true;
        AppendMenu(menu, MF_STRING, id,
                   LoadText(id - IDM_ACCESSORY_FIRST + IDS_ACCESSORY_TEXT_FIRST).c_str());
    }
    return 1;
}

bool RunAccessoryCommand(HWND window, UINT id) {
    if (id < IDM_ACCESSORY_FIRST || id > IDM_ACCESSORY_LAST)
        return false;
    const std::string command = AccessoryCommand(id);
    if (command.empty())
        return true;
    // A running window of the accessory's class is brought forward. A program of this machine
    // shows no such class, so it is followed by its process instead of being waited for.
    const std::string className = LoadText(id - 591);
    const bool running = !className.empty() && FindWindow(className.c_str(), nullptr) != nullptr;
    LaunchProgram(window, running ? className.c_str() : "", command.c_str(), "");
    return true;
}
