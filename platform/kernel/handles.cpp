#include "platform/kernel/handles.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/kernel/bulk_pages.h"
#include "platform/kernel/short_lock.h"
#include "platform/kernel/system.h"

namespace tq::kernel {
namespace {

constexpr unsigned kKindBits = 5;
constexpr std::uintptr_t kKindMask = (1u << kKindBits) - 1;
constexpr unsigned kKindCount = 1u << kKindBits;

// Where index and generation sit in a value; the kind is always in the low bits.
struct Layout {
    unsigned indexBits;
    unsigned genShift;
    std::uint64_t maxGen;  // the last generation a slot may use before it retires
};

// Narrow: index in bits 5-20, generation in bits 21-30, bit 31 and above clear.
constexpr Layout kNarrow{16, 21, (1u << 10) - 1};
// Wide: index in bits 5-31, generation in bits 32-62, bit 63 clear.
constexpr Layout kWide{27, 32, (std::uint64_t{1} << 31) - 1};

static_assert(sizeof(std::uintptr_t) == 8, "wide handles need 64-bit pointers");

constexpr const Layout& LayoutOf(unsigned kind) {
    return kind < static_cast<unsigned>(HandleKind::GdiObject) ? kNarrow : kWide;
}

bool IsKnownKind(unsigned kind) {
    switch (static_cast<HandleKind>(kind)) {
        case HandleKind::Window:
        case HandleKind::Menu:
        case HandleKind::Accelerator:
        case HandleKind::Cursor:
        case HandleKind::Hook:
        case HandleKind::RemoteWindow:
        case HandleKind::GdiObject:
        case HandleKind::Dc:
        case HandleKind::MetaDc:
        case HandleKind::MetaFile:
        case HandleKind::File:
        case HandleKind::FileSearch:
        case HandleKind::Heap:
        case HandleKind::GlobalMemory:
        case HandleKind::Resource:
        case HandleKind::Module:
        case HandleKind::DdeConversation:
        case HandleKind::DdeString:
        case HandleKind::DdeData:
            return true;
        case HandleKind::None:
            break;
    }
    return false;
}

// A free slot names the next free one, so that the free slots need no list of their own:
// releasing a handle never allocates, and a kind's bookkeeping is its slots alone.
constexpr std::uint32_t kNoSlot = UINT32_MAX;

// Written under the kind's lock; `raw` and `gen` are also read without it (PeekHandle), so a
// slot takes its occupant's pointer only after its generation moved on, and loses it first.
struct Slot {
    std::shared_ptr<void> object;
    std::atomic<void*> raw{nullptr};    // object.get(), for readers without the lock
    std::atomic<std::uint32_t> gen{1};  // the generation of the present or next occupant; 0: retired
    std::uint32_t nextFree = kNoSlot;
};
static_assert(kWide.maxGen <= UINT32_MAX && kNarrow.maxGen <= UINT32_MAX);

// Slots by index, in chunks that never move: a kind holding hundreds of thousands of handles
// (the memory blocks of a large model) grows without copying its slots or holding two copies
// of them at once. Past its first chunk a kind's chunks are pieces of shared large pages, so
// that filling them costs a fault per 2 MB rather than per 4 kB.
// The chunk directory is sized for the most slots a kind may have and never moves either, so
// that a slot can be found without the kind's lock: window and memory handles are looked up
// dozens of times for every line a run writes.
class SlotChunks {
public:
    std::size_t size() const { return size_.load(std::memory_order_acquire); }
    Slot& operator[](std::size_t index) const {
        return chunks_[index / kChunkSlots].load(std::memory_order_acquire)[index % kChunkSlots];
    }
    // The slot at index when it was ever made, else null; needs no lock.
    Slot* Find(std::size_t index) const { return index < size() ? &(*this)[index] : nullptr; }
    // Whether the next slot needs a new chunk.
    bool Full() const { return size_.load(std::memory_order_relaxed) == chunkCount_ * kChunkSlots; }
    // One more slot at the end; throws std::bad_alloc when memory ran out, leaving the
    // slots as they were.
    void Grow(std::size_t maxSlots) {
        if (Full()) {
            if (!chunks_) {
                // Zeroed pages the system hands out only when touched: a kind's directory
                // costs what its handles use.
                void* directory = std::calloc(ChunksFor(maxSlots), sizeof(std::atomic<Slot*>));
                if (!directory)
                    throw std::bad_alloc();
                chunks_ = static_cast<std::atomic<Slot*>*>(directory);
            }
            void* memory = chunkCount_ == 0 ? ::operator new(kChunkBytes) : TakeBulkPiece();
            if (!memory)
                throw std::bad_alloc();
            auto* chunk = static_cast<Slot*>(memory);
            std::uninitialized_default_construct_n(chunk, kChunkSlots);
            chunks_[chunkCount_++].store(chunk, std::memory_order_release);
        }
        size_.store(size_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    // Chunks live as long as the space, which is never destroyed.
    static constexpr std::size_t kChunkBytes = kBulkPieceBytes;
    static constexpr std::size_t kChunkSlots = kChunkBytes / sizeof(Slot);
    static constexpr std::size_t ChunksFor(std::size_t slots) {
        return (slots + kChunkSlots - 1) / kChunkSlots;
    }
    std::atomic<Slot*>* chunks_ = nullptr;
    std::size_t chunkCount_ = 0;
    std::atomic<std::size_t> size_{0};
};

// The slots of one kind. Kinds do not share slots, so a busy kind (memory blocks) never
// uses up the generations of a scarce one (windows).
struct KindSlots {
    ShortLock mutex;  // taken for every memory block made and ended: kept cheap
    SlotChunks slots;
    std::uint32_t firstFree = kNoSlot;  // the slot released last, heading the free ones
    std::uint64_t genLimit = 0;         // tests only: 0 keeps the layout's own
    int failGrowth = 0;                 // tests only: growths still to fail
};

// Where the kind's bookkeeping is about to allocate: a failure the tests asked for is
// raised here as memory running out would be.
void BeforeGrowth(KindSlots& k) {
    if (k.failGrowth > 0) {
        --k.failGrowth;
        throw std::bad_alloc();
    }
}

// One more slot; throws std::bad_alloc.
std::uint32_t NewSlot(KindSlots& k, const Layout& layout) {
    if (k.slots.Full())
        BeforeGrowth(k);
    k.slots.Grow(std::size_t{1} << layout.indexBits);
    return static_cast<std::uint32_t>(k.slots.size() - 1);
}

// Made before any code runs, so that a look-up passes no guard, and nothing to destroy:
// handles are still released by static objects at exit.
static_assert(std::is_trivially_destructible_v<std::array<KindSlots, kKindCount>>);
constinit std::array<KindSlots, kKindCount> g_space{};

std::array<KindSlots, kKindCount>& Space() {
    return g_space;
}

std::uint64_t MaxGen(const KindSlots& k, const Layout& layout) {
    return k.genLimit != 0 && k.genLimit < layout.maxGen ? k.genLimit : layout.maxGen;
}

std::uintptr_t Encode(unsigned kind, std::uint32_t index, std::uint64_t gen) {
    const Layout& layout = LayoutOf(kind);
    return static_cast<std::uintptr_t>(gen) << layout.genShift |
           static_cast<std::uintptr_t>(index) << kKindBits | kind;
}

// The index of the slot a value names.
std::uint32_t IndexOf(unsigned kind, std::uintptr_t value) {
    const Layout& layout = LayoutOf(kind);
    return static_cast<std::uint32_t>((value >> kKindBits) & ((std::uintptr_t{1} << layout.indexBits) - 1));
}

// The live slot a value names, checked against the kind the caller expects; the caller
// holds the kind's lock.
Slot* Locate(KindSlots& k, unsigned kind, std::uintptr_t value) {
    const Layout& layout = LayoutOf(kind);
    const std::uintptr_t index = IndexOf(kind, value);
    const std::uint64_t gen = value >> layout.genShift;
    if (index >= k.slots.size())
        return nullptr;
    Slot& s = k.slots[index];
    if (gen != s.gen.load(std::memory_order_relaxed) || !s.object)
        return nullptr;
    return &s;
}

// The kind's slots when the value carries that kind; the checks that need no lock.
KindSlots* SlotsFor(std::uintptr_t value, HandleKind kind) {
    const unsigned k = static_cast<unsigned>(kind);
    if ((value & kKindMask) != k || !IsKnownKind(k))
        return nullptr;
    return &Space()[k];
}

}  // namespace

std::uintptr_t AddHandle(HandleKind kind, std::shared_ptr<void> object) {
    const unsigned k = static_cast<unsigned>(kind);
    if (!object || !IsKnownKind(k))
        return 0;
    const Layout& layout = LayoutOf(k);
    KindSlots& slots = Space()[k];
    std::lock_guard lock(slots.mutex);
    std::uint32_t index;
    if (slots.firstFree != kNoSlot) {
        index = slots.firstFree;
        slots.firstFree = slots.slots[index].nextFree;
    } else {
        if (slots.slots.size() >= (std::size_t{1} << layout.indexBits))
            return 0;
        // Callers are C-style functions that answer failure: memory running out stops here.
        try {
            index = NewSlot(slots, layout);
        } catch (const std::bad_alloc&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
    }
    Slot& s = slots.slots[index];
    s.object = std::move(object);
    s.raw.store(s.object.get(), std::memory_order_release);
    return Encode(k, index, s.gen.load(std::memory_order_relaxed));
}

std::shared_ptr<void> FindHandle(std::uintptr_t value, HandleKind kind) {
    KindSlots* slots = SlotsFor(value, kind);
    if (!slots)
        return nullptr;
    std::lock_guard lock(slots->mutex);
    Slot* s = Locate(*slots, static_cast<unsigned>(kind), value);
    return s ? s->object : nullptr;
}

// Without the lock: the occupant is read before the generation, so an occupant that came
// after this value's own is always seen with its newer generation and refused.
void* PeekHandle(std::uintptr_t value, HandleKind kind) {
    KindSlots* slots = SlotsFor(value, kind);
    if (!slots)
        return nullptr;
    const unsigned k = static_cast<unsigned>(kind);
    Slot* s = slots->slots.Find(IndexOf(k, value));
    if (!s)
        return nullptr;
    void* object = s->raw.load(std::memory_order_acquire);
    if (!object || s->gen.load(std::memory_order_acquire) != value >> LayoutOf(k).genShift)
        return nullptr;
    return object;
}

std::shared_ptr<void> RemoveHandle(std::uintptr_t value, HandleKind kind) {
    KindSlots* slots = SlotsFor(value, kind);
    if (!slots)
        return nullptr;
    std::lock_guard lock(slots->mutex);
    Slot* s = Locate(*slots, static_cast<unsigned>(kind), value);
    if (!s)
        return nullptr;
    s->raw.store(nullptr, std::memory_order_release);
    std::shared_ptr<void> object = std::move(s->object);
    s->object = nullptr;
    // A slot whose generations are used up is never handed out again, so no later handle
    // can ever equal one given out before.
    const std::uint32_t gen = s->gen.load(std::memory_order_relaxed);
    if (gen < MaxGen(*slots, LayoutOf(static_cast<unsigned>(kind)))) {
        s->gen.store(gen + 1, std::memory_order_release);
        s->nextFree = slots->firstFree;
        slots->firstFree = IndexOf(static_cast<unsigned>(kind), value);
    } else {
        s->gen.store(0, std::memory_order_release);
    }
    return object;
}

HandleKind KindOfHandle(std::uintptr_t value) {
    const auto kind = static_cast<HandleKind>(value & kKindMask);
    return PeekHandle(value, kind) ? kind : HandleKind::None;
}

namespace test_hooks {

void LimitHandleGenerations(HandleKind kind, std::uint32_t generations) {
    const unsigned k = static_cast<unsigned>(kind);
    if (!IsKnownKind(k))
        return;
    KindSlots& slots = Space()[k];
    std::lock_guard lock(slots.mutex);
    slots.genLimit = generations;
}

void FailHandleSpaceGrowth(HandleKind kind, int times) {
    const unsigned k = static_cast<unsigned>(kind);
    if (!IsKnownKind(k))
        return;
    KindSlots& slots = Space()[k];
    std::lock_guard lock(slots.mutex);
    slots.failGrowth = times > 0 ? times : 0;
}

}  // namespace test_hooks

}  // namespace tq::kernel
