#include "diagram/object_choice_dialog.h"

INT_PTR OpenSelectObjectsDialog(HWND, PointerList**, UINT, int, const DWORD*, BOOL, BOOL, PointerList*,
                                PointerList*) {
    return 0;
}

INT_PTR CALLBACK SelectClassObjectsDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
