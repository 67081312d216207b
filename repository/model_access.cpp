/*
 * Finds the dictionary model that a run works on and decides whether the acting user may write to
 * it. For a replacement, CheckModelAccess looks the model up, checks level and ownership, holds
 * the model and only then runs the callback. For a consolidation, ConsolidateModelFileHeader
 * matches the project, then the model, then checks the sub-model rights, and writes the model row
 * last. The matching helpers pass their result up as a Decision, while the run's sub-mode and the
 * header's id, author and status carry it to the later steps, so the order of the calls matters.
 */
#include "repository/model_access.h"

#include <cstring>

#include "dictionary_db/users_login.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/windows.h"
#include "repository/change_report.h"
#include "repository/class_registry.h"
#include "repository/creation_locks.h"
#include "repository/dictionary_write_lock.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "repository/stored_texts.h"
#include "repository/submodels.h"
#include "resources/repository_ids.h"

namespace {

constexpr std::int16_t kUpdateLevel = 1;
constexpr std::int16_t kAdministratorLevel = 3;

void SetText(const char* variable, const char* value) {
    SetVariable(variable, VAR_TEXT, value);
}

// These two modes ask and report but write no model row: they never create a model, take no hold
// on one, and leave ConsolidateModelFileHeader before its insert or update.
bool IsDryRun(const RunContext* run) {
    return run->mode == kRunModeSimulate || run->mode == kRunModeCompare;
}

// Looks a model up by its code, then by its name; 1 with *id 0 when neither matches.
int FindModel(HWND hwnd, LONG projectId, LONG modelClass, const char* code, const char* name, LONG* id,
              char* foundName, char* foundCode, LONG* ownerId) {
    // A return of 0 is a failed query, while a query that worked without a match leaves *id at 0.
    // The two must stay apart, because the caller treats the first as an error and the second as
    // nothing to replace.
    if (!FindModelByCode(hwnd, projectId, modelClass, code, id, foundName, ownerId)) {
        return 0;
    }
    if (*id != 0) {
        // The look-up gives back only the other key, so the one searched by is copied in to leave
        // both name and code filled.
        CopyStringN(foundCode, code, 30);
        return 1;
    }
    if (!FindModelByName(hwnd, projectId, modelClass, name, id, foundCode, ownerId)) {
        return 0;
    }
    if (*id != 0) {
        CopyStringN(foundName, name, 30);
    }
    return 1;
}

// What a match decides: stop, or go on with the outcome.
struct Decision {
    // The outcome has a meaning only when goOn is true; kStop carries 0, which is also the value
    // of kModelUnchanged.
    bool goOn;
    DWORD outcome;
};
constexpr Decision kStop{false, 0};

bool LockModelKeys(HWND hwnd, const ModelFileHeader* header) {
    return tq::LockNewObjectKeys(hwnd, tq::NewObjectKind::Model, header->projectId, header->name,
                                 header->code) != 0;
}

// A mode 4 run creates its model: a model of the same name or code refuses it.
Decision MatchForCreation(HWND hwnd, const ModelFileHeader* header) {
    // The keys are locked before the look-ups. Taken afterwards, two runs could both find the name
    // free and both go on to create the model.
    if (!LockModelKeys(hwnd, header)) {
        return kStop;
    }
    LONG found = 0;
    char other[31] = {};
    if (!FindModelByName(hwnd, header->projectId, header->classId, header->name, &found, other, nullptr)) {
        return kStop;
    }
    if (found != 0) {
        ShowErrorBox(hwnd, IDS_MODEL_SAME_NAME);
        return kStop;
    }
    if (!FindModelByCode(hwnd, header->projectId, header->classId, header->code, &found, other, nullptr)) {
        return kStop;
    }
    if (found != 0) {
        ShowErrorBox(hwnd, IDS_MODEL_SAME_CODE);
        return kStop;
    }
    return {true, kModelCreated};
}

// The file's model differs from the dictionary's in name and code: the user decides.
// On No, the file takes the dictionary's names, except for a model found by key (fromKey).
Decision AskAboutOtherNames(HWND hwnd, const RunContext* run, ModelFileHeader* header, LONG found,
                            const char* name, const char* code, bool fromKey) {
    SetText("@BASENAME", name);
    SetText("@BASECODE", code);
    // A run that writes nothing has no names to choose between, so it only asks whether to go on
    // with the model found.
    if (IsDryRun(run)) {
        if (ShowConfirmBox(hwnd, IDS_ASK_COMPARE_OTHER_MODEL, MB_OKCANCEL) != IDOK) {
            return kStop;
        }
        header->id = found;
        return {true, kModelUpdated};
    }
    switch (ShowConfirmBox(hwnd, IDS_ASK_USE_AS_REFERENCE, MB_YESNOCANCEL)) {
        // Yes keeps the file's names and marks the model updated, so the update later writes them
        // over the dictionary's.
        case IDYES:
            header->id = found;
            return {true, kModelUpdated};
        case IDNO:
            header->id = found;
            if (!fromKey) {
                CopyStringN(header->code, code, 30);
                CopyStringN(header->name, name, 30);
            }
            // Unchanged leaves the dictionary's model row as it is; only the id is needed, for the
            // rest of the run to work on that model.
            return {true, kModelUnchanged};
        default:
            return kStop;
    }
}

// The model is matched by name or code within the project.
Decision MatchByKey(HWND hwnd, RunContext* run, ModelFileHeader* header, LONG* ownerId, LONG actingId,
                    bool locked = false) {
    // Set before the outcome is known. If the match ends in a creation, MatchModelForConsolidation
    // replaces it with the new-model sub-mode.
    run->subMode = kRunSubModeMatchedByKey;
    LONG found = 0, owner = 0;
    char name[31] = {}, code[31] = {};
    // The name is tried first here and the code only when no model has that name, the reverse of
    // FindModel. If one model has the file's name and another its code, the one with the name is
    // taken.
    if (!FindModelByName(hwnd, header->projectId, header->classId, header->name, &found, code, &owner)) {
        return kStop;
    }
    if (found != 0) {
        CopyStringN(name, header->name, 30);
    } else if (!FindModelByCode(hwnd, header->projectId, header->classId, header->code, &found, name,
                                &owner)) {
        return kStop;
    } else if (found != 0) {
        CopyStringN(code, header->code, 30);
    }
    if (found != 0) {
        *ownerId = owner;
        // Only a run that writes nothing skips the question when both names agree. A run that
        // writes asks even then, since the file did not identify this model by its id.
        if (IsDryRun(run) && std::strcmp(name, header->name) == 0 && std::strcmp(code, header->code) == 0) {
            header->id = found;
            return {true, kModelUpdated};
        }
        return AskAboutOtherNames(hwnd, run, header, found, name, code, true);
    }
    if (IsDryRun(run)) {
        ShowInfoBox(hwnd, IDS_MODEL_MISSING);
        return kStop;
    }
    // The second pass runs with locked set, so the recursion goes one level deep at most. It
    // repeats both look-ups under the lock, and a model created in the meantime is then matched
    // instead of being created twice.
    if (!locked) {
        // Another user's run may be creating the same model: look again once it has ended.
        return LockModelKeys(hwnd, header) ? MatchByKey(hwnd, run, header, ownerId, actingId, true) : kStop;
    }
    if (ShowConfirmBox(hwnd, IDS_ASK_CREATE_MODEL, MB_YESNO) != IDYES) {
        return kStop;
    }
    *ownerId = actingId;
    return {true, kModelCreated};
}

// The model the file names by its id, or by name or code when that is not in the project.
Decision MatchExisting(HWND hwnd, RunContext* run, ModelFileHeader* header, LONG* ownerId, LONG actingId) {
    LONG project = 0, cls = 0, owner = 0;
    char name[31] = {}, code[31] = {};
    if (header->id != 0) {
        if (!ReadModelSummary(hwnd, header->id, &project, &cls, name, code, &owner)) {
            return kStop;
        }
        *ownerId = owner;
    }
    // The id alone is not enough: a file from elsewhere may carry a number that belongs to another
    // model here. Project and class must agree as well, and a summary with both name and code
    // empty counts as no model.
    const bool sameModel = header->id != 0 && project == header->projectId && cls == header->classId &&
                           (name[0] != '\0' || code[0] != '\0');
    if (!sameModel) {
        return MatchByKey(hwnd, run, header, ownerId, actingId);
    }
    // One equal key is enough to accept the model: with the same code and a new name, no question
    // is asked. The file's modified flag then decides whether the row is to be updated.
    if (std::strcmp(name, header->name) == 0 || std::strcmp(code, header->code) == 0) {
        return {true, (header->status & OBJECT_STATUS_MODIFIED) ? kModelUpdated : kModelUnchanged};
    }
    return AskAboutOtherNames(hwnd, run, header, header->id, name, code, false);
}

}  // namespace

