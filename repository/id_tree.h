// IdTree: an ordered map from 64-bit keys to fixed-size payloads, kept as a 2-3 tree whose
// leaves are only ever appended to a chunked array, so a payload keeps its address until
// the tree is freed. Inserts and lookups are logarithmic; there is no removal.
//
// Keys are 64-bit so that the offsets callers add to keep kinds of object apart (two
// thousand million for sub-models) never wrap; node and leaf indexes are 32-bit.
//
// A find of a key also goes through a hash index of the leaves beside the tree: a run looks
// every object up by its number or id a few times, and a descent through a large tree misses
// the cache at each of its levels, where the index reads one slot and the leaf.
#pragma once

#include <cstdint>
#include <limits>

#include "foundation/chunked_array.h"

using IdTreeKey = std::int64_t;

// Marks a missing key in a node; no stored key may take it.
inline constexpr IdTreeKey kIdTreeNoKey = std::numeric_limits<IdTreeKey>::max();

// A child reference of 0 or more is a leaf index; a negative one is minus a node index.
// Node 0 is a placeholder, so node indexes start at 1.
struct IdTreeNode {
    std::int32_t children;  // 1, 2 or 3
    std::int32_t parent;    // node index, -1 for the root
    std::int32_t left;
    IdTreeKey key1;  // smallest key under middle
    std::int32_t middle;
    IdTreeKey key2;  // smallest key under right
    std::int32_t right;
};

// A slot of the hash index: a key (kIdTreeNoKey when free) and its leaf.
struct IdTreeSlot {
    IdTreeKey key;
    std::int32_t leaf;
};

struct IdTree {
    DWORD poolHandle;  // the tree record came from the object pool
    std::int16_t payloadSize;
    std::int32_t root;       // node index, -1 when empty
    ChunkedArray nodes;      // IdTreeNode
    ChunkedArray leaves;     // key, then the payload, 8-byte aligned
    BYTE* scratch;           // one leaf record
    IdTreeSlot* index;       // null until the first leaf, or when it could not grow: finds descend
    std::int32_t indexSize;  // a power of two, at least twice the leaves
};

IdTree* CreateIdTree(int payloadSize, int leafChunkLength);  // from the pool; null on failure
bool InitIdTree(IdTree* tree, int payloadSize, int leafChunkLength);
bool FreeIdTree(IdTree* tree);
// The payload stored under key, or null; outNode (may be null) gets the node under which
// the key is or belongs, -1 for an empty tree. Without outNode the index answers.
void* FindIdTreeLeaf(const IdTree* tree, IdTreeKey key, std::int32_t* outNode);
void* FindIdTree(const IdTree* tree, IdTreeKey key);
// Copies payloadSize bytes in. An existing key is overwritten only with replace; without
// it the call is false and the first payload stays.
bool InsertIdTree(IdTree* tree, IdTreeKey key, const void* payload, bool replace);

// Trees whose payload is one 32-bit value.
bool InitIntIdTree(IdTree* tree, int leafChunkLength);
bool FreeIntIdTree(IdTree* tree);
bool InsertIntIdTree(IdTree* tree, IdTreeKey key, std::int32_t value, bool replace);
std::int32_t FindIntIdTree(const IdTree* tree, IdTreeKey key);  // 0 when absent

namespace tq {

// Leaves appended; levels of nodes above the leaves (0 for an empty tree).
std::int32_t IdTreeCount(const IdTree* tree);
int IdTreeDepth(const IdTree* tree);

}  // namespace tq
