// The scheme the project, model and sub-model list dialogs share: a list-view grid bound to
// a record table whose rows each own one object (an ObjectHeader first), detail fields for
// the current row, navigation and sort buttons, New, Delete, Describe and Annotate, the
// checks made when a row is left, rights by level and ownership, and one transaction that
// writes every change at OK. Each dialog describes its controls and gives its own
// operations in a ListDialogKind; this file runs the rest, so that the three dialogs
// cannot drift apart.
#pragma once

#include "foundation/date_time.h"
#include "foundation/grid_dialog.h"
#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "platform/user/dialog.h"
#include "platform/win_types.h"
#include "shell/list_dialog_rights.h"

namespace tq {

struct ListDialogState;

// Columns every list table shares.
inline constexpr int kListNameColumn = 1;
inline constexpr int kListCodeColumn = 2;
inline constexpr int kListLabelColumn = 3;
inline constexpr int kListAuthorColumn = 4;

struct ListDialogKind {
    WORD templateId;
    DWORD helpContext;
    int gridId;
    int comboIds[3];  // the selection combo boxes in the order they depend on; 0: none
    int labelId;
    int authorId;      // 0: the author is edited in the grid
    int pickAuthorId;  // 0: none
    int versionId;     // 0: none
    int privateId;     // 0: none
    int createdId;
    int modifiedId;
    int nextListId;  // opens the list of the current row's children; 0: none
    int annotationColumn;
    int privateColumn;  // 0: none
    UINT nameTakenId;
    UINT codeTakenId;
    UINT askDeleteId;
    UINT describeCaptionId;
    UINT annotateCaptionId;
    bool sortByNameOnOpen;

    // Builds the table; null on failure.
    RecordTable* (*createTable)();
    // Fills the selection combo boxes at opening.
    void (*initSelection)(HWND dialog, ListDialogState& state);
    // The selection changed in that combo box: fill the ones after it and read the choice.
    void (*readSelection)(HWND dialog, ListDialogState& state, int changedComboId);
    // Reads the rows of the chosen selection into the table.
    void (*fillTable)(HWND dialog, ListDialogState& state);
    // A new object for a row that has none, from its cells and the detail fields.
    ObjectHeader* (*newObject)(HWND dialog, ListDialogState& state, TableRecord* record);
    void (*freeObject)(ObjectHeader* object);
    const char* (*storedAuthor)(const ObjectHeader* object);
    void (*objectDates)(const ObjectHeader* object, TimeValue* created, TimeValue* modified);
    bool (*mayCreate)(const ListDialogState& state);
    bool (*mayChange)(const ListDialogState& state, const TableRecord* record);
    bool (*mayDelete)(const ListDialogState& state, const TableRecord* record);
    // 1 when the stored object may go; a refusal has shown its message.
    int (*checkDelete)(HWND dialog, ListDialogState& state, ObjectHeader* object);
    // The deletion of a stored object at OK: 1 done, 2 kept (its message shown), 0 failed.
    int (*deleteStored)(HWND dialog, ListDialogState& state, ObjectHeader* object);
    // The row's cells into its object, then the insert or update: 1 done, 0 failed.
    int (*writeRow)(HWND dialog, ListDialogState& state, TableRecord* record);
    // Opens the list of the children of the current row's stored object.
    void (*openNext)(HWND dialog, ListDialogState& state, ObjectHeader* object);
};

struct ListDialogState {
    const ListDialogKind* kind = nullptr;
    RecordTable* table = nullptr;
    ListDialogRights rights;
    // The project and model chosen in the combo boxes, with their owners' names.
    LONG projectId = 0;
    char projectName[31] = "";
    char projectOwner[31] = "";
    char typeText[8] = "";
    LONG modelClass = 0;
    LONG modelId = 0;
    char modelName[31] = "";
    char modelOwner[31] = "";
    // Given by the caller: pre-selected, and their combo boxes disabled.
    const char* givenProject = nullptr;
    const char* givenType = nullptr;
    const char* givenModel = nullptr;
};

// Runs the kind's dialog over the state; the dialog's result.
INT_PTR RunListDialog(HWND parent, ListDialogState& state, DLGPROC proc);
// The dialog procedure every list dialog hands its messages to.
INT_PTR HandleListDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The state of an open list dialog; null for another window.
ListDialogState* GetListDialogState(HWND dialog);

// The row's validation: name and code by the rules and unique in the list, the author a
// dictionary user, and a new object for a row that has none. GRID_ROW_VALID, else the
// column or control to correct.
int ValidateListRow(HWND dialog, ListDialogState& state, int row);
// Deletions, then inserts and updates in row order, in one transaction; on success the
// objects are freed. 1 when committed.
int SaveListRows(HWND dialog, ListDialogState& state);
// Rolls back and frees the objects.
void CancelListRows(HWND dialog, ListDialogState& state);
// Frees the objects of the rows and the deleted rows.
void FreeListRowObjects(ListDialogState& state);
void UpdateListButtons(HWND dialog, ListDialogState& state);
void ShowListRowDates(HWND dialog, ListDialogState& state, int row);

// The id of the dictionary user a name gives, 0 when there is none.
LONG DictionaryUserIdOf(HWND hwnd, const char* name);
// The name of a dictionary user, empty when it cannot be read.
void DictionaryUserNameOf(HWND hwnd, LONG id, char* name);

// A row whose object is in the dictionary.
bool IsStoredRow(const TableRecord* record);

// The cell texts a writer needs, cut to their sizes.
void ReadListCell(const TableRecord* record, int column, char* out, int max);
// Whether a text handle holds any text.
bool HasText(HGLOBAL text);

}  // namespace tq
