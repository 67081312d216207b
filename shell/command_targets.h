// Commands of the main window whose work other parts of the program do: each part sets its
// entry when it joins the program. An entry left empty makes its command do nothing.
#pragma once

#include "platform/win_types.h"

namespace tq {

struct MainCommandTargets {
    int (*showProjects)(HWND window) = nullptr;
    int (*showModels)(HWND window) = nullptr;
    int (*showSubModels)(HWND window) = nullptr;
    int (*showUsers)(HWND window) = nullptr;
    int (*compare)(HWND window) = nullptr;
    int (*extract)(HWND window) = nullptr;
    int (*consolidate)(HWND window) = nullptr;
    int (*editConsolidationOptions)(HWND window) = nullptr;
    int (*startDdeServer)(HWND window) = nullptr;
    int (*stopDdeServer)(HWND window) = nullptr;
};

MainCommandTargets& CommandTargets();

}  // namespace tq
