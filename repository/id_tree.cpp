#include "repository/id_tree.h"

#include <cstring>

#include "foundation/memory_block.h"
#include "foundation/object_pool.h"

namespace {

constexpr int kNodeChunkLength = 100;
constexpr int kTreePoolId = 2048;
constexpr int kTreesPerPoolBlock = 500;
constexpr std::int32_t kMaxIndex = std::numeric_limits<std::int32_t>::max() - 1;

// The payload follows the key; both stay 8-byte aligned so payloads may hold 64-bit fields.
constexpr int kPayloadOffset = sizeof(IdTreeKey);

int LeafSize(int payloadSize) {
    return (kPayloadOffset + payloadSize + 7) & ~7;
}

// GetChunkedElement for the nodes, whose chunk length is fixed here: a search takes this step
// at every level, and a division by a variable would stand in the way of each next read.
IdTreeNode* Node(const IdTree* tree, std::int32_t index) {
    const ChunkedArray& nodes = tree->nodes;
    if (index < 0 || index >= nodes.count) {
        return nullptr;
    }
    return reinterpret_cast<IdTreeNode*>(ChunkedArrayChunk(&nodes, index / kNodeChunkLength)) +
           index % kNodeChunkLength;
}

BYTE* Leaf(const IdTree* tree, std::int32_t index) {
    return static_cast<BYTE*>(GetChunkedElement(&tree->leaves, index));
}

IdTreeKey LeafKey(const IdTree* tree, std::int32_t index) {
    IdTreeKey key;
    std::memcpy(&key, Leaf(tree, index), sizeof key);
    return key;
}

// Appends a node and gives its index, or -1.
std::int32_t AppendNode(IdTree* tree, const IdTreeNode& node) {
    if (tree->nodes.count >= kMaxIndex || !AppendChunkedElement(&tree->nodes, &node)) {
        return -1;
    }
    return tree->nodes.count - 1;
}

// Appends the leaf (built in the scratch record) and gives its index, or -1.
std::int32_t AppendLeaf(IdTree* tree, IdTreeKey key, const void* payload) {
    if (tree->leaves.count >= kMaxIndex) {
        return -1;
    }
    std::memset(tree->scratch, 0, tree->leaves.elementSize);
    std::memcpy(tree->scratch, &key, sizeof key);
    std::memcpy(tree->scratch + kPayloadOffset, payload, static_cast<size_t>(tree->payloadSize));
    if (!AppendChunkedElement(&tree->leaves, tree->scratch)) {
        return -1;
    }
    return tree->leaves.count - 1;
}

// The index's first slot for a key. Numbers and ids come one after the other, and a run asks
// for them in about that order: eight neighbours share the slots of a cache line or two, so a
// run's finds read memory nearly in order. The groups of eight are spread over the table by
// Fibonacci hashing, so keys that a file spaces out regularly do not pile up.
std::uint32_t FirstSlot(IdTreeKey key) {
    const auto k = static_cast<std::uint64_t>(key);
    return static_cast<std::uint32_t>(((k >> 3) * 0x9E3779B97F4A7C15ULL) >> 32) << 3 |
           static_cast<std::uint32_t>(k & 7);
}

const IdTreeSlot* FindSlot(const IdTree* tree, IdTreeKey key) {
    const std::uint32_t mask = static_cast<std::uint32_t>(tree->indexSize) - 1;
    for (std::uint32_t i = FirstSlot(key) & mask;; i = (i + 1) & mask) {
        const IdTreeSlot& slot = tree->index[i];
        if (slot.key == key) {
            return &slot;
        }
        if (slot.key == kIdTreeNoKey) {
            return nullptr;
        }
    }
}

void PutSlot(IdTreeSlot* index, std::int32_t size, IdTreeKey key, std::int32_t leaf) {
    const std::uint32_t mask = static_cast<std::uint32_t>(size) - 1;
    std::uint32_t i = FirstSlot(key) & mask;
    while (index[i].key != kIdTreeNoKey) {
        i = (i + 1) & mask;
    }
    index[i] = IdTreeSlot{key, leaf};
}

void DropIndex(IdTree* tree) {
    if (tree->index != nullptr) {
        FreeBlock(tree->index);
    }
    tree->index = nullptr;
    tree->indexSize = 0;
}

// Room in the index for one more leaf, keeping it at most half full so that a probe ends
// soon. Without memory for it the index goes for good and finds descend the tree.
void MakeIndexRoom(IdTree* tree) {
    const std::int64_t leaves = tree->leaves.count;
    if ((tree->index == nullptr && leaves > 0) || (leaves + 1) * 2 <= tree->indexSize) {
        return;
    }
    constexpr std::int64_t kFirstSize = 64, kMaxSize = std::int64_t{1} << 30;
    const std::int64_t size = tree->index == nullptr ? kFirstSize : std::int64_t{tree->indexSize} * 2;
    auto* grown = size <= kMaxSize
                      ? static_cast<IdTreeSlot*>(AllocBlock(static_cast<SIZE_T>(size) * sizeof(IdTreeSlot)))
                      : nullptr;
    if (grown == nullptr) {
        DropIndex(tree);
        return;
    }
    for (std::int64_t i = 0; i < size; ++i) {
        grown[i] = IdTreeSlot{kIdTreeNoKey, -1};
    }
    for (std::int32_t i = 0; i < tree->indexSize; ++i) {
        if (tree->index[i].key != kIdTreeNoKey) {
            PutSlot(grown, static_cast<std::int32_t>(size), tree->index[i].key, tree->index[i].leaf);
        }
    }
    DropIndex(tree);
    tree->index = grown;
    tree->indexSize = static_cast<std::int32_t>(size);
}

// A leaf linked into the tree becomes findable through the index.
bool Indexed(IdTree* tree, bool linked, IdTreeKey key, std::int32_t leaf) {
    if (linked && tree->index != nullptr) {
        PutSlot(tree->index, tree->indexSize, key, leaf);
    }
    return linked;
}

void SetParent(IdTree* tree, std::int32_t child, std::int32_t parent) {
    if (child < 0) {
        Node(tree, -child)->parent = parent;
    }
}

// Puts child (with the smallest key under it) into node p, splitting upwards as needed.
bool InsertChild(IdTree* tree, std::int32_t p, std::int32_t child, IdTreeKey key) {
    for (;;) {
        IdTreeNode* node = Node(tree, p);
        if (node->children == 2) {
            if (node->key1 <= key) {
                node->right = child;
                node->key2 = key;
            } else {
                node->right = node->middle;
                node->key2 = node->key1;
                node->middle = child;
                node->key1 = key;
            }
            node->children = 3;
            SetParent(tree, child, p);
            return true;
        }
        IdTreeNode split{2, node->parent, 0, kIdTreeNoKey, 0, kIdTreeNoKey, 0};
        IdTreeKey up;
        if (key < node->key1) {
            split.left = node->middle;
            split.key1 = node->key2;
            split.middle = node->right;
            up = node->key1;
            node->middle = child;
            node->key1 = key;
            SetParent(tree, child, p);
        } else if (key < node->key2) {
            split.left = child;
            split.key1 = node->key2;
            split.middle = node->right;
            up = key;
        } else {
            split.left = node->right;
            split.key1 = key;
            split.middle = child;
            up = node->key2;
        }
        std::int32_t n = AppendNode(tree, split);
        if (n < 0) {
            return false;
        }
        node = Node(tree, p);  // chunks never move, but keep the reads plain
        node->children = 2;
        node->key2 = kIdTreeNoKey;
        node->right = 0;
        SetParent(tree, split.left, n);
        SetParent(tree, split.middle, n);
        if (node->parent < 0) {
            std::int32_t root = AppendNode(tree, IdTreeNode{2, -1, -p, up, -n, kIdTreeNoKey, 0});
            if (root < 0) {
                return false;
            }
            Node(tree, p)->parent = root;
            Node(tree, n)->parent = root;
            tree->root = root;
            return true;
        }
        p = node->parent;
        child = -n;
        key = up;
    }
}

}  // namespace

