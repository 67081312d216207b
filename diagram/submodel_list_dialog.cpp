#include "diagram/submodel_list_dialog.h"

INT_PTR RunSubModelListDialog(HWND, DiagramModel*) {
    return 0;
}

INT_PTR CALLBACK SubModelGridDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
