#include "repository/consolidate_object.h"

#include <cstring>
#include <string>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/users_login.h"
#include "foundation/build_switches.h"
#include "foundation/date_time.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/kernel/resources.h"
#include "repository/change_report.h"
#include "repository/class_registry.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "repository/model_lookups.h"
#include "repository/row_keys.h"
#include "repository/run_keys.h"
#include "repository/run_object_rows.h"
#include "repository/run_progress.h"
#include "repository/selection_set.h"
#include "resources/repository_ids.h"

namespace {

constexpr int kAnswerYes = IDYES;
constexpr int kAnswerNo = IDNO;
constexpr int kAnswerCancel = IDCANCEL;
constexpr DWORD kFileMarks = OBJECT_STATUS_CREATED | OBJECT_STATUS_MODIFIED | OBJECT_STATUS_DELETED;

struct ConsolidateObjectState {
    UpdateDisplayProc display = nullptr;
    tq::ClassRowCheck classRow{nullptr, nullptr};
    bool skippedParents = false;
};
ConsolidateObjectState g_consolidate;

bool IsMarkedDeleted(const ObjectHeader* object) {
    return (object->status & OBJECT_STATUS_DELETED) != 0;
}

bool MatchesByName(const ObjectHeader* object) {
    const ClassRecord* record = FindClassRecordOfObject(object);
    return record == nullptr || record->matchByName != 0;
}

bool IsProvisional(LONG id) {
    return id >= kFirstProvisionalId;
}

std::string Designation(const ObjectHeader* object, const ParentIds* parents, const char* article) {
    char text[kDesignationChars];
    if (!DescribeObject(object, text, sizeof text, parents, article)) {
        return {};
    }
    return text;
}

std::string LoadText(UINT id) {
    char text[256];
    return LoadString(nullptr, id, text, sizeof text) > 0 ? text : "";
}

}  // namespace

int StopForMissingCode(HWND window, const ObjectHeader* object, const ParentIds* parents) {
    std::string designation = Designation(object, parents, "%@CTHE%");
    if (designation.empty()) {
        designation = object->name;
    }
    AppendToMessagesWindow(window,
                           tq::ExpandObjectLine(IDS_OBJECT_WITHOUT_CODE, designation.c_str()).c_str());
    return 0;
}

SHORT AskReplaceFoundObject(HWND window, RunContext* run, const ObjectHeader* object, const char* foundName,
                            const char* foundCode) {
    SetVariable("@OLDONAME", VAR_TEXT, foundName);
    SetVariable("@OLDOCODE", VAR_TEXT, foundCode);
    SetVariable("@OBJTNAME", VAR_TEXT, object->name);
    SetVariable("@OBJTCODE", VAR_TEXT, object->code);
    switch (AskConfirmWithAll(window, run, IDS_ASK_REPLACE_OBJECT)) {
        case kAnswerCancel:
            return kMatchStop;
        case kAnswerNo:
            return kMatchLink;
        default:
            return kMatchUpdate;
    }
}

