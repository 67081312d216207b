// One space for every handle the platform hands out: windows, menus, GDI objects, device
// contexts, files, heaps, memory blocks, modules, resources. A handle is a slot index, a generation
// and a kind packed into one pointer-sized value, never a raw pointer, so
//  - a handle of one kind given to a function of another is refused before any lookup,
//  - a handle whose object is gone is refused for ever: a slot is retired, not reused,
//    once its generations run out,
//  - finding an object is an index into a vector: O(1), which drawing calls rely on.
// Every value is at least 2^21, so none is 0, INVALID_HANDLE_VALUE, a small integer
// standing in for a handle (control ids, colour indexes passed as brushes, resource
// ordinals) or HWND_BROADCAST.
//
// The kinds of the window manager keep their values below 2^31, as Windows' own do, so
// that a window handle survives a trip through a 32-bit field (the DDE "-w" argument)
// and sign extension. The other kinds start at 2^32, so that one cut to 32 bits is
// refused instead of being taken for another handle.
//
// The space lives in one translation unit: libraries loaded at run time that use the
// program's platform layer share it.
#pragma once

#include <cstdint>
#include <memory>

namespace tq::kernel {

enum class HandleKind : std::uint8_t {
    None = 0,
    // Narrow: values below 2^31.
    Window = 1,
    Menu = 2,
    Accelerator = 3,
    Cursor = 4,  // cursors and icons
    Hook = 5,
    RemoteWindow = 6,  // a top-level window of another process of ours
    // Wide: values from 2^32.
    GdiObject = 8,
    Dc = 9,
    MetaDc = 10,
    MetaFile = 11,
    File = 12,
    FileSearch = 13,
    Heap = 14,
    GlobalMemory = 15,  // low bits never 0, so no malloc'ed pointer (a fixed block) looks like one
    Resource = 16,
    Module = 17,
    DdeConversation = 18,
    DdeString = 19,
    DdeData = 20,
};

// A new handle for an object of a kind, or 0 when the kind's slots are exhausted or memory
// ran out (GetLastError() then says ERROR_NOT_ENOUGH_MEMORY). Never throws.
std::uintptr_t AddHandle(HandleKind kind, std::shared_ptr<void> object);
// The object of a live handle of this kind; null for 0, stale, foreign or made-up values.
std::shared_ptr<void> FindHandle(std::uintptr_t value, HandleKind kind);
// The same without sharing ownership, for callers that use the object within one call
// while its owner keeps it.
void* PeekHandle(std::uintptr_t value, HandleKind kind);
// Ends a handle; the object is returned so that it dies outside the space's lock. Never
// allocates, so it cannot fail for want of memory.
std::shared_ptr<void> RemoveHandle(std::uintptr_t value, HandleKind kind);
// The kind of a live handle, None for anything else.
HandleKind KindOfHandle(std::uintptr_t value);

// A typed view of one kind: each kind holds objects of one type only, which is what makes
// the casts here sound.
template <class T>
class HandleTable {
public:
    using Ptr = std::shared_ptr<T>;

    explicit constexpr HandleTable(HandleKind kind) : kind_(kind) {}

    std::uintptr_t Add(Ptr obj) const { return AddHandle(kind_, std::move(obj)); }
    Ptr Find(std::uintptr_t h) const { return std::static_pointer_cast<T>(FindHandle(h, kind_)); }
    T* Get(std::uintptr_t h) const { return static_cast<T*>(PeekHandle(h, kind_)); }
    Ptr Remove(std::uintptr_t h) const { return std::static_pointer_cast<T>(RemoveHandle(h, kind_)); }

    template <class H>
    Ptr Find(H* h) const {
        return Find(reinterpret_cast<std::uintptr_t>(h));
    }
    template <class H>
    T* Get(H* h) const {
        return Get(reinterpret_cast<std::uintptr_t>(h));
    }
    template <class H>
    Ptr Remove(H* h) const {
        return Remove(reinterpret_cast<std::uintptr_t>(h));
    }

private:
    HandleKind kind_;
};

namespace test_hooks {

// Makes every slot of a kind retire after `generations` uses (0 restores the normal
// count), so that tests reach the end of a slot's life quickly.
void LimitHandleGenerations(HandleKind kind, std::uint32_t generations);
// The kind's next `times` allocations of its own bookkeeping (room for more slots) fail as if
// memory were exhausted; 0 ends the failures.
void FailHandleSpaceGrowth(HandleKind kind, int times);

}  // namespace test_hooks

}  // namespace tq::kernel
