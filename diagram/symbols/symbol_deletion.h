// Deleting the selection of a graph editor window, with the question whether the model
// objects the symbols stand for go too. The deletion goes through the undo record, so the
// last deletion can be taken back. Dialogs 105 to 108 ask the question: 105/107 in a root
// model's graph, 106/108 in a sub-model's, the first of each pair for a selection, the
// second (107, 108) for one symbol.
#pragma once

#include "diagram/graph_editor.h"

#define DELETE_CHOICE_SELECTION_ROOT 105
#define DELETE_CHOICE_SELECTION_SUBMODEL 106
#define DELETE_CHOICE_SYMBOL_ROOT 107
#define DELETE_CHOICE_SYMBOL_SUBMODEL 108
#define DELETE_CHOICE_OBJECTS 101  // radio button: the symbols and their model objects
#define DELETE_CHOICE_SYMBOLS 102  // radio button: only the symbols

// confirm: ask when model objects are touched; record: delete through the undo record;
// withDC: hold the view's device context meanwhile. 0 without document or graph, or when
// the question was cancelled.
int DeleteSelectedSymbols(HWND window, GraphWindowDocument* document, int confirm, int record, int withDC);
// selectionFlag: 1 for the selection, 0 for one symbol (the eraser). 0 when cancelled;
// otherwise deleteObjects says whether the model objects go too.
int ConfirmSymbolDeletion(HWND window, GraphWindowDocument* document, int selectionFlag, int* deleteObjects);
int AskDeletionChoice(HWND window, SymbolInstance* graph, int selectionFlag, int* deleteObjects);
INT_PTR CALLBACK DeleteChoiceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Whether deleting touches model objects: a symbol standing for one, or at least two
// members of merged chains.
int HasObjectSymbolsToDelete(SymbolInstance* symbol, int selectedOnly);