int CheckModelAccess(HWND hwnd, RunContext* run, LONG modelClass, ModelAccessCallback callback) {
    if (run == nullptr || callback == nullptr) {
        return 0;
    }
    LONG projectId = 0, projectOwner = 0;
    char other[31] = {};
    if (!FindProjectByCode(hwnd, run->projectCode, &projectId, other, &projectOwner)) {
        return 0;
    }
    // The name is tried only when the code matched no project. If neither matches, there is
    // nothing to replace, and the result is 1 without the callback being run.
    if (projectId == 0 && !FindProjectByName(hwnd, run->projectName, &projectId, other, &projectOwner)) {
        return 0;
    }
    if (projectId == 0) {
        return 1;
    }
    LONG modelId = 0, modelOwner = 0;
    char name[31] = {}, code[31] = {};
    if (!FindModel(hwnd, projectId, modelClass, run->modelCode, run->modelName, &modelId, name, code,
                   &modelOwner)) {
        return 0;
    }
    if (modelId == 0) {
        return 1;
    }
    const UserRecord* user = GetActingDictionaryUser();
    if (user == nullptr) {
        return 0;
    }
    // Only update users and administrators write; every other level reads only.
    if (user->LEVL != kUpdateLevel && user->LEVL != kAdministratorLevel) {
        ShowErrorBox(hwnd, IDS_NOT_ALLOWED);
        return 0;
    }
    // Administrators pass whoever the owner is. An update user must own the model or its project.
    if (user->LEVL < kAdministratorLevel && user->id != modelOwner && user->id != projectOwner) {
        SetText("@MODLNAME", run->modelName);
        ShowErrorBox(hwnd, IDS_NOT_MODEL_OWNER);
        return 0;
    }
    // The model goes only once no other user's run writes to it.
    SetText("@MODLCODE", run->modelCode);
    SetText("@PROJNAME", run->projectName);
    SetText("@PROJCODE", run->projectCode);
    if (!tq::HoldModelForRun(hwnd, modelId, run->modelName)) {
        return 0;
    }
    // Reached only with the model held. Any answer other than 0 from the callback becomes 1.
    return callback(hwnd, modelId) != 0 ? 1 : 0;
}

