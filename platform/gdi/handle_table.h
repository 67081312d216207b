// Handles that stay unique and recognisably stale after their object is gone: a slot
// index plus a generation count, never a raw pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tq::gdi {

template <class T>
class HandleTable {
public:
    using Ptr = std::shared_ptr<T>;

    std::uintptr_t Add(Ptr obj) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            if (index >= kMaxSlots)
                return 0;
            slots_.push_back(Slot{});
        }
        Slot& s = slots_[index];
        s.gen = (s.gen + 1) & kGenMask;
        if (s.gen == 0)
            s.gen = 1;
        s.obj = std::move(obj);
        return Encode(index, s.gen);
    }

    Ptr Find(std::uintptr_t h) {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* s = Locate(h);
        return s ? s->obj : nullptr;
    }

    // Returns the object so that it dies outside the lock.
    Ptr Remove(std::uintptr_t h) {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* s = Locate(h);
        if (!s)
            return nullptr;
        Ptr obj = std::move(s->obj);
        s->obj = nullptr;
        free_.push_back(static_cast<std::uint32_t>(s - slots_.data()));
        return obj;
    }

private:
    static constexpr std::uint32_t kMaxSlots = 1u << 20;
    static constexpr std::uint32_t kGenMask = 0x7FF;
    struct Slot {
        Ptr obj;
        std::uint32_t gen = 0;
    };

    // A tag in the low bits tells our handles from small integers (colour indexes passed
    // as brushes) and from other tables' handles.
    std::uintptr_t Encode(std::uint32_t index, std::uint32_t gen) const {
        return ((static_cast<std::uintptr_t>(gen) << 20 | index) << 4) | tag_;
    }
    Slot* Locate(std::uintptr_t h) {
        if ((h & 0xF) != tag_)
            return nullptr;
        const std::uint32_t index = static_cast<std::uint32_t>((h >> 4) & (kMaxSlots - 1));
        const std::uint32_t gen = static_cast<std::uint32_t>((h >> 24) & kGenMask);
        if (index >= slots_.size() || gen == 0)
            return nullptr;
        Slot& s = slots_[index];
        if (s.gen != gen || !s.obj)
            return nullptr;
        return &s;
    }

public:
    explicit HandleTable(std::uintptr_t tag) : tag_(tag) {}

private:
    std::uintptr_t tag_;
    std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace tq::gdi
