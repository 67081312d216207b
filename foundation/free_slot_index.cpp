#include "foundation/free_slot_index.h"

#include <bit>
#include <new>

namespace tq {

namespace {

constexpr std::size_t kBits = 64;

std::size_t WordsFor(std::size_t bits) {
    return (bits + kBits - 1) / kBits;
}

}  // namespace

bool FreeSlotIndex::Grow(long count, bool free) {
    if (count <= count_)
        return true;
    const long old = count_;
    const std::size_t oldLevels = levels_.size();
    try {
        for (std::size_t level = 0, bits = static_cast<std::size_t>(count);; ++level) {
            if (level == levels_.size())
                levels_.emplace_back();
            levels_[level].resize(WordsFor(bits), 0);
            if (levels_[level].size() <= 1)
                break;
            bits = levels_[level].size();
        }
    } catch (const std::bad_alloc&) {
        // Words added below stay zero and unused; only the levels added on top must go.
        levels_.resize(oldLevels);
        return false;
    }
    // The old top was a single word: the levels put over it need its mark.
    for (std::size_t level = oldLevels ? oldLevels - 1 : 0; level + 1 < levels_.size(); ++level) {
        if (levels_[level][0])
            levels_[level + 1][0] |= 1;
    }
    count_ = count;
    if (free) {
        // A word at a time, and each level above only for the words that changed.
        std::size_t first = static_cast<std::size_t>(old), last = static_cast<std::size_t>(count) - 1;
        for (std::size_t level = 0; level < levels_.size(); ++level) {
            for (std::size_t bit = first; bit <= last;) {
                const std::size_t word = bit / kBits, from = bit % kBits;
                const std::size_t to = word == last / kBits ? last % kBits : kBits - 1;
                const std::uint64_t ones = ~std::uint64_t{0} >> (kBits - 1 - to + from) << from;
                levels_[level][word] |= ones;
                bit = (word + 1) * kBits;
            }
            first /= kBits;
            last /= kBits;
        }
    }
    return true;
}

}  // namespace tq