bool InitIdTree(IdTree* tree, int payloadSize, int leafChunkLength) {
    if (tree == nullptr || payloadSize <= 0 || payloadSize > 0x7FFF - kPayloadOffset) {
        return false;
    }
    // A tree set up in the caller's own storage is never given back to the pool.
    *tree = IdTree{};
    tree->payloadSize = static_cast<std::int16_t>(payloadSize);
    tree->root = -1;
    const IdTreeNode placeholder{0, -1, 0, kIdTreeNoKey, 0, kIdTreeNoKey, 0};
    if (!InitChunkedArray(&tree->nodes, sizeof(IdTreeNode), kNodeChunkLength)) {
        return false;
    }
    if (!AppendChunkedElement(&tree->nodes, &placeholder) ||
        !InitChunkedArray(&tree->leaves, LeafSize(payloadSize), leafChunkLength)) {
        FreeChunkedArray(&tree->nodes);
        return false;
    }
    tree->scratch = static_cast<BYTE*>(AllocBlock(static_cast<SIZE_T>(LeafSize(payloadSize))));
    if (tree->scratch == nullptr) {
        FreeChunkedArray(&tree->leaves);
        FreeChunkedArray(&tree->nodes);
        return false;
    }
    return true;
}

IdTree* CreateIdTree(int payloadSize, int leafChunkLength) {
    ObjectPool* pool = FindOrCreateObjectPool(kTreePoolId, sizeof(IdTree), kTreesPerPoolBlock);
    DWORD handle = 0;
    auto* tree = pool ? static_cast<IdTree*>(AllocPooledObject(pool, &handle)) : nullptr;
    if (tree == nullptr) {
        return nullptr;
    }
    if (!InitIdTree(tree, payloadSize, leafChunkLength)) {
        FreePooledObject(handle);
        return nullptr;
    }
    tree->poolHandle = handle;
    return tree;
}