int MatchModelForConsolidation(HWND hwnd, RunContext* run, ModelFileHeader* header, LONG) {
    const UserRecord* user = GetActingDictionaryUser();
    if (run == nullptr || header == nullptr || user == nullptr) {
        return 0;
    }
    // The acting user is the owner unless MatchExisting finds a model that belongs to someone
    // else, so a created model gets the acting user as author.
    LONG ownerId = user->id;
    SetText("@MODLNAME", header->name);
    SetText("@MODLCODE", header->code);
    SetText("@PROJNAME", header->projectName);
    SetText("@PROJCODE", header->projectCode);
    Decision decision;
    if (run->mode == kRunModeCreate) {
        decision = MatchForCreation(hwnd, header);
    } else if (run->mode == kRunModeReplace || run->subMode == kRunSubModeNewModel) {
        decision = {true, kModelCreated};
    } else {
        decision = MatchExisting(hwnd, run, header, &ownerId, user->id);
    }
    if (!decision.goOn) {
        return 0;
    }
    // Recorded in the run as well as in the header, because CheckSubModelRights lets a new model
    // through on this sub-mode.
    if (decision.outcome == kModelCreated) {
        run->subMode = kRunSubModeNewModel;
    }
    // The report needs the id the matching has just settled, so it cannot come earlier. Classes
    // that do not describe their columns get none.
    if (run->mode == kRunModeCompare && header->id != 0) {
        const ClassRecord* cls = FindClassRecord(static_cast<std::uint32_t>(header->classId));
        if (cls != nullptr && cls->describeColumns != nullptr) {
            const ComparisonContext context{header->id, header, header->id, ParentIds{}};
            WriteChangeReport(hwnd, &context);
        }
    }
    if (ownerId == user->id) {
        CopyStringN(header->author, user->NAME, 30);
    } else if (!tq::ReadUserName(hwnd, ownerId, header->author)) {
        MessageBox(hwnd, "Internal Error (user)", "Model consolidation", MB_OK);
        return 0;
    }
    // Until here the status holds the file's object flags, which MatchExisting reads; from here it
    // holds the outcome. Matching the same header a second time would take the outcome for flags.
    header->status = decision.outcome;
    return 1;
}

