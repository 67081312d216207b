/*
 * Remembers byte-string keys in an open-addressing hash table whose slots hold places in one
 * growing string. Clash asks whether a key is already there and picks the warning id, and Take
 * records a key; both look it up with Find, which compares the bytes behind a slot with the key.
 * Clash records nothing, so a row that is accepted still needs its Take. Keys are never removed,
 * so a free slot always ends a search.
 */
#include "repository/section_keys.h"

#include <cstring>
#include <functional>

#include "resources/repository_ids.h"

namespace tq {

namespace {

// Must be a power of two: Grow only doubles it, and the probing uses size - 1 as a bit mask.
constexpr std::size_t kFirstSlots = 64;

std::size_t Hash(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

}  // namespace

// "ab" and "c" give "2:ab1:c", while "a" and "bc" give "1:a2:bc". An empty part still adds "0:",
// so only an empty list gives an empty key.
std::string SectionKeys::Key(std::initializer_list<std::string_view> parts) {
    // Each part after its length: a part holding what another uses as a separator stays itself.
    std::string key;
    for (std::string_view part : parts) {
        key += std::to_string(part.size());
        key += ':';
        key += part;
    }
    return key;
}

// The view points into keys_ and is good only until the next append.
std::string_view SectionKeys::KeyAt(std::uint32_t at) const {
    std::uint32_t length = 0;
    // Copied out byte by byte because a length may start at any place in the string, aligned or
    // not.
    std::memcpy(&length, keys_.data() + at - 1, sizeof length);
    return std::string_view(keys_).substr(at - 1 + sizeof length, length);
}

const SectionKeys::Slot* SectionKeys::Find(std::string_view key) const {
    if (slots_.empty()) {
        return nullptr;
    }
    const std::size_t mask = slots_.size() - 1;
    // Ends because Take keeps at least half of the slots free.
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.at == 0) {
            return nullptr;
        }
        if (KeyAt(slot.at) == key) {
            return &slot;
        }
    }
}

void SectionKeys::Grow() {
    std::vector<Slot> old(slots_.empty() ? kFirstSlots : slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.at == 0) {
            continue;
        }
        std::size_t i = Hash(KeyAt(slot.at)) & mask;
        while (slots_[i].at != 0) {
            i = (i + 1) & mask;
        }
        // Only the slots move; the places they hold stay right because keys_ is untouched.
        slots_[i] = slot;
    }
}

UINT SectionKeys::Clash(std::string_view key, bool cut, Kind kind) const {
    const Slot* taken = key.empty() ? nullptr : Find(key);
    if (taken == nullptr) {
        return 0;
    }
    switch (kind) {
        case Kind::Code:
            return cut          ? IDS_SECTION_CODE_CUT_INTO_ANOTHER
                   : taken->cut ? IDS_SECTION_CODE_OF_A_CUT_ONE
                                : IDS_SECTION_CODE_OF_ANOTHER_ROW;
        case Kind::Name:
            return cut          ? IDS_SECTION_NAME_CUT_INTO_ANOTHER
                   : taken->cut ? IDS_SECTION_NAME_OF_A_CUT_ONE
                                : IDS_SECTION_NAME_OF_ANOTHER_ROW;
        case Kind::Parents:
            return IDS_SECTION_OBJECT_OF_ANOTHER_ROW;
    }
    return 0;
}

void SectionKeys::Take(std::string_view key, bool cut) {
    // The first taker's cut flag stays, and Clash later words its warning by it.
    if (key.empty() || Find(key) != nullptr) {
        return;
    }
    // At most half full, so that a look-up meets a free slot soon.
    if ((count_ + 1) * 2 > slots_.size()) {
        // The first key makes 64 slots; the 33rd, as 66 > 64, makes 128. This comes before the
        // probe below, whose mask depends on the size.
        Grow();
    }
    const auto length = static_cast<std::uint32_t>(key.size());
    // Taken before the append. The first key gets 1; if it has 5 bytes, the next gets 10, after 4
    // bytes of length and 5 of key.
    const auto at = static_cast<std::uint32_t>(keys_.size() + 1);
    keys_.append(reinterpret_cast<const char*>(&length), sizeof length).append(key);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash(key) & mask;
    while (slots_[i].at != 0) {
        i = (i + 1) & mask;
    }
    slots_[i] = {at, cut};
    ++count_;
}

}  // namespace tq