namespace {

// Whether the object is looked up by its name: its class matches by name and it has one. A
// name another row of the section has is no key (row_keys.h): *taken then says so.
bool NameIsKey(const ObjectHeader* object, bool* taken) {
    const tq::SectionRowKeys* keys = tq::CurrentSectionRowKeys();
    const bool named = MatchesByName(object) && object->name[0] != '\0';
    *taken = named && keys != nullptr && keys->nameTaken != 0;
    return named && !*taken;
}

// The dictionary object of the model with the object's code, else (for a class that
// matches by name) with its name. 1 with *found = 0 when there is none; 0 on an error.
// The other key of the row found goes to foundName or foundCode. A name another row of the
// section has is no key (row_keys.h): *nameTaken then says the object was not looked for by it.
int FindByKey(HWND window, LONG modelId, const ObjectHeader* object, LONG* found, char* foundName,
              char* foundCode, bool* nameTaken) {
    *found = 0;
    *nameTaken = false;
    foundName[0] = foundCode[0] = '\0';
    bool taken = false;
    const bool byName = NameIsKey(object, &taken);
    if (!FindObjectByCode(window, modelId, object->classId, object->code, found, foundName)) {
        return 0;
    }
    if (*found != 0) {
        CopyStringN(foundCode, object->code, 30);
        return 1;
    }
    if (!byName) {
        *nameTaken = taken;
        return 1;
    }
    if (!FindObjectByName(window, modelId, object->classId, object->name, found, foundCode)) {
        return 0;
    }
    if (*found != 0) {
        CopyStringN(foundName, object->name, 30);
    }
    return 1;
}

// The object that holds a new row's key once the file is applied whole (run_keys.h): FindByKey
// as the dictionary answers, where the file leaves the object found that key, else the object a
// row of the file gives it to (*ofAnotherRow). 1, 0 on an error.
int FindHolder(HWND window, LONG modelId, const ObjectHeader* object, LONG* found, char* foundName,
               char* foundCode, bool* nameTaken, bool* ofAnotherRow) {
    *ofAnotherRow = false;
    if (!FindByKey(window, modelId, object, found, foundName, foundCode, nameTaken)) {
        return 0;
    }
    if (!tq::InRunKeysScope()) {
        return 1;
    }
    const bool byCode = *found != 0 && std::strncmp(foundCode, object->code, 30) == 0;
    if (const LONG holder =
            tq::KeyHolderOnceApplied(object, byCode ? *found : 0, object->code, false, ofAnotherRow);
        holder != 0) {
        *found = holder;
        CopyStringN(foundCode, object->code, 30);
        return 1;
    }
    bool taken = false;
    LONG byName = byCode ? 0 : *found;
    *found = 0;
    if (!NameIsKey(object, &taken)) {
        return 1;
    }
    if (byCode && !FindObjectByName(window, modelId, object->classId, object->name, &byName, foundCode)) {
        return 0;
    }
    *found = tq::KeyHolderOnceApplied(object, byName, object->name, true, ofAnotherRow);
    CopyStringN(foundName, object->name, 30);
    return 1;
}

// Whether the dictionary object `found` is already what the object would write: its OBJT row
// (name, code, number, texts) and its class row. An object the run wrote already is not
// taken from what the run read before.
bool IsStoredAsIs(HWND window, LONG modelId, const ObjectHeader* object, LONG found) {
    const tq::ClassRowCheck check = g_consolidate.classRow;
    tq::RunObjectRow row;
    if (check.holds == nullptr || tq::WasRunObjectTouched(found) ||
        tq::FindRunObjectRow(window, modelId, object->classId, found, &row) != tq::RunRowAnswer::Found) {
        return false;
    }
    const auto same = [](const char* a, const char* b) { return std::strncmp(a, b, 30) == 0; };
    return same(row.name, object->name) && same(row.code, object->code) && row.numr == object->numr &&
           tq::StoredTextHolds(window, modelId, row.description, object->description) &&
           tq::StoredTextHolds(window, modelId, row.annotation, object->annotation) &&
           check.holds(check.context, window, modelId, object, found);
}

int Insert(HWND window, LONG modelId, ObjectHeader* object) {
    object->status = OBJECT_STATUS_CREATED;
    return InsertObject(window, modelId, object);
}

// 1, 0 on an error, or kObjectRowGone when someone deleted the object since the run found it:
// the caller then takes the object as the run would have after them.
int UpdateAs(HWND window, LONG modelId, ObjectHeader* object, LONG id) {
    object->id = id;
    object->status = OBJECT_STATUS_MODIFIED;
    return tq::UpdateObjectIfPresent(window, modelId, object);
}

// A skipped object names no dictionary object: the id the file gave it may name another
// one (a run by key, an object created in the file) or none (a deleted one), and the
// object lists and references that name it must not store it.
int Skip(ObjectHeader* object) {
    object->status = OBJECT_STATUS_SKIPPED;
    object->id = 0;
    return 1;
}

// A dictionary object another row of the run stands for is not this row's: written over, or
// linked to, it would lose what the other row gave it, or stand for two objects of the file.
bool StandsForAnotherRow(const ObjectHeader* object, LONG id) {
    return IsDictionaryObjectClaimed(id, object->classId, object->fileNumber);
}

// Such a row is left aside, with its line, and nothing of it is written.
int LeaveAsideForAnotherRow(HWND window, ObjectHeader* object, const ParentIds* parents) {
    std::string designation = Designation(object, parents, "%@THE%");
    if (designation.empty()) {
        designation = object->code[0] != '\0' ? object->code : object->name;
    }
    AppendToMessagesWindow(window,
                           tq::ExpandObjectLine(IDS_OBJECT_OF_ANOTHER_ROW, designation.c_str()).c_str());
    return Skip(object);
}

// A row the run would match by a name another row of its section has: its reader leaves it
// aside, with its line, and nothing of it is written.
int LeaveAsideForTakenName(ObjectHeader* object) {
    tq::CurrentSectionRowKeys()->verdict = tq::RowKeyVerdict::NameTaken;
    return Skip(object);
}

// The counterpart the class's own matching finds without asking the user; the object keeps
// the keys the file gave it.
int MatchWithoutAsking(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                       LONG* found, const ParentIds* parents) {
    char code[31], name[31];
    CopyStringN(code, object->code, 30);
    CopyStringN(name, object->name, 30);
    return match(window, run, modelId, object, 0, found, code, name, parents);
}

// The dictionary object the class's own matching finds for the object without asking the user:
// its id, 0 for none, -1 when the run must stop.
LONG FoundWithoutAsking(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                        const ParentIds* parents) {
    LONG found = 0;
    switch (MatchWithoutAsking(window, run, modelId, object, match, &found, parents)) {
        case kMatchUpdate:
        case kMatchLink:
            return found;
        case kMatchCreate:
        case kMatchSkip:
            return 0;
        default:
            return -1;
    }
}

// A new object matched by the class's own callback, which may ask the user.
int MatchNewObject(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                   const ParentIds* parents) {
    char code[31], name[31];
    CopyStringN(code, object->code, 30);
    CopyStringN(name, object->name, 30);
    LONG found = 0;
    const SHORT outcome = match(window, run, modelId, object, 1, &found, code, name, parents);
    if ((outcome == kMatchUpdate || outcome == kMatchLink) && StandsForAnotherRow(object, found)) {
        return LeaveAsideForAnotherRow(window, object, parents);
    }
    switch (outcome) {
        case kMatchUpdate: {
            const int updated = UpdateAs(window, modelId, object, found);
            return updated == tq::kObjectRowGone
                       ? MatchNewObject(window, run, modelId, object, match, parents)
                       : updated;
        }
        case kMatchLink:
            CopyStringN(object->name, name, 30);
            CopyStringN(object->code, code, 30);
            object->id = found;
            object->status = 0;
            return 1;
        case kMatchCreate:
            return Insert(window, modelId, object);
        case kMatchSkip:
            return Skip(object);
        default:
            return 0;
    }
}

// A new object without matching of its own: looked for by code, then by name, and the
// user asked whether the one found is to be replaced.
int ConsolidateNewObject(HWND window, RunContext* run, LONG modelId, ObjectHeader* object,
                         MatchCallback match, const ParentIds* parents) {
    if (match != nullptr) {
        return MatchNewObject(window, run, modelId, object, match, parents);
    }
    if (object->code[0] == '\0') {
        return StopForMissingCode(window, object, parents);
    }
    LONG found = 0;
    char foundName[31], foundCode[31];
    bool nameTaken = false;
    bool ofAnotherRow = false;
    if (!FindHolder(window, modelId, object, &found, foundName, foundCode, &nameTaken, &ofAnotherRow)) {
        return 0;
    }
    if (nameTaken) {
        return LeaveAsideForTakenName(object);
    }
    if (found == 0) {
        return Insert(window, modelId, object);
    }
    if (ofAnotherRow || StandsForAnotherRow(object, found)) {
        return LeaveAsideForAnotherRow(window, object, parents);
    }
    switch (AskReplaceFoundObject(window, run, object, foundName, foundCode)) {
        case kMatchStop:
            return 0;
        case kMatchLink:
            // The dictionary object stays as it is and the file object takes its keys.
            CopyStringN(object->name, foundName, 30);
            CopyStringN(object->code, foundCode, 30);
            object->id = found;
            object->status = 0;
            return 1;
        default: {
            const int updated = UpdateAs(window, modelId, object, found);
            return updated == tq::kObjectRowGone
                       ? ConsolidateNewObject(window, run, modelId, object, match, parents)
                       : updated;
        }
    }
}

std::string UserName(HWND window, LONG userId) {
    UserRecord user{};
    if (ReadDictionaryUserById(window, userId, &user)) {
        return user.NAME;
    }
    std::string someone = LoadText(IDS_SOMEONE);
    return someone.empty() ? "Mr. SoAndSo" : someone;
}

// The object was changed in the dictionary after the file was extracted: the user decides
// which version wins. kAnswerYes to update, kAnswerNo to keep the dictionary's, kAnswerCancel
// to stop the run.
int AskAboutConflict(HWND window, RunContext* run, LONG modelId, ObjectHeader* object,
                     const ParentIds* parents, TimeValue modified, LONG modifiedBy) {
    const std::string designation = Designation(object, parents, nullptr);
    if (designation.empty()) {
        return kAnswerYes;
    }
    char when[kDateTimeTextSize] = {};
    FormatDateTimeText(when, modified, DATETIME_DATE | DATETIME_HHMM);
    SetVariable("@OBJTNAME", VAR_TEXT, designation.c_str());
    SetVariable("@USERNAME", VAR_TEXT, UserName(window, modifiedBy).c_str());
    SetVariable("@MODFDATE", VAR_TEXT, when);
    ComparisonContext context{modelId, object, object->id, *parents};
    const int answer =
        AskUpdateWithAll(window, run, IDS_ASK_UPDATE_MODIFIED_OBJECT, g_consolidate.display, &context);
    return answer == kAnswerYes || answer == kAnswerNo ? answer : kAnswerCancel;
}

// An object the file knew from the dictionary, which the dictionary no longer holds.
int AskRecreate(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                const ParentIds* parents) {
    std::string designation = Designation(object, parents, "%@CTHE%");
    SetVariable("@OBJECT", VAR_TEXT, designation.empty() ? object->code : designation.c_str());
    switch (AskConfirmWithAll(window, run, IDS_ASK_RECREATE_OBJECT)) {
        case kAnswerNo:
            return Skip(object);
        case kAnswerCancel:
            return 0;
        default:
            return ConsolidateNewObject(window, run, modelId, object, match, parents);
    }
}

// An object outside the chosen sub-models is skipped, and what hangs on it goes with it, but
// the lists that name it must still name its dictionary object, if there is one; nothing is
// written. In a run by key the file's ids mean nothing there: the object is looked up as the
// run's matching finds objects. In a run by id the file's id is the dictionary's, unless the
// file created the object or the dictionary no longer has it.
int SkipOutsideChoice(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                      const ParentIds* parents) {
    if (run->subMode != kRunSubModeMatchedByKey) {
        char name[31], code[31];
        TimeValue modified = 0;
        LONG modifiedBy = 0;
        const LONG id = (object->status & OBJECT_STATUS_CREATED) == 0 &&
                                ReadObjectStamp(window, modelId, object->classId, object->id, name, code,
                                                &modified, &modifiedBy) != 0
                            ? object->id
                            : 0;
        Skip(object);
        object->id = id;
        return 1;
    }
    LONG found = 0;
    if (match != nullptr) {
        found = FoundWithoutAsking(window, run, modelId, object, match, parents);
        if (found < 0) {
            return 0;
        }
    } else if (object->code[0] != '\0') {
        // A name another row has names no object of this one's.
        char foundName[31], foundCode[31];
        bool nameTaken = false;
        if (!FindByKey(window, modelId, object, &found, foundName, foundCode, &nameTaken)) {
            return 0;
        }
    }
    Skip(object);
    object->id = found;
    return 1;
}

// Whether the object may take the code the file gives it, where its row stored another: not
// where another object holds it once the file is applied (run_keys.h). The holder now is found
// as the run's matching finds objects by key. 1 it may, 0 it may not (the verdict told), -1 on
// an error.
int MayTakeCode(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                const ParentIds* parents, const char* storedCode) {
    tq::SectionRowKeys* keys = tq::CurrentSectionRowKeys();
    if (keys == nullptr || object->code[0] == '\0' || std::strncmp(storedCode, object->code, 30) == 0) {
        return 1;
    }
    LONG holder = 0;
    char holderName[31];
    if (match != nullptr) {
        holder = FoundWithoutAsking(window, run, modelId, object, match, parents);
    } else if (!FindObjectByCode(window, modelId, object->classId, object->code, &holder, holderName)) {
        holder = -1;
    }
    if (holder < 0) {
        return -1;
    }
    if (tq::DecideCodeChange(object, holder) == tq::CodeVerdict::Free) {
        return 1;
    }
    keys->verdict = tq::RowKeyVerdict::CodeHeld;
    return 0;
}

// An object the file marks modified, over the dictionary row the run read with its stamp:
// updated, unless it was changed after the file's extraction and the user keeps it, or it would
// take a code another object holds. The row was read before the run came to the object, so the
// update reads it again: when someone changed it since, the decision is taken anew on what it
// holds now; when someone deleted it, it is an object the dictionary no longer holds.
int UpdateModified(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                   const ParentIds* parents, TimeValue modified, LONG modifiedBy, const char* storedCode) {
    const DWORD marks = object->status;
    for (;;) {
        const int take = MayTakeCode(window, run, modelId, object, match, parents, storedCode);
        if (take < 0) {
            return 0;
        }
        // Left aside without a question: nothing of it would be written.
        if (take == 0) {
            return Skip(object);
        }
        if (modified > run->referenceDate) {
            switch (AskAboutConflict(window, run, modelId, object, parents, modified, modifiedBy)) {
                case kAnswerYes:
                    break;
                case kAnswerNo:
                    object->status = 0;
                    return 1;
                default:
                    object->status = OBJECT_STATUS_SKIPPED;
                    return 0;
            }
        }
        object->status = OBJECT_STATUS_MODIFIED;
        switch (tq::UpdateObjectIfStamped(window, modelId, object, &modified, &modifiedBy)) {
            case tq::kObjectRowChanged:
                continue;
            case tq::kObjectRowGone:
                object->status = marks;
                return AskRecreate(window, run, modelId, object, match, parents);
            case 1:
                return 1;
            default:
                return 0;
        }
    }
}

// The normal consolidation, by the marks the file left on the object.
int ConsolidateByStatus(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                        const ParentIds* parents) {
    const DWORD marks = object->status;
    if ((marks & OBJECT_STATUS_DELETED) != 0 && (marks & OBJECT_STATUS_CREATED) != 0) {
        return Skip(object);
    }
    if ((marks & OBJECT_STATUS_CREATED) != 0) {
        return ConsolidateNewObject(window, run, modelId, object, match, parents);
    }
    if (StandsForAnotherRow(object, object->id)) {
        return LeaveAsideForAnotherRow(window, object, parents);
    }
    char name[31], code[31];
    TimeValue modified = 0;
    LONG modifiedBy = 0;
    // An error reading the row is taken as its absence (the error has been shown): the
    // user is asked rather than the run stopped.
    const bool found = ReadObjectStamp(window, modelId, object->classId, object->id, name, code, &modified,
                                       &modifiedBy) != 0;
    if ((marks & OBJECT_STATUS_DELETED) != 0) {
        if (!found) {
            return Skip(object);
        }
        object->status = OBJECT_STATUS_DELETED;
        const int deleted = tq::DeleteObjectIfPresent(window, object->id);
        return deleted == tq::kObjectRowGone ? Skip(object) : deleted;
    }
    if (!found) {
        return AskRecreate(window, run, modelId, object, match, parents);
    }
    if (marks == 0) {
        return 1;
    }
    return UpdateModified(window, run, modelId, object, match, parents, modified, modifiedBy, code);
}

}  // namespace

