#include "foundation/hash_table.h"

#include <cstring>

#include "foundation/memory_block.h"
#include "foundation/object_pool.h"

namespace {

// The key takes 8 bytes so that every value, pointers included, stays 8-byte aligned.
constexpr SIZE_T kKeySlot = 8;

SIZE_T RecordSize(int valueSize) {
    return (kKeySlot + valueSize + 7) & ~SIZE_T{7};
}

DynArray* BucketOf(const HashTable* t, LONG key) {
    return &t->buckets[static_cast<DWORD>(key) % static_cast<DWORD>(t->bucketCount)];
}

}  // namespace

int InitHashTable(HashTable* t, int bucketCount, int valueSize, int growthStep) {
    if (!t)
        return 0;
    t->buckets = nullptr;
    t->scratch = nullptr;
    if (bucketCount < 1 || bucketCount > 256 || valueSize < 0 || RecordSize(valueSize) > 0xFFFF)
        return 0;
    t->bucketCount = static_cast<SHORT>(bucketCount);
    t->valueSize = static_cast<SHORT>(valueSize);
    t->buckets = static_cast<DynArray*>(AllocBlock(sizeof(DynArray) * bucketCount));
    t->scratch = static_cast<BYTE*>(AllocBlock(RecordSize(valueSize)));
    bool ok = t->buckets && t->scratch;
    for (int i = 0; ok && i < bucketCount; ++i)
        ok = tq::InitArrayOfKind(&t->buckets[i], static_cast<int>(RecordSize(valueSize)), 0, growthStep, 0) !=
             0;
    if (!ok) {
        FreeBlock(t->buckets);
        FreeBlock(t->scratch);
        t->buckets = nullptr;
        t->scratch = nullptr;
        return 0;
    }
    return 1;
}

HashTable* CreateHashTable(int bucketCount, int valueSize, int growthStep) {
    auto* t = static_cast<HashTable*>(AllocBlock(sizeof(HashTable)));
    if (!t)
        return nullptr;
    if (!InitHashTable(t, bucketCount, valueSize, growthStep)) {
        FreeBlock(t);
        return nullptr;
    }
    return t;
}

int InsertHashRecord(HashTable* t, LONG key, const void* value) {
    if (!t || !t->buckets || !t->scratch || !value)
        return 0;
    std::memset(t->scratch, 0, RecordSize(t->valueSize));
    std::memcpy(t->scratch, &key, sizeof key);
    std::memcpy(t->scratch + kKeySlot, value, t->valueSize);
    return AppendArrayElement(BucketOf(t, key), t->scratch);
}

void* FindHashRecord(const HashTable* t, LONG key) {
    if (!t || !t->buckets)
        return nullptr;
    const DynArray* bucket = BucketOf(t, key);
    for (LONG i = 0; i < bucket->count; ++i) {
        auto* record = static_cast<BYTE*>(GetArrayElement(bucket, i));
        LONG k;
        std::memcpy(&k, record, sizeof k);
        if (k == key)
            return record + kKeySlot;
    }
    return nullptr;
}

int ClearHashTable(HashTable* t) {
    if (!t)
        return 0;
    if (t->buckets)
        for (int i = 0; i < t->bucketCount; ++i)
            ClearArray(&t->buckets[i]);
    FreeBlock(t->buckets);
    FreeBlock(t->scratch);
    t->buckets = nullptr;
    t->scratch = nullptr;
    return 1;
}

int FreeHashTable(HashTable* t) {
    // Only a table of our own making is freed; a stale pointer is refused.
    if (!t || !GetBlockHandle(t))
        return 0;
    ClearHashTable(t);
    FreeBlock(t);
    return 1;
}

// ---- load id maps ----

namespace {

HashTable* g_loadMaps[3] = {nullptr, nullptr, nullptr};

int CreateLoadMap(int n) {
    FreeHashTable(g_loadMaps[n]);
    g_loadMaps[n] = CreateHashTable(101, sizeof(void*), 50);
    return g_loadMaps[n] ? 1 : 0;
}

int FreeLoadMap(int n) {
    FreeHashTable(g_loadMaps[n]);
    g_loadMaps[n] = nullptr;
    return 1;
}

int PutLoadObject(int n, LONG id, void* object) {
    if (id == 0 || !object)
        return 0;
    return InsertHashRecord(g_loadMaps[n], id, &object);
}

void* GetLoadObject(int n, LONG id) {
    const void* record = FindHashRecord(g_loadMaps[n], id);
    if (!record)
        return nullptr;
    void* object;
    std::memcpy(&object, record, sizeof object);
    // An object freed since it was registered is gone, whatever the map remembers.
    return IsPooledAddress(object) ? object : nullptr;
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
