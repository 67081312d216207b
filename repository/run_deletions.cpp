/*
 * Collects the deletions that must wait until a run has applied its file, carries them out at the
 * end, and then takes the deleted ids out of stored object lists. A RunDeletionsScope must be
 * alive throughout: the defer functions fill the shared state, FinishRunDeletions works it off,
 * and DropDeletedObjectsFromLists reads the set of deleted ids that NoteRunObjectDeletion filled.
 * The end of the outermost scope discards all of it.
 */
#include "repository/run_deletions.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "foundation/build_switches.h"
#include "foundation/memory_block.h"
#include "foundation/messages/messages_window.h"
#include "platform/kernel/memory.h"
#include "repository/class_registry.h"
#include "repository/db_statement.h"
#include "repository/object_designation.h"
#include "repository/run_context.h"
#include "repository/run_object_rows.h"
#include "repository/selection_set.h"
#include "repository/stored_texts.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

// A deleted object whose dependants wait: what lists them.
struct Root {
    UINT selectSql;
    LONG objectId;
    DeleteObjectCallback remove;
};

// A row to remove at the end unless it is gone or claimed by then. `context` is kept as a bare
// pointer, so what it points to must live until FinishRunDeletions has run.
struct RowRemoval {
    LONG modelId;
    std::int32_t classId;
    LONG objectId;
    LONG fileNumber;
    DeferredRowRemoval remove;
    const void* context;
};

// `finishing` is set while the queues are worked off. `roots` and `rows` are emptied then, but
// `pending` and `deleted` stay until the outermost scope ends.
struct DeletionsState {
    int scopes = 0;
    bool finishing = false;
    std::vector<Root> roots;
    std::unordered_set<std::int32_t> pending;
    std::vector<RowRemoval> rows;
    std::unordered_set<std::int32_t> deleted;
    // The end took an object that rows read before it may name by its id (one the run kept or
    // skipped): the lists the run wrote may name it too.
    bool tookNamedObject = false;
};

DeletionsState& State() {
    static DeletionsState state;
    return state;
}

// The lines of a list, as numbers; a line that is none stays as it is.
std::vector<std::string_view> ListLines(std::string_view text) {
    // CR LF, a lone CR and a lone LF each end one line, and empty lines between are kept:
    // "12\r\n\r\n7" gives "12", "" and "7". The views point into the caller's text, which must
    // stay valid while they are used.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
        if (!text.empty() && text.front() == '\r') {
            text.remove_prefix(1);
        }
        if (!text.empty() && text.front() == '\n') {
            text.remove_prefix(1);
        }
    }
    return lines;
}

bool ParseId(std::string_view line, std::int32_t* id) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    // The number has to fill the whole trimmed line: " 42 " gives 42, but "42a" fails because
    // parsing stops before the end, and a value too large for 32 bits fails with an error. *id
    // counts only when the result is true.
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), *id);
    return !line.empty() && error == std::errc{} && end == line.data() + line.size();
}

// The model's rows of a class that hold a list: their key and the list's text id.
bool ReadListRows(HWND hwnd, UINT sql, LONG modelId,
                  std::vector<std::pair<std::int32_t, std::int32_t>>* rows) {
    Statement list(hwnd, sql);
    std::int32_t model = modelId, key = 0, text = 0;
    if (!(list && BindParamLong(list.get(), 1, &model) && ExecuteCursor(hwnd, list.get()) &&
          BindColumnLong(list.get(), 1, &key) && BindColumnLong(list.get(), 2, &text))) {
        return false;
    }
    while (FetchCursor(hwnd, list.get())) {
        rows->emplace_back(key, text);
        // The bound variable is cleared so that a fetch that leaves it untouched does not repeat
        // the previous row's text id.
        text = 0;
    }
    // The loop ends on a failed fetch as well as after the last row; the status tells the two
    // apart.
    return GetLastDbStatus() == 1;
}