namespace {

int DecideObject(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                 LONG p1, LONG p2, LONG p3) {
    PumpRunMessages();
    if (IsOperationCancelled()) {
        return 0;
    }
    const ParentIds parents{p1, p2, p3,
                            GetClassParentCount(static_cast<std::uint32_t>(object->classId), p1, p2, p3)};
    // Outside the user's choice in every sub-mode: the object and what hangs on it stay as
    // the dictionary has them.
    if (!IsObjectSelected(window, run, object) || g_consolidate.skippedParents) {
        return SkipOutsideChoice(window, run, modelId, object, match, &parents);
    }
    object->status &= kFileMarks;
    if (run->mode == kRunModeCompare) {
        return CompareObject(window, run, modelId, object, match, &parents);
    }
    if (run->subMode == kRunSubModeNewModel) {
        return IsMarkedDeleted(object) ? Skip(object) : Insert(window, modelId, object);
    }
    if (run->subMode == kRunSubModeMatchedByKey) {
        return ConsolidateObjectByKey(window, run, modelId, object, match, &parents);
    }
    return ConsolidateByStatus(window, run, modelId, object, match, &parents);
}

}  // namespace

int ConsolidateObject(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                      LONG p1, LONG p2, LONG p3) {
    if (run == nullptr || object == nullptr || modelId == 0) {
        return 0;
    }
    const int result = DecideObject(window, run, modelId, object, match, p1, p2, p3);
    // What the row stands for in the dictionary is no other row's from now on.
    if (result != 0 && run->mode != kRunModeCompare) {
        ClaimDictionaryObject(object->id, object->classId, object->fileNumber);
        tq::NoteRowOutcome(object);
    }
    return result;
}