bool FreeIdTree(IdTree* tree) {
    if (tree == nullptr) {
        return false;
    }
    FreeChunkedArray(&tree->nodes);
    FreeChunkedArray(&tree->leaves);
    DropIndex(tree);
    if (tree->scratch != nullptr) {
        FreeBlock(tree->scratch);
    }
    DWORD handle = tree->poolHandle;
    *tree = IdTree{};
    tree->root = -1;
    if (handle != 0) {
        FreePooledObject(handle);
    }
    return true;
}

void* FindIdTreeLeaf(const IdTree* tree, IdTreeKey key, std::int32_t* outNode) {
    if (outNode != nullptr) {
        *outNode = -1;
    }
    if (tree == nullptr || tree->root < 0) {
        return nullptr;
    }
    if (outNode == nullptr && tree->index != nullptr) {
        const IdTreeSlot* slot = FindSlot(tree, key);
        return slot != nullptr ? Leaf(tree, slot->leaf) + kPayloadOffset : nullptr;
    }
    std::int32_t p = tree->root;
    const IdTreeNode* node = Node(tree, p);
    std::int32_t child;
    if (node->children == 1) {
        child = node->left;
    } else {
        for (;;) {
            if (key < node->key1) {
                child = node->left;
            } else if (node->children == 2 || key < node->key2) {
                child = node->middle;
            } else {
                child = node->right;
            }
            if (child >= 0) {
                break;
            }
            p = -child;
            node = Node(tree, p);
        }
    }
    if (outNode != nullptr) {
        *outNode = p;
    }
    return LeafKey(tree, child) == key ? Leaf(tree, child) + kPayloadOffset : nullptr;
}

void* FindIdTree(const IdTree* tree, IdTreeKey key) {
    return FindIdTreeLeaf(tree, key, nullptr);
}

bool InsertIdTree(IdTree* tree, IdTreeKey key, const void* payload, bool replace) {
    if (tree == nullptr || payload == nullptr || key == kIdTreeNoKey || tree->scratch == nullptr) {
        return false;
    }
    if (tree->root < 0) {
        MakeIndexRoom(tree);
        std::int32_t leaf = AppendLeaf(tree, key, payload);
        if (leaf < 0) {
            return false;
        }
        std::int32_t root = AppendNode(tree, IdTreeNode{1, -1, leaf, kIdTreeNoKey, -1, kIdTreeNoKey, 0});
        if (root < 0) {
            return false;
        }
        tree->root = root;
        return Indexed(tree, true, key, leaf);
    }
    std::int32_t p = -1;
    if (void* found = FindIdTreeLeaf(tree, key, &p)) {
        if (!replace) {
            return false;
        }
        std::memcpy(found, payload, static_cast<size_t>(tree->payloadSize));
        return true;
    }
    if (p < 0) {
        return false;
    }
    MakeIndexRoom(tree);
    std::int32_t leaf = AppendLeaf(tree, key, payload);
    if (leaf < 0) {
        return false;
    }
    IdTreeNode* node = Node(tree, p);
    if (node->children == 1) {
        IdTreeKey old = LeafKey(tree, node->left);
        if (key < old) {
            node->middle = node->left;
            node->key1 = old;
            node->left = leaf;
        } else {
            node->middle = leaf;
            node->key1 = key;
        }
        node->children = 2;
        return Indexed(tree, true, key, leaf);
    }
    std::int32_t child = leaf;
    IdTreeKey childKey = key;
    IdTreeKey leftKey = LeafKey(tree, node->left);
    if (key < leftKey) {
        // Only on the leftmost path: the new leaf becomes the smallest, the old one moves in.
        child = node->left;
        childKey = leftKey;
        node->left = leaf;
    }
    return Indexed(tree, InsertChild(tree, p, child, childKey), key, leaf);
}

bool InitIntIdTree(IdTree* tree, int leafChunkLength) {
    return InitIdTree(tree, sizeof(std::int32_t), leafChunkLength);
}

bool FreeIntIdTree(IdTree* tree) {
    return FreeIdTree(tree);
}

bool InsertIntIdTree(IdTree* tree, IdTreeKey key, std::int32_t value, bool replace) {
    return InsertIdTree(tree, key, &value, replace);
}

std::int32_t FindIntIdTree(const IdTree* tree, IdTreeKey key) {
    const void* payload = FindIdTree(tree, key);
    std::int32_t value = 0;
    if (payload != nullptr) {
        std::memcpy(&value, payload, sizeof value);
    }
    return value;
}

namespace tq {

std::int32_t IdTreeCount(const IdTree* tree) {
    return tree ? tree->leaves.count : 0;
}

int IdTreeDepth(const IdTree* tree) {
    if (tree == nullptr || tree->root < 0) {
        return 0;
    }
    int depth = 1;
    for (std::int32_t child = Node(tree, tree->root)->left; child < 0; child = Node(tree, -child)->left) {
        ++depth;
    }
    return depth;
}

}  // namespace tq
