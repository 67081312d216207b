// Which slots of a growing row are free, with the lowest free one found in a few word
// operations however many slots there are and however they are spread: a bit per slot, and
// above it levels of a bit per word below that has any bit set, up to a single word. Finding
// the lowest free slot descends from the top word taking the lowest set bit at each level;
// marking walks up only as far as a word changes between empty and not.
//
// Object pools keep one for the handle table and one per block, so that handing out the lowest
// free handle or slot never walks over the ones in use.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace tq {

class FreeSlotIndex {
public:
    // Slots 0 .. count - 1 exist afterwards, the new ones free or in use as asked; slots are
    // never taken away.
    bool Grow(long count, bool free);
    long Count() const { return count_; }

    void SetFree(long slot, bool free);
    bool IsFree(long slot) const;
    // The lowest free slot, or -1.
    long LowestFree() const;

private:
    static constexpr std::size_t kWordBits = 64;
    void SetBit(std::size_t level, std::size_t index, bool on);

    long count_ = 0;
    // levels_[0] is the bit per slot; every level above has a bit per word of the one below.
    std::vector<std::vector<std::uint64_t>> levels_;
};

// The marks are on every allocation's path: inline.
inline void FreeSlotIndex::SetFree(long slot, bool free) {
    if (slot >= 0 && slot < count_)
        SetBit(0, static_cast<std::size_t>(slot), free);
}

inline bool FreeSlotIndex::IsFree(long slot) const {
    if (slot < 0 || slot >= count_)
        return false;
    const auto s = static_cast<std::size_t>(slot);
    return (levels_[0][s / kWordBits] >> (s % kWordBits)) & 1;
}

inline long FreeSlotIndex::LowestFree() const {
    if (levels_.empty() || !levels_.back()[0])
        return -1;
    std::size_t index = 0;
    for (std::size_t level = levels_.size(); level-- > 0;)
        index = index * kWordBits + static_cast<std::size_t>(std::countr_zero(levels_[level][index]));
    return static_cast<long>(index);
}

inline void FreeSlotIndex::SetBit(std::size_t level, std::size_t index, bool on) {
    for (; level < levels_.size(); ++level, index /= kWordBits) {
        std::uint64_t& word = levels_[level][index / kWordBits];
        const bool wasEmpty = word == 0;
        const std::uint64_t bit = std::uint64_t{1} << (index % kWordBits);
        word = on ? word | bit : word & ~bit;
        // The level above changes only when this word turns empty or stops being so.
        if (wasEmpty == (word == 0))
            return;
    }
}

}  // namespace tq