namespace {

// What a run by key's look-up found besides kMatchUpdate (found, or none), kMatchSkip and
// kMatchStop: the object's name is no key, another row of the section having it.
constexpr SHORT kMatchNameTaken = 5;

// The dictionary object a run by key takes the object for (*found, 0 for none): the class's
// matching finds it, else its code or its name.
SHORT FindCounterpart(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                      LONG* found, const ParentIds* parents) {
    *found = 0;
    if (match != nullptr) {
        switch (MatchWithoutAsking(window, run, modelId, object, match, found, parents)) {
            case kMatchUpdate:
            case kMatchLink:
            case kMatchCreate:
                return kMatchUpdate;
            case kMatchSkip:
                return kMatchSkip;
            default:
                return kMatchStop;
        }
    }
    if (object->code[0] == '\0') {
        StopForMissingCode(window, object, parents);
        return kMatchStop;
    }
    char foundName[31], foundCode[31];
    bool nameTaken = false;
    if (!FindByKey(window, modelId, object, found, foundName, foundCode, &nameTaken)) {
        return kMatchStop;
    }
    return nameTaken ? kMatchNameTaken : kMatchUpdate;
}

}  // namespace

int ConsolidateObjectByKey(HWND window, RunContext* run, LONG modelId, ObjectHeader* object,
                           MatchCallback match, const ParentIds* parents) {
    if (run == nullptr || object == nullptr || parents == nullptr) {
        return 0;
    }
    if (IsMarkedDeleted(object) && (object->status & OBJECT_STATUS_CREATED) != 0) {
        return Skip(object);
    }
    LONG found = 0;
    const SHORT lookedUp = FindCounterpart(window, run, modelId, object, match, &found, parents);
    if (lookedUp == kMatchSkip) {
        return Skip(object);
    }
    if (lookedUp == kMatchNameTaken) {
        return LeaveAsideForTakenName(object);
    }
    if (lookedUp != kMatchUpdate) {
        return 0;
    }
    if (found == 0) {
        return IsMarkedDeleted(object) ? Skip(object) : Insert(window, modelId, object);
    }
    if (StandsForAnotherRow(object, found)) {
        return LeaveAsideForAnotherRow(window, object, parents);
    }
    if (!IsMarkedDeleted(object)) {
        if (IsStoredAsIs(window, modelId, object, found)) {
            object->id = found;
            object->status = 0;
            return 1;
        }
        const DWORD marks = object->status;
        const int updated = UpdateAs(window, modelId, object, found);
        if (updated != tq::kObjectRowGone) {
            return updated;
        }
        object->status = marks;
        return ConsolidateObjectByKey(window, run, modelId, object, match, parents);
    }
    object->id = found;
    object->status = OBJECT_STATUS_DELETED;
    return DeleteObject(window, found);
}

