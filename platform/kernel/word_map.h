// A map from one nonzero machine word to another (an address to its handle, a page to the block
// on it) for registries that are asked on every call of a hot path. Open addressing over a
// power-of-two table kept at most half full: a lookup is a probe or two, an insertion allocates
// nothing but the table's own growth, and removal shifts the entries after it back instead of
// leaving markers, so a registry that lives as long as the program never slows down.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tq::kernel {

class WordMap {
public:
    using Word = std::uintptr_t;

    // The value of the key, or 0.
    Word Find(Word key) const {
        if (slots_.empty())
            return 0;
        for (std::size_t i = Home(key);; i = Next(i)) {
            if (slots_[i].key == key)
                return slots_[i].value;
            if (slots_[i].key == 0)
                return 0;
        }
    }

    // Sets the value of a key (never 0).
    void Put(Word key, Word value) {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        std::size_t i = Home(key);
        while (slots_[i].key != 0 && slots_[i].key != key)
            i = Next(i);
        if (slots_[i].key == 0)
            ++count_;
        slots_[i] = Slot{key, value};
    }

    void Erase(Word key) {
        if (slots_.empty())
            return;
        std::size_t hole = Home(key);
        while (slots_[hole].key != key) {
            if (slots_[hole].key == 0)
                return;
            hole = Next(hole);
        }
        for (std::size_t j = Next(hole); slots_[j].key != 0; j = Next(j)) {
            // An entry may move into the hole unless its home lies after the hole, up to it.
            const std::size_t home = Home(slots_[j].key);
            const bool after = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!after) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Slot{};
        --count_;
    }

    std::size_t Count() const { return count_; }

private:
    struct Slot {
        Word key = 0;
        Word value = 0;
    };

    // Fibonacci hashing: runs of neighbouring keys (pages, addresses a few bytes apart) spread
    // over the whole table.
    std::size_t Home(Word key) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::size_t Next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

    void Grow() {
        std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
        old.swap(slots_);
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots_.size()));
        count_ = 0;
        for (const Slot& s : old) {
            if (s.key != 0)
                Put(s.key, s.value);
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    unsigned shift_ = 64;
};

}  // namespace tq::kernel