int CheckSubModelRights(HWND hwnd, RunContext* run, ModelFileHeader* model, const char* projectOwner) {
    const UserRecord* user = GetActingDictionaryUser();
    if (run == nullptr || model == nullptr || user == nullptr) {
        return 0;
    }
    if (user->LEVL == kAdministratorLevel || run->mode != kRunModeConsolidate ||
        run->subMode == kRunSubModeNewModel) {
        return 1;
    }
    // Ownership is compared by name, and the author is the one MatchModelForConsolidation put in
    // the header, so that call has to come first.
    if ((projectOwner != nullptr && std::strcmp(projectOwner, user->NAME) == 0) ||
        std::strcmp(model->author, user->NAME) == 0) {
        return 1;
    }
    PointerList* list = run->submodels;
    // A user who owns neither may bring in chosen sub-models only. Without a list, or with the
    // main model among the selected, the run would touch the model itself and is refused.
    if (list == nullptr || GetArrayCount(list) == 0 || IsSubmodelSelected(hwnd, run, kMainModelNumber)) {
        SetText("@MODLNAME", model->name);
        ShowErrorBox(hwnd, IDS_NOT_MODEL_OWNER);
        return 0;
    }
    int deselected = 0;
    for (LONG i = 0; i < GetArrayCount(list); ++i) {
        auto* entry = static_cast<SubmodelRecord*>(GetPointerAt(list, i));
        if (entry == nullptr || entry->fileNumber == kMainModelNumber ||
            !(entry->status & kSubmodelSelected)) {
            continue;
        }
        char name[31] = {};
        LONG priv = 0, owner = 0;
        // Public sub-models and the user's own stay selected; only a private one of another user
        // goes on to be deselected.
        if (!ReadSubmodelById(hwnd, model->id, entry->id, name, nullptr, &priv, &owner) || priv == 0 ||
            owner == user->id) {
            continue;
        }
        // An owner that cannot be read is still another user: the sub-model stays theirs.
        char ownerName[31] = {};
        if (!tq::ReadUserName(hwnd, owner, ownerName)) {
            char* someone = LoadStringCopy(IDS_SOMEONE);
            CopyStringN(ownerName, someone ? someone : "Mr. SoAndSo", 30);
            if (someone != nullptr) {
                FreeBlock(someone);
            }
        }
        // The variables are set before the line is loaded, since loading expands them into the
        // text.
        SetText("@USERNAME", ownerName);
        SetText("@MODLNAME", model->name);
        SetText("@SUBMNAME", entry->name);
        char* line = LoadExpandedString(IDS_PRIVATE_SUBMODEL);
        if (line != nullptr) {
            AppendToMessagesWindow(hwnd, line);
            FreeBlock(line);
        }
        // This changes the run's own list at once, before the user is asked; on Cancel the run
        // stops, and with OK it goes on without these sub-models.
        SetSubmodelSelected(hwnd, entry, 0);
        ++deselected;
    }
    if (deselected == 0) {
        return 1;
    }
    return ShowConfirmBox(hwnd, IDS_ASK_CONTINUE_WITHOUT_SUBMODELS, MB_OKCANCEL) == IDOK ? 1 : 0;
}