namespace {

// A file object that the run's matching did not find may be one whose class row was taken
// from the dictionary while its OBJT row stayed: no new object, but one the dictionary holds
// only in part. The comparison's look-ups read the model's OBJT rows once, the first time.
bool LacksClassRow(HWND window, LONG modelId, ObjectHeader* object, const ParentIds* parents) {
    const auto* rows =
        tq::FindModelRows(window, IDS_SQL_OBJT_LIST_MODEL, {modelId}, "ko", {{object->fileNumber}});
    if (rows == nullptr || rows->empty() || rows->front().other != object->classId) {
        return false;
    }
    // Found under another parent, it has its row: the matching's answer stands.
    const ComparisonContext context{modelId, object, object->fileNumber, *parents};
    return tq::ComparisonRows(window, context).DictionaryRowMissing();
}

}  // namespace

int CompareObject(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                  const ParentIds* parents) {
    if (run == nullptr || object == nullptr || parents == nullptr) {
        return 0;
    }
    const bool markedNew = (object->status & OBJECT_STATUS_CREATED) != 0;
    if (IsMarkedDeleted(object)) {
        object->status = OBJECT_STATUS_DELETED;
        return 1;
    }
    LONG found = 0;
    SHORT outcome;
    if (match != nullptr) {
        // A child of an object that is new in the file is new as well.
        const bool newParent = (parents->count >= 1 && IsProvisional(parents->p1)) ||
                               (parents->count >= 2 && IsProvisional(parents->p2)) ||
                               (parents->count >= 3 && IsProvisional(parents->p3));
        if (newParent) {
            outcome = kMatchCreate;
        } else {
            char code[31], name[31];
            CopyStringN(code, object->code, 30);
            CopyStringN(name, object->name, 30);
            outcome = match(window, run, modelId, object, 0, &found, code, name, parents);
        }
    } else {
        if (object->code[0] == '\0') {
            return StopForMissingCode(window, object, parents);
        }
        char foundName[31], foundCode[31];
        bool nameTaken = false;
        if (!FindByKey(window, modelId, object, &found, foundName, foundCode, &nameTaken)) {
            return 0;
        }
        if (nameTaken) {
            return LeaveAsideForTakenName(object);
        }
        outcome = found != 0 ? kMatchUpdate : kMatchCreate;
    }
    switch (outcome) {
        case kMatchUpdate:
        case kMatchLink:
            object->id = found;
            object->status = 0;
            ReportObjectChanges(window, run, object, parents);
            return 1;
        case kMatchCreate:
            if (!markedNew && LacksClassRow(window, modelId, object, parents)) {
                ReportMissingClassRow(window, object, parents);
            } else {
                ReportNewObject(window, run, object, parents);
            }
            object->status = OBJECT_STATUS_CREATED;
            object->id = tq::NextProvisionalId();
            return 1;
        case kMatchSkip:
            object->status = OBJECT_STATUS_SKIPPED;
            object->id = tq::NextProvisionalId();
            return 1;
        case kMatchStop:
            object->status = OBJECT_STATUS_SKIPPED;
            return 0;
        default:
            // A comparison writes nothing: an outcome the matching does not define leaves the
            // object as it came and the comparison goes on.
            return 1;
    }
}

