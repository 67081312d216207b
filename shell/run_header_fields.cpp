/*
 * Moves a model file's header between a RunHeaderFields and the dialog's controls. ShowRunHeader
 * fills the controls and records the header's project and model as the last chosen ones; the pick
 * and restore buttons replace that record together with the fields they show. On OK,
 * CheckRunHeaderFields must pass before TakeRunHeaderFields, which compares the fields with the
 * record to decide whether the dictionary ids still hold. Until then the header keeps the file's
 * values, and the restore buttons depend on that.
 */
#include "shell/run_header_fields.h"

#include "foundation/bitmap_button.h"
#include "foundation/date_time.h"
#include "foundation/name_code_fields.h"
#include "foundation/name_code_rules.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "resources/run_dialogs_ids.h"
#include "shell/model_pickers.h"

namespace tq {
namespace {

constexpr int kNameChars = 30;

std::string Field(HWND dialog, int id) {
    // Room for four bytes a character and the terminator: 30 * 4 + 1 = 121.
    char text[kNameChars * 4 + 1] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void ShowDate(HWND dialog, int id, TimeValue time) {
    char text[kDateTimeTextSize] = "";
    // A zero time means no date: the text stays empty and clears the control.
    if (time != 0) {
        FormatDateTimeText(text, time, DATETIME_DATE | DATETIME_HHMM);
    }
    SetDlgItemText(dialog, id, text);
}

void ShowChosen(HWND dialog, int nameId, int codeId, const ChosenObject& chosen) {
    SetDlgItemText(dialog, nameId, chosen.name.c_str());
    SetDlgItemText(dialog, codeId, chosen.code.c_str());
}

ChosenObject FileProject(const ModelFileHeader& h) {
    return {h.projectName, h.projectCode, h.projectId};
}

ChosenObject FileModel(const ModelFileHeader& h) {
    return {h.name, h.code, h.id};
}

HeaderButton PickProjectInto(HWND dialog, RunHeaderFields& f) {
    char name[31] = "", code[31] = "";
    LONG id = 0;
    // A cancelled pick leaves the record and the fields as they were, yet the result is
    // PickerShown either way.
    if (PickProject(dialog, name, code, &id)) {
        f.project = {name, code, id};
        ShowChosen(dialog, IDC_RUN_PROJECT_NAME, IDC_RUN_PROJECT_CODE, f.project);
    }
    return HeaderButton::PickerShown;
}

HeaderButton PickModelInto(HWND dialog, RunHeaderFields& f) {
    // The name comes from the control, not from f.project, so a project typed by hand also narrows
    // the model list. With no project name the picker isn't opened and the click counts as
    // handled.
    const std::string project = Field(dialog, IDC_RUN_PROJECT_NAME);
    if (project.empty()) {
        return HeaderButton::Done;
    }
    char name[31] = "", code[31] = "";
    LONG id = 0;
    if (PickModel(dialog, project.c_str(), f.type.c_str(), name, code, &id)) {
        f.model = {name, code, id};
        ShowChosen(dialog, IDC_RUN_MODEL_NAME, IDC_RUN_MODEL_CODE, f.model);
    }
    return HeaderButton::PickerShown;
}

}  // namespace

void ShowRunHeader(HWND dialog, RunHeaderFields& f) {
    for (int id : {IDC_RUN_PROJECT_NAME, IDC_RUN_PROJECT_CODE, IDC_RUN_MODEL_NAME, IDC_RUN_MODEL_CODE}) {
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, kNameChars, 0);
    }
    SetDefaultNameRules();
    SetDefaultCodeRules();
    SetDlgItemText(dialog, IDC_RUN_TYPE, f.type.c_str());
    if (!f.type.empty()) {
        SetBitmapButtonImage(GetDlgItem(dialog, IDC_RUN_BITMAP), ("BMP_A" + f.type).c_str());
    }
    SetDlgItemText(dialog, IDC_RUN_FILE, f.filePath.c_str());
    // These records are what TakeRunHeaderFields compares against, so fields left untouched keep
    // the file's ids.
    f.project = FileProject(f.header);
    f.model = FileModel(f.header);
    ShowChosen(dialog, IDC_RUN_PROJECT_NAME, IDC_RUN_PROJECT_CODE, f.project);
    ShowChosen(dialog, IDC_RUN_MODEL_NAME, IDC_RUN_MODEL_CODE, f.model);
    SetDlgItemText(dialog, IDC_RUN_AUTHOR, f.header.author);
    SetDlgItemText(dialog, IDC_RUN_VERSION, f.header.version);
    ShowDate(dialog, IDC_RUN_CREATION, f.header.creationDate);
    ShowDate(dialog, IDC_RUN_MODIFICATION, f.header.modificationDate);
}

HeaderButton HandleRunHeaderButton(HWND dialog, int id, RunHeaderFields& f) {
    switch (id) {
        case IDC_RUN_PROJECT_NAME_FROM_CODE:
            DeriveNameFieldFromCode(dialog, IDC_RUN_PROJECT_NAME, IDC_RUN_PROJECT_CODE);
            return HeaderButton::Done;
        case IDC_RUN_PROJECT_CODE_FROM_NAME:
            DeriveCodeFieldFromName(dialog, IDC_RUN_PROJECT_CODE, IDC_RUN_PROJECT_NAME);
            return HeaderButton::Done;
        case IDC_RUN_MODEL_NAME_FROM_CODE:
            DeriveNameFieldFromCode(dialog, IDC_RUN_MODEL_NAME, IDC_RUN_MODEL_CODE);
            return HeaderButton::Done;
        case IDC_RUN_MODEL_CODE_FROM_NAME:
            DeriveCodeFieldFromName(dialog, IDC_RUN_MODEL_CODE, IDC_RUN_MODEL_NAME);
            return HeaderButton::Done;
        case IDC_RUN_PICK_PROJECT:
            return PickProjectInto(dialog, f);
        case IDC_RUN_PICK_MODEL:
            return PickModelInto(dialog, f);
        case IDC_RUN_RESTORE_PROJECT:
            // Brings back the id along with the name and code; putting the texts back alone would
            // leave the record at the picked project and lose the id on OK.
            f.project = FileProject(f.header);
            ShowChosen(dialog, IDC_RUN_PROJECT_NAME, IDC_RUN_PROJECT_CODE, f.project);
            return HeaderButton::Done;
        case IDC_RUN_RESTORE_MODEL:
            f.model = FileModel(f.header);
            ShowChosen(dialog, IDC_RUN_MODEL_NAME, IDC_RUN_MODEL_CODE, f.model);
            return HeaderButton::Done;
        default:
            return HeaderButton::NotMine;
    }
}

bool CheckRunHeaderFields(HWND dialog) {
    // Filling comes before checking, so a field left empty beside a filled partner is judged by
    // its derived text. The checks stop at the first that fails.
    FillEmptyNameOrCodeField(dialog, IDC_RUN_PROJECT_NAME, IDC_RUN_PROJECT_CODE);
    FillEmptyNameOrCodeField(dialog, IDC_RUN_MODEL_NAME, IDC_RUN_MODEL_CODE);
    return CheckNameField(dialog, IDC_RUN_PROJECT_NAME, nullptr) &&
           CheckCodeField(dialog, IDC_RUN_PROJECT_CODE, nullptr) &&
           CheckNameField(dialog, IDC_RUN_MODEL_NAME, nullptr) &&
           CheckCodeField(dialog, IDC_RUN_MODEL_CODE, nullptr);
}

void TakeRunHeaderFields(HWND dialog, RunHeaderFields& f) {
    ModelFileHeader& h = f.header;
    // All four fields are read before the header changes. Afterwards the header holds the dialog's
    // values, no longer the file's.
    const std::string projectName = Field(dialog, IDC_RUN_PROJECT_NAME);
    const std::string projectCode = Field(dialog, IDC_RUN_PROJECT_CODE);
    const std::string modelName = Field(dialog, IDC_RUN_MODEL_NAME);
    const std::string modelCode = Field(dialog, IDC_RUN_MODEL_CODE);
    CopyStringN(h.projectName, projectName.c_str(), kNameChars);
    CopyStringN(h.projectCode, projectCode.c_str(), kNameChars);
    CopyStringN(h.name, modelName.c_str(), kNameChars);
    CopyStringN(h.code, modelCode.c_str(), kNameChars);
    // Name and code must both match. With "Sales" / "SAL" and id 7 last chosen, changing the code
    // to "SAL2" gives project id 0, and then model id 0 even when the model's fields are
    // untouched.
    const bool sameProject = projectName == f.project.name && projectCode == f.project.code;
    h.projectId = sameProject ? f.project.id : 0;
    const bool sameModel = modelName == f.model.name && modelCode == f.model.code;
    // A model id belongs to its project: with another project it would name a foreign model.
    h.id = sameModel && h.projectId != 0 ? f.model.id : 0;
}

}  // namespace tq
