/*
 * Adapts an untyped array to elements that are pointers. Writers pass the address of a pointer so
 * that its bits become the element, and readers turn the element address they get back into a
 * pointer through Load. Searching compares pointer values, and seeking, removing and moving start
 * from that search, so they act on the first match. The objects pointed to are neither read nor
 * freed here.
 */
#include "foundation/pointer_list.h"

#include <cstring>

namespace {

// Elements are read and written by copy: storage carries no alignment promise to callers.
void* Load(const void* element) {
    // A null element address gives a null pointer, so a caller cannot tell a missing element from
    // a stored null by the result alone.
    void* p = nullptr;
    if (element)
        std::memcpy(&p, element, sizeof p);
    return p;
}

}  // namespace

PointerList* CreatePointerList(LONG initialCapacity, int growthStep) {
    return CreateArray(sizeof(void*), initialCapacity, growthStep);
}

int InitPointerList(PointerList* list, LONG initialCapacity, int growthStep) {
    return InitArray(list, sizeof(void*), initialCapacity, growthStep);
}

int AppendPointer(PointerList* list, void* pointer) {
    return AppendArrayElement(list, &pointer);
}

int InsertPointer(PointerList* list, LONG index, void* pointer) {
    return InsertArrayElement(list, index, &pointer);
}

void* NextPointer(PointerList* list) {
    return Load(NextArrayElement(list));
}
void* PrevPointer(PointerList* list) {
    return Load(PrevArrayElement(list));
}
void* GetPointerAt(const PointerList* list, LONG index) {
    return Load(GetArrayElement(list, index));
}
void* GetCurrentPointer(const PointerList* list) {
    return Load(GetCurrentArrayElement(list));
}

// A null pointer is refused with 0 and the slot keeps its value, whereas appending and inserting
// hand a null on to the array.
int SetPointerAt(PointerList* list, LONG index, void* pointer) {
    return pointer ? SetArrayElement(list, index, &pointer) : 0;
}

LONG IndexOfPointer(const PointerList* list, const void* pointer) {
    if (!list || !list->storage)
        return -1;
    for (LONG i = 0; i < list->count; ++i)
        if (Load(list->storage + static_cast<SIZE_T>(i) * sizeof(void*)) == pointer)
            return i;
    return -1;
}

int SeekPointerInList(PointerList* list, const void* pointer) {
    const LONG index = IndexOfPointer(list, pointer);
    if (index < 0)
        return -1;
    list->cursor = index;
    return 1;
}

int RemovePointer(PointerList* list, const void* pointer) {
    const LONG index = IndexOfPointer(list, pointer);
    return index < 0 ? 0 : RemoveArrayElement(list, index);
}

int SwapPointers(PointerList* list, LONG i, LONG j) {
    void* a = GetPointerAt(list, i);
    void* b = GetPointerAt(list, j);
    if (!list || i < 0 || j < 0 || i >= list->count || j >= list->count)
        return 0;
    // Both values were copied out beforehand, so the first write cannot lose the one that the
    // second needs.
    SetArrayElement(list, i, &b);
    SetArrayElement(list, j, &a);
    return 1;
}

int MovePointer(PointerList* list, const void* pointer, LONG newIndex) {
    if (!list || newIndex < 0 || newIndex >= list->count)
        return 0;
    const LONG oldIndex = IndexOfPointer(list, pointer);
    if (oldIndex < 0)
        return 0;
    if (oldIndex == newIndex)
        return 1;
    BYTE* base = list->storage;
    constexpr SIZE_T w = sizeof(void*);
    // The elements between the two places slide by one to close the old gap, then the pointer
    // fills the new one. Moving B from 1 to 3 in A B C D slides C and D down and gives A C D B.
    if (newIndex > oldIndex) {
        std::memmove(base + oldIndex * w, base + (oldIndex + 1) * w, (newIndex - oldIndex) * w);
    } else {
        std::memmove(base + (newIndex + 1) * w, base + newIndex * w, (oldIndex - newIndex) * w);
    }
    std::memcpy(base + newIndex * w, &pointer, w);
    return 1;
}
