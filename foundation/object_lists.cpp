/*
 * Walks, sorts and copies lists of model objects, and turns them into lines of object numbers and
 * back. The walks share one filter, which leaves out objects marked deleted unless the
 * include-deleted switch is on; that switch is global and affects each list walked. Position is
 * kept in the list itself, so two walks over the same list at once disturb each other, and copying
 * or writing a list restarts its cursor. The lists hold pointers to records, and nothing here
 * copies or frees the records.
 */
#include "foundation/object_lists.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/hash_table.h"
#include "foundation/string_utils.h"
#include "foundation/text_scanner.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"

namespace {

// Used on the one UI thread only; tests start over with tq::ResetObjectListState().
struct ObjectListState {
    int includeDeleted = 0;  // set by a consolidation run for its whole duration
};

ObjectListState& State() {
    static ObjectListState state;
    return state;
}

bool IsLive(const ObjectHeader* object) {
    // Only the deleted bit counts: a status of 0x6, modified and deleted, is left out while the
    // switch is off.
    return State().includeDeleted || !(object->status & OBJECT_STATUS_DELETED);
}

// The step moves the list's cursor, so the next call goes on after the object returned here. The
// class comes as a pointer so that null can mean any class while 0 remains a value to look for.
// Entries must begin with an ObjectHeader.
template <class Step>
ObjectHeader* Walk(PointerList* list, Step step, const LONG* classId) {
    if (!list)
        return nullptr;
    while (auto* object = static_cast<ObjectHeader*>(step(list))) {
        if (IsLive(object) && (!classId || object->classId == *classId))
            return object;
    }
    return nullptr;
}

}  // namespace

// The former setting is not returned; a caller that wants to restore it must read it first.
void SetIncludeDeletedObjects(int flag) {
    State().includeDeleted = flag ? 1 : 0;
}

int GetIncludeDeletedObjects() {
    return State().includeDeleted;
}

ObjectHeader* NextLiveObject(PointerList* list) {
    return Walk(list, NextPointer, nullptr);
}

ObjectHeader* NextLiveObjectOfClass(PointerList* list, LONG classId) {
    return Walk(list, NextPointer, &classId);
}

ObjectHeader* PrevLiveObject(PointerList* list) {
    return Walk(list, PrevPointer, nullptr);
}

ObjectHeader* PrevLiveObjectOfClass(PointerList* list, LONG classId) {
    return Walk(list, PrevPointer, &classId);
}

// The index counts deleted objects too, whatever the switch says, and the list's cursor is moved
// to that place.
ObjectHeader* GetNthObject(PointerList* list, LONG index) {
    if (!list || !SetArrayCursor(list, index) || index < 0)
        return nullptr;
    return static_cast<ObjectHeader*>(GetCurrentPointer(list));
}

int AppendObjectPointer(PointerList* list, void* object) {
    return list && object ? AppendPointer(list, object) : 0;
}

int InsertObjectPointer(PointerList* list, LONG index, void* object) {
    return list && object ? InsertPointer(list, index, object) : 0;
}

// Sorts deleted objects along with the others. The list is written only after the sort, so a null
// entry gives 0 and leaves the order as it was.
int SortObjectsByNameOrCode(PointerList* list, int byName) {
    if (!list)
        return 0;
    const LONG n = GetArrayCount(list);
    // The folded keys are made once; the passes compare and swap them with their objects.
    std::vector<std::pair<std::string, void*>> items;
    items.reserve(static_cast<std::size_t>(n));
    for (LONG i = 0; i < n; ++i) {
        auto* object = static_cast<ObjectHeader*>(GetPointerAt(list, i));
        if (!object)
            return 0;
        const char* text = byName ? object->name : object->code;
        char key[sizeof(object->name)];
        // The length is bounded, so a field that fills all 31 characters without a terminator is
        // not read past its end.
        std::size_t length = strnlen(text, sizeof(key) - 1);
        std::memcpy(key, text, length);
        key[length] = '\0';
        UpperCaseFolded(key);
        items.emplace_back(key, object);
    }
    // The gap is halved down to 1: ten objects are sorted with gaps of 5, 2 and 1. Objects with
    // equal keys may change places, because the wider passes move them past each other.
    for (LONG gap = n / 2; gap > 0; gap /= 2) {
        for (LONG i = gap; i < n; ++i) {
            for (LONG j = i - gap; j >= 0; j -= gap) {
                auto& a = items[static_cast<std::size_t>(j)];
                auto& b = items[static_cast<std::size_t>(j + gap)];
                if (lstrcmp(a.first.c_str(), b.first.c_str()) <= 0)
                    break;
                std::swap(a, b);
            }
        }
    }
    for (LONG i = 0; i < n; ++i)
        SetPointerAt(list, i, items[static_cast<std::size_t>(i)].second);
    return 1;
}

// An empty list gives an empty copy; null means no list or a failed allocation.
PointerList* CopyLiveObjectList(PointerList* list) {
    if (!list)
        return nullptr;
    PointerList* copy = CreatePointerList(list->capacity, list->growthStep);
    if (!copy)
        return nullptr;
    RewindArray(list);
    while (ObjectHeader* object = NextLiveObject(list)) {
        if (!AppendPointer(copy, object)) {
            DestroyArray(copy);
            // The walk was broken off midway, so the cursor has to be rewound here.
            RewindArray(list);
            return nullptr;
        }
    }
    return copy;
}

// Objects numbered 12 and 40 give 12, CR LF, 40, with no line end after the last. With the switch
// on, deleted objects are written too, though ObjectListFromIdText will not bring them back.
HGLOBAL ObjectIdsToText(PointerList* list) {
    if (!list)
        return nullptr;
    std::string text;
    RewindArray(list);
    while (ObjectHeader* object = NextLiveObject(list)) {
        if (!text.empty())
            text += "\r\n";
        text += std::to_string(object->fileNumber);
    }
    return text.empty() ? nullptr : CopyTextToGlobalHandle(text.c_str());
}

PointerList* ObjectListFromIdText(HGLOBAL handle) {
    if (!handle)
        return nullptr;
    const auto* locked = static_cast<const char*>(GlobalLock(handle));
    if (!locked)
        return nullptr;
    // The copy is bounded by the size of the block, in case the text has no terminator, and lets
    // the handle be unlocked before scanning. The handle is not freed here.
    std::string text(locked, strnlen(locked, GlobalSize(handle)));
    GlobalUnlock(handle);

    PointerList* result = nullptr;
    // The scanner has one shared position; saving it lets this run inside another scan. Every way
    // out of the loop must reach the matching pop, and the text must live until then.
    PushTextScanPointer();
    SetTextScanPointer(text.c_str());
    int length = 0;
    while (const char* line = ScanNextLine(&length)) {
        if (length <= 0)
            continue;
        // The scanned line is given by its length, while strtol needs a terminated string.
        std::string number(line, static_cast<std::size_t>(length));
        auto* object = static_cast<ObjectHeader*>(
            GetLoadIdObject1(static_cast<LONG>(std::strtol(number.c_str(), nullptr, 10))));
        // Deleted objects never come back from an id list, whatever the switch says.
        if (!object || (object->status & OBJECT_STATUS_DELETED))
            continue;
        // The list is created at the first object found, so a text with no usable number gives
        // null and not an empty list.
        if (!result && !(result = CreatePointerList(4, 4)))
            break;
        AppendPointer(result, object);
    }
    PopTextScanPointer();
    return result;
}

namespace tq {

void ResetObjectListState() {
    State() = {};
}

}  // namespace tq
