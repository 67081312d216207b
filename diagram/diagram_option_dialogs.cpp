#include "diagram/diagram_option_dialogs.h"

INT_PTR OpenDisplayOptions(HWND, GraphWindowDocument*, DynArray*) {
    return 0;
}

INT_PTR OpenClassSettingsDialog(HWND, DynArray*) {
    return 0;
}

INT_PTR OpenPageScaleDialog(HWND, GraphWindowDocument*) {
    return 0;
}

INT_PTR AskColourChangeScope(HWND) {
    return 0;
}

BOOL FitGraphToPage(HWND, ViewData*, SymbolInstance*) {
    return FALSE;
}

INT_PTR CALLBACK DisplayOptionsDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

INT_PTR CALLBACK ClassSettingsDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

INT_PTR CALLBACK PageScaleDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

INT_PTR CALLBACK ColourScopeDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