// One row's list without the objects the run deleted: 1 (also when it names none), 0 on an
// error. The objects dropped go to *dropped.
int DropFromList(HWND hwnd, const StoredObjectList& l, LONG modelId, std::int32_t key, std::int32_t textId,
                 std::vector<std::int32_t>* dropped) {
    HGLOBAL text = ReadRunText(hwnd, modelId, textId);
    if (text == nullptr) {
        return 1;  // no text to read: nothing it could name
    }
    std::string kept;
    bool changed = false;
    {
        const auto* bytes = static_cast<const char*>(GlobalLock(text));
        for (std::string_view line : ListLines(bytes != nullptr ? bytes : "")) {
            std::int32_t id = 0;
            if (ParseId(line, &id) && WasObjectDeletedByRun(id)) {
                dropped->push_back(id);
                changed = true;
                continue;
            }
            // The break goes only between kept lines, so dropping the first or last leaves no
            // blank line: "5\n6\n7" without 6 becomes "5\r\n7".
            kept += (kept.empty() ? "" : "\r\n") + std::string(line);
        }
        GlobalUnlock(text);
    }
    FreeGlobalHandle(text);
    if (!changed) {
        return 1;
    }
    std::int32_t newId = 0;
    // When no line is left, a null text is stored instead of an empty one.
    HGLOBAL newText = kept.empty() ? nullptr : CopyTextToGlobalHandle(kept.c_str());
    const int stored = StoreModelText(hwnd, modelId, newText, &newId);
    if (newText != nullptr) {
        FreeGlobalHandle(newText);
    }
    Statement update(hwnd, l.updateSql);
    std::int32_t row = key;
    if (!(stored && update && BindParamLong(update.get(), 1, &newId) &&
          BindParamLong(update.get(), 2, &row) && ExecuteCursor(hwnd, update.get()))) {
        return 0;
    }
    // The old text goes last, once the row names the new one. If storing or updating fails, the
    // row still names a text that exists.
    DeleteBlob(hwnd, textId);
    return 1;
}

}  // namespace

RunDeletionsScope::RunDeletionsScope() {
    ++State().scopes;
}

RunDeletionsScope::~RunDeletionsScope() {
    // Inner scopes only count down. The outermost one drops whatever is still queued without
    // deleting it, so FinishRunDeletions has to be called before.
    if (--State().scopes == 0) {
        State() = DeletionsState{};
    }
}

bool DeferDependants(UINT selectSql, LONG objectId, DeleteObjectCallback remove,
                     std::span<const std::int32_t> ids) {
    DeletionsState& state = State();
    // False means nothing was queued and the dependants are left to the caller. That is also the
    // answer during the finish, so deletions made there do not add to the queue being worked off.
    if (state.scopes == 0 || state.finishing) {
        return false;
    }
    state.roots.push_back({selectSql, objectId, remove});
    state.pending.insert(ids.begin(), ids.end());
    return true;
}

bool IsRunDependantPending(LONG objectId) {
    const auto& pending = State().pending;
    return !pending.empty() && pending.count(objectId) != 0;
}

void DeferRowDeletion(LONG modelId, std::int32_t classId, LONG objectId, LONG fileNumber,
                      DeferredRowRemoval remove, const void* context) {
    if (State().scopes > 0 && objectId != 0) {
        State().rows.push_back({modelId, classId, objectId, fileNumber, remove, context});
    }
}

int FinishRunDeletions(HWND hwnd) {
    DeletionsState& state = State();
    if (state.scopes == 0) {
        return 1;
    }
    // Set before the loops because the callbacks may delete objects with dependants of their own,
    // which must no longer be deferred.
    state.finishing = true;
    int ok = 1;
    // In the order of their deletions, each deleted object's dependants as they stand now: a
    // row the file moved to another object no longer names it.
    for (std::size_t i = 0; ok && i < state.roots.size(); ++i) {
        const Root root = state.roots[i];
        ok = DeleteDictionaryObjectsBySelect(hwnd, root.selectSql, root.objectId, root.remove);
    }
    for (std::size_t i = 0; ok && i < state.rows.size(); ++i) {
        // Copied, and the loop goes by index, because DeferRowDeletion still accepts rows during
        // the finish: a callback that adds one may move the vector's storage, which would leave a
        // reference or iterator dangling.
        const RowRemoval r = state.rows[i];
        char name[31], code[31];
        // Rows come after the roots, so an object that went as a dependant is skipped here. So is
        // one the run has claimed since the row was queued, and one whose stamp can no longer be
        // read.
        if (WasObjectDeletedByRun(r.objectId) ||
            IsDictionaryObjectClaimed(r.objectId, r.classId, r.fileNumber) ||
            !ReadObjectStamp(hwnd, r.modelId, r.classId, r.objectId, name, code, nullptr, nullptr)) {
            continue;
        }
        ok = DeleteObject(hwnd, r.objectId) && r.remove(hwnd, r.context, r.objectId);
    }
    // The queues are emptied after a failure too, so a second call does not retry what was left.
    state.roots.clear();
    state.rows.clear();
    state.finishing = false;
    return ok;
}