namespace tq {

namespace {

void FreeProjectTexts(ProjectRecord* project) {
    for (HGLOBAL* text : {&project->description, &project->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

}  // namespace

int ConsolidateModelFileHeader(HWND hwnd, RunContext* run, ModelFileHeader* model,
                               BOOL (*insertModel)(HWND hwnd, ObjectHeader* model),
                               BOOL (*updateModel)(HWND hwnd, ObjectHeader* model)) {
    if (run == nullptr || model == nullptr) {
        return 0;
    }
    ProjectRecord project{};
    CopyStringN(project.name, run->projectName, 30);
    CopyStringN(project.code, run->projectCode, 30);
    project.id = run->projectId;
    // The matching may leave text handles in the record, so they are freed on both paths.
    if (!MatchProjectForConsolidation(hwnd, run, &project)) {
        FreeProjectTexts(&project);
        return 0;
    }
    CopyStringN(run->projectName, project.name, 30);
    CopyStringN(run->projectCode, project.code, 30);
    CopyStringN(model->projectName, project.name, 30);
    CopyStringN(model->projectCode, project.code, 30);
    run->projectId = project.id;
    model->projectId = project.id;
    char owner[31];
    CopyStringN(owner, project.owner, 30);
    FreeProjectTexts(&project);

    CopyStringN(model->name, run->modelName, 30);
    CopyStringN(model->code, run->modelCode, 30);
    model->id = run->modelId;
    // The file number keeps the id the run came with, while the matching may change the header's
    // id. If the run brings 12 and the dictionary model is 40, the header ends with file number 12
    // and id 40.
    model->fileNumber = run->modelId;
    if (!MatchModelForConsolidation(hwnd, run, model, 0)) {
        return 0;
    }
    run->modelId = model->id;
    // A model that is merely unchanged is held too, since its objects may still be written. A
    // created one is skipped here.
    if (!IsDryRun(run) && model->status != kModelCreated &&
        !tq::HoldModelForRun(hwnd, model->id, model->name)) {
        return 0;
    }
    if (!CheckSubModelRights(hwnd, run, model, owner)) {
        return 0;
    }
    if (run->mode == kRunModeSimulate || run->mode == kRunModeCompare) {
        return 1;
    }
    switch (model->status) {
        case kModelCreated: {
            // The id is read from the header after the insert, so that the run follows an id the
            // insert has put there.
            const int done = insertModel(hwnd, model);
            run->modelId = model->id;
            return done;
        }
        case kModelUpdated:
            // A run restricted to sub-models changes those alone: the model's own row, its
            // names and label, belongs to the main model, which was not chosen.
            if (!IsSubmodelSelected(hwnd, run, kMainModelNumber)) {
                model->status = kModelUnchanged;
                return 1;
            }
            return updateModel(hwnd, model);
        default:
            return 1;
    }
}

}  // namespace tq
