/*
 * Fills the project, type and model combo boxes and turns the chosen texts into ids, a class and
 * owner names in the dialog's state. Opening fills projects and types, then goes through the same
 * read that serves later changes, so the model list is filled in one place. The read runs from the
 * top down: a class is taken only under a project id, and a model is looked up only under a class.
 */
#include "shell/list_selection.h"

#include <cstring>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/list_controls.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "repository/class_registry.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "shell/list_dialog.h"
#include "shell/model_lists.h"

namespace tq {
namespace {

constexpr int kNameChars = 30;

// A given choice is selected and fixed; otherwise the first entry is taken.
void Preselect(HWND dialog, int id, const char* given) {
    if (given != nullptr && given[0] != '\0') {
        ComboSelectExact(dialog, id, given, kNameChars);
        DisableDlgItem(dialog, id);
    } else if (ComboGetCurSel(dialog, id) < 0) {
        ComboSetCurSel(dialog, id, 0);
    }
}

void SelectedText(HWND dialog, int id, char* out, int max) {
    out[0] = '\0';
    if (ComboGetCurSel(dialog, id) >= 0) {
        ComboGetSelText(dialog, id, out, max);
    }
}

}  // namespace

void InitListSelection(HWND dialog, ListDialogState& state, int projectId, int typeId, int modelId) {
    FillProjectList(dialog, projectId, TRUE, FALSE);
    Preselect(dialog, projectId, state.givenProject);
    FillModelTypeList(dialog, typeId);
    Preselect(dialog, typeId, state.givenType);
    // A given model fixes the type box too: a change of type would refill the model list and
    // replace the given model with the first entry.
    if (modelId != 0 && state.givenModel != nullptr) {
        DisableDlgItem(dialog, typeId);
    }
    ReadListSelection(dialog, state, projectId, typeId, modelId, 0);
}

void ReadListSelection(HWND dialog, ListDialogState& state, int projectId, int typeId, int modelId,
                       int changedId) {
    // Cleared before any lookup, so a lookup that fails leaves zero ids and empty owners, not
    // those of the previous choice.
    state.projectId = 0;
    state.projectOwner[0] = '\0';
    state.modelClass = 0;
    state.modelId = 0;
    state.modelOwner[0] = '\0';
    state.modelName[0] = '\0';
    SelectedText(dialog, projectId, state.projectName, kNameChars);
    SelectedText(dialog, typeId, state.typeText, sizeof state.typeText - 1);
    LONG ownerId = 0;
    char code[kNameChars + 1];
    if (state.projectName[0] != '\0' &&
        FindProjectByName(dialog, state.projectName, &state.projectId, code, &ownerId) &&
        state.projectId != 0) {
        DictionaryUserNameOf(dialog, ownerId, state.projectOwner);
    }
    // A type whose classes are not registered lists nothing and makes nothing.
    const LONG modelClass = ModelClassFromType(state.typeText);
    if (state.projectId != 0 && FindClassRecord(static_cast<std::uint32_t>(modelClass)) != nullptr) {
        state.modelClass = modelClass;
    }
    if (modelId == 0) {
        return;
    }
    if (changedId != modelId) {
        FillModelList(dialog, modelId, state.projectName, state.typeText, TRUE, FALSE);
        // Only the opening call (changedId 0) applies the given model; after a change of project
        // or type the new list starts at its first entry.
        Preselect(dialog, modelId, changedId == 0 ? state.givenModel : nullptr);
    }
    SelectedText(dialog, modelId, state.modelName, kNameChars);
    ownerId = 0;
    if (state.modelClass != 0 && state.modelName[0] != '\0' &&
        FindModelByName(dialog, state.projectId, state.modelClass, state.modelName, &state.modelId, code,
                        &ownerId) &&
        state.modelId != 0) {
        DictionaryUserNameOf(dialog, ownerId, state.modelOwner);
    }
}

}  // namespace tq
