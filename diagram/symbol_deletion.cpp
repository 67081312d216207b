/*
 * Answers the deletion questions without reading or changing a symbol or document: results are 0
 * or FALSE, and the confirmation also stores 1 through its pointer.
 */
#include "diagram/symbol_deletion.h"

int DeleteSelectedSymbols(HWND, GraphWindowDocument*, int, int, int) {
    return 0;
}

int ConfirmSymbolDeletion(HWND, GraphWindowDocument*, int, int* deleteObjects) {
    if (deleteObjects != nullptr)
        *deleteObjects = 1;
    return 0;
}

int AskDeletionChoice(HWND, SymbolInstance*, int, int*) {
    return 0;
}

BOOL DeleteChoiceDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

int HasObjectSymbolsToDelete(SymbolInstance*, int) {
    return 0;
}