void NoteRunObjectDeletion(LONG objectId) {
    DeletionsState& state = State();
    if (state.scopes == 0) {
        return;
    }
    state.deleted.insert(objectId);
    // Once set, the flag stays. An object without an entry in the id map, or whose entry is marked
    // deleted, does not set it.
    if (state.finishing && !state.tookNamedObject) {
        const IdMapEntry* entry = FindIdMappingByDictId(objectId, 0);
        state.tookNamedObject =
            entry != nullptr && entry->status != static_cast<std::int32_t>(OBJECT_STATUS_DELETED);
    }
}

bool WasObjectDeletedByRun(LONG objectId) {
    const auto& deleted = State().deleted;
    return !deleted.empty() && deleted.count(objectId) != 0;
}

bool DidRunDeleteObjects() {
    return !State().deleted.empty();
}

void TellDeletionBeyondChoiceOnce(HWND hwnd, const IdMapEntry& deleted) {
    // Named as its deletion was, with its parents as the run holds them.
    LONG ids[3] = {};
    const std::int32_t fileParents[3] = {deleted.extra1, deleted.extra2, deleted.extra3};
    for (int i = 0; i < 3; ++i) {
        const IdMapEntry* parent = FindIdMappingByFileNumber(fileParents[i], 0);
        // A parent the run does not hold counts as 0, and the parent count is worked out from
        // these ids.
        ids[i] = parent != nullptr ? static_cast<LONG>(parent->dictId) : 0;
    }
    const auto classId = static_cast<std::uint32_t>(deleted.classId);
    const ParentIds on{ids[0], ids[1], ids[2], GetClassParentCount(classId, ids[0], ids[1], ids[2])};
    char designation[kDesignationChars];
    // The note comes first in the condition, so it is made even when the designation cannot be
    // formatted and no line appears.
    if (NoteDeletionBeyondChoice(deleted.fileNumber, deleted.classId) &&
        FormatObjectDesignation(classId, deleted.name, deleted.code, 0, designation, sizeof designation, &on,
                                IsEnglishEdition() ? "%@THE%" : "%@OFTHE%", 0)) {
        AppendToMessagesWindow(hwnd, ExpandObjectLine(IDS_DELETION_BEYOND_CHOICE, designation).c_str());
    }
}

int DropDeletedObjectsFromLists(HWND hwnd, const RunContext* run, LONG modelId,
                                std::span<const StoredObjectList> lists) {
    // The set of deleted ids goes with the outermost scope, so this has to run while that scope
    // lives, and after FinishRunDeletions if its deletions are to count.
    if (!DidRunDeleteObjects()) {
        return 1;
    }
    const bool restricted = IsRunRestricted(run);
    for (const StoredObjectList& l : lists) {
        std::vector<std::pair<std::int32_t, std::int32_t>> rows;
        // All rows are collected before the first is changed, so no cursor is reading the rows
        // while DropFromList updates them.
        if (!ReadListRows(hwnd, l.listSql, modelId, &rows)) {
            return 0;
        }
        // Rows the run wrote are normally passed over, but not once the finish took an object the
        // run had kept: if a written list names 12 and 12 then went as a dependant, that list must
        // be read again.
        for (const auto& [key, textId] : rows) {
            // A row the run wrote holds its file's list, which drops the objects it deleted.
            if (textId == 0 || WasObjectDeletedByRun(key) ||
                (WasRunObjectTouched(key) && !State().tookNamedObject)) {
                continue;
            }
            std::vector<std::int32_t> dropped;
            if (!DropFromList(hwnd, l, modelId, key, textId, &dropped)) {
                return 0;
            }
            for (const std::int32_t id : dropped) {
                const IdMapEntry* entry = FindIdMappingByDictId(id, 0);
                // Only a restricted run reports these, and only for objects whose own entry is
                // marked deleted; the ids are dropped from the list either way.
                if (restricted && entry != nullptr &&
                    entry->status == static_cast<std::int32_t>(OBJECT_STATUS_DELETED)) {
                    TellDeletionBeyondChoiceOnce(hwnd, *entry);
                }
            }
        }
    }
    return 1;
}

}  // namespace tq
