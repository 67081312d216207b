/*
 * Keeps values of one fixed size under LONG keys, in up to 256 buckets that are each a DynArray of
 * records. An insert builds its record in the table's one scratch buffer and appends it to the
 * key's bucket; a search scans that bucket from the start. InitHashTable must succeed before
 * either works.
 */
#include "foundation/hash_table.h"

#include <cstring>

#include "foundation/memory_block.h"

namespace {

// The key takes 8 bytes so that every value, pointers included, stays 8-byte aligned.
constexpr SIZE_T kKeySlot = 8;

SIZE_T RecordSize(int valueSize) {
    // Rounds up to a multiple of 8: a 5-byte value gives 8 + 5 = 13, so 16.
    return (kKeySlot + valueSize + 7) & ~SIZE_T{7};
}

DynArray* BucketOf(const HashTable* t, LONG key) {
    // Unsigned, so a negative key cannot give a negative index: with 10 buckets, key -1 becomes
    // 4294967295 and picks bucket 5.
    return &t->buckets[static_cast<DWORD>(key) % static_cast<DWORD>(t->bucketCount)];
}

}  // namespace

int InitHashTable(HashTable* t, int bucketCount, int valueSize, int growthStep) {
    if (!t)
        return 0;
    // Cleared before the checks, so ClearHashTable can be called even after a refused init.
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
    // Duplicates are not looked for: a second record with the same key goes behind the first, and
    // FindHashRecord keeps returning the first.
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

// Leaves the HashTable itself in place; inserts and searches then fail until InitHashTable runs
// again.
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