int ReportNewObject(HWND window, const RunContext* run, const ObjectHeader* object,
                    const ParentIds* parents) {
    if (run == nullptr || object == nullptr || parents == nullptr) {
        return 0;
    }
    const std::string designation = Designation(object, parents, IsEnglishEdition() ? "%@THE%" : "%@OFTHE%");
    if (designation.empty()) {
        return 0;
    }
    AppendToMessagesWindow(window,
                           tq::ExpandObjectLine(IDS_LOG_CREATING_OBJECT, designation.c_str()).c_str());
    return 1;
}

void ReportMissingClassRow(HWND window, const ObjectHeader* object, const ParentIds* parents) {
    const std::string designation = Designation(object, parents, "%@THE%");
    if (designation.empty()) {
        return;
    }
    AppendToMessagesWindow(window, tq::ExpandObjectLine(IDS_CHANGES_ON_OBJECT, designation.c_str()).c_str());
    AppendMessageIdToMessagesWindow(window, IDS_CHANGE_NO_CLASS_ROW);
}

void ReportObjectChanges(HWND window, const RunContext* run, ObjectHeader* object, const ParentIds* parents) {
    if (run == nullptr || object == nullptr || parents == nullptr) {
        return;
    }
    const ComparisonContext context{run->modelId, object, object->id, *parents};
    WriteChangeReport(window, &context);
}

namespace tq {

ClassRowCheckScope::ClassRowCheckScope(ClassRowCheck check) : previous_(g_consolidate.classRow) {
    g_consolidate.classRow = check;
}

ClassRowCheckScope::~ClassRowCheckScope() {
    g_consolidate.classRow = previous_;
}

SkippedParentsScope::SkippedParentsScope() : previous_(g_consolidate.skippedParents) {
    g_consolidate.skippedParents = true;
}

SkippedParentsScope::~SkippedParentsScope() {
    g_consolidate.skippedParents = previous_;
}

bool InSkippedParentsScope() {
    return g_consolidate.skippedParents;
}

bool MayAskAbout(const ObjectHeader* object, LONG foundId, int ask) {
    return ask != 0 && object != nullptr && !StandsForAnotherRow(object, foundId);
}

UpdateDisplayProc SetObjectDisplayHandler(UpdateDisplayProc handler) {
    UpdateDisplayProc previous = g_consolidate.display;
    g_consolidate.display = handler;
    return previous;
}

UpdateDisplayProc GetObjectDisplayHandler() {
    return g_consolidate.display;
}

void ResetConsolidateObjectState() {
    g_consolidate = ConsolidateObjectState{};
}

}  // namespace tq
