// Undoing the last command. A command that changes symbols begins the record with an undo
// code and records each symbol before changing it; the symbol's class saves what an undo of
// that code needs. Undoing restores it; the next command ends the record and each class
// makes the change final. Deletions are done at recording time in a form an undo can bring
// back, and made final when the record ends. Only one change is pending in a family of
// graph windows: beginning a record in one ends the others.
//
// Every symbol created after a record began may reuse the slot of a symbol freed meanwhile,
// which the liveness check cannot tell apart: commands that create symbols commit first.
#pragma once

#include "diagram/symbol.h"

struct GraphWindowDocument;

// What the recorded command did.
#define UNDO_MOVE 1
#define UNDO_SCALE 2
#define UNDO_POINTS 4
#define UNDO_DISPLAY 5
#define UNDO_HIDE 6
#define UNDO_SHOW 7
#define UNDO_ADD_SHADOW 8
#define UNDO_REMOVE_SHADOW 9
#define UNDO_DELETE_WITH_OBJECTS 16
#define UNDO_DELETE 17

struct UndoRecord {
    GraphWindowDocument* owner;
    int active;
    int code;  // 0: nothing to undo
    SymbolInstance* group;
    PointerList* symbols;  // created at the first recorded symbol
};

int BeginUndoRecord(UndoRecord* record, SymbolInstance* group, int code);
// A symbol recorded already is not saved again; one whose class refuses the code is left out.
int AddSymbolToUndoRecord(UndoRecord* record, SymbolInstance* symbol);
int RecordGroupChildren(UndoRecord* record, SymbolInstance* group, SymbolInstance* parent, int code);
int RecordSelectedChildren(UndoRecord* record, SymbolInstance* group, SymbolInstance* parent, int code);
int RecordSelectionForScale(UndoRecord* record, SymbolInstance* group);
int RecordSelectionPoints(UndoRecord* record, SymbolInstance* group);
int RecordSelectionDisplay(UndoRecord* record, SymbolInstance* group);
// A second undo of the same record changes nothing.
int UndoLastChange(UndoRecord* record, ViewPort* view, int redraw);
void EndUndoRecord(UndoRecord* record);
void CommitUndoRecords(UndoRecord* record);

int SaveSymbolUndoState(SymbolInstance* symbol, int code);
int UndoSymbolChange(ViewPort* view, SymbolInstance* symbol, int code, int redraw);
void DropSymbolUndoState(SymbolInstance* parent, SymbolInstance* symbol, int code);

int SymbolDefaultSaveUndoState(SymbolInstance* symbol, int code);
int SymbolDefaultUndoChange(ViewPort* view, SymbolInstance* symbol, int code, int redraw);
void SymbolDefaultDropUndoState(SymbolInstance* parent, SymbolInstance* symbol, int code);
