#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/hash_table.h"
#include "foundation/object_pool.h"

namespace {

// Open addressing over a power-of-two table kept at most half full: a lookup touches a slot
// or two whatever the number of objects a file holds. Id 0 is never registered, so it marks
// an empty slot.
class LoadIdMap {
public:
    LoadIdMap() : slots_(kInitialSlots) {}

    // Keeps the first object of an id, as a lookup must find it.
    void Put(LONG id, void* object) {
        if ((count_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        Slot& slot = slots_[Probe(slots_, id)];
        if (slot.id == 0) {
            slot = Slot{id, object};
            ++count_;
        }
    }

    void* Get(LONG id) const {
        const Slot& slot = slots_[Probe(slots_, id)];
        return slot.id == id ? slot.object : nullptr;
    }

private:
    struct Slot {
        LONG id = 0;
        void* object = nullptr;
    };
    static constexpr std::size_t kInitialSlots = 128;

    // The slot of the id, or the empty slot where it would go.
    static std::size_t Probe(const std::vector<Slot>& slots, LONG id) {
        // Files number their objects mostly in sequence: neighbouring ids stay in neighbouring
        // slots, which keeps a large load in the cache, while the shifts fold the high bits in
        // so that ids far apart (a fixed offset, a power-of-two stride) do not pile up. Ids
        // below the table size never collide: each step is one-to-one on them.
        const std::size_t mask = slots.size() - 1;
        std::uint32_t h = static_cast<std::uint32_t>(id);
        h ^= h >> 16;
        h ^= h >> 8;
        std::size_t i = h & mask;
        while (slots[i].id != 0 && slots[i].id != id) {
            i = (i + 1) & mask;
        }
        return i;
    }

    void Grow() {
        std::vector<Slot> bigger(slots_.size() * 2);
        for (const Slot& s : slots_) {
            if (s.id != 0) {
                bigger[Probe(bigger, s.id)] = s;
            }
        }
        slots_.swap(bigger);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

using LoadIdMaps = std::array<std::unique_ptr<LoadIdMap>, 3>;

LoadIdMaps& Maps() {
    static LoadIdMaps maps;
    return maps;
}

int CreateLoadMap(int n) {
    Maps()[n] = std::make_unique<LoadIdMap>();
    return 1;
}

int FreeLoadMap(int n) {
    Maps()[n].reset();
    return 1;
}

int PutLoadObject(int n, LONG id, void* object) {
    if (id == 0 || !object || !Maps()[n])
        return 0;
    Maps()[n]->Put(id, object);
    return 1;
}

void* GetLoadObject(int n, LONG id) {
    if (id == 0 || !Maps()[n])
        return nullptr;
    void* object = Maps()[n]->Get(id);
    // An object freed since it was registered is gone, whatever the map remembers.
    return object && IsPooledAddress(object) ? object : nullptr;
}

}  // namespace

int CreateLoadIdMaps() {
    const int a = CreateLoadMap(0), b = CreateLoadMap(1), c = CreateLoadMap(2);
    return a && b && c ? 1 : 0;
}

int FreeLoadIdMaps() {
    for (int n = 0; n < 3; ++n)
        FreeLoadMap(n);
    return 1;
}

int CreateLoadIdMap1() {
    return CreateLoadMap(0);
}
int CreateLoadIdMap2() {
    return CreateLoadMap(1);
}
int CreateLoadIdMap3() {
    return CreateLoadMap(2);
}
int FreeLoadIdMap1() {
    return FreeLoadMap(0);
}
int FreeLoadIdMap2() {
    return FreeLoadMap(1);
}
int FreeLoadIdMap3() {
    return FreeLoadMap(2);
}
int PutLoadIdObject1(LONG id, void* object) {
    return PutLoadObject(0, id, object);
}
int PutLoadIdObject2(LONG id, void* object) {
    return PutLoadObject(1, id, object);
}
int PutLoadIdObject3(LONG id, void* object) {
    return PutLoadObject(2, id, object);
}

int PutLoadIdObject12(LONG id1, LONG id2, void* object) {
    if (!object)
        return 0;
    int ok = 1;
    if (id1 != 0)
        ok &= PutLoadObject(0, id1, object);
    if (id2 != 0)
        ok &= PutLoadObject(1, id2, object);
    return ok;
}

void* GetLoadIdObject1(LONG id) {
    return GetLoadObject(0, id);
}
void* GetLoadIdObject2(LONG id) {
    return GetLoadObject(1, id);
}
void* GetLoadIdObject3(LONG id) {
    return GetLoadObject(2, id);
}
