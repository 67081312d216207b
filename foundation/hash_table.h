// HashTable: 32-bit keys to fixed-size values in a fixed number of buckets (1..256), each a
// DynArray of records in insertion order. Keys are not unique; a lookup finds the first.
// The load id maps map the object numbers of a file being loaded to the (pooled) objects
// already built from it; they grow with the file (load_id_maps.cpp), so loading stays linear.
#pragma once

#include "foundation/dyn_array.h"

struct HashTable {
    SHORT bucketCount;
    SHORT valueSize;
    DynArray* buckets;
    BYTE* scratch;  // one record, built before it is appended
};

HashTable* CreateHashTable(int bucketCount, int valueSize, int growthStep);
int InitHashTable(HashTable* table, int bucketCount, int valueSize, int growthStep);
int InsertHashRecord(HashTable* table, LONG key, const void* value);
void* FindHashRecord(const HashTable* table, LONG key);
int ClearHashTable(HashTable* table);
int FreeHashTable(HashTable* table);

// Load id maps 1, 2 and 3: ids and objects must not be 0; a lookup gives the first object
// registered under the id while it is still a live pooled object, else null.
int CreateLoadIdMaps();
int FreeLoadIdMaps();
int CreateLoadIdMap1();
int CreateLoadIdMap2();
int CreateLoadIdMap3();
int FreeLoadIdMap1();
int FreeLoadIdMap2();
int FreeLoadIdMap3();
int PutLoadIdObject1(LONG id, void* object);
int PutLoadIdObject2(LONG id, void* object);
int PutLoadIdObject3(LONG id, void* object);
int PutLoadIdObject12(LONG id1, LONG id2, void* object);
void* GetLoadIdObject1(LONG id);
void* GetLoadIdObject2(LONG id);
void* GetLoadIdObject3(LONG id);
