// Text that leaves nothing behind in memory it gives up: what a field holds may be a password,
// so a buffer is zeroed before it is freed, and characters a change drops are zeroed where
// they lay.
#pragma once

#include <string.h>

#include <cstddef>
#include <memory>
#include <string>

namespace tq {

template <class T, class Base = std::allocator<T>>
struct WipingAllocator : Base {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = WipingAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
    };
    WipingAllocator() = default;
    template <class U, class B>
    WipingAllocator(const WipingAllocator<U, B>& other) noexcept : Base(static_cast<const B&>(other)) {}

    T* allocate(std::size_t n) { return Base::allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        explicit_bzero(p, n * sizeof(T));
        Base::deallocate(p, n);
    }
    friend bool operator==(const WipingAllocator&, const WipingAllocator&) { return true; }
};

using WipedText = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// Zeroes the whole buffer, spare capacity included (a short text lives inside the string
// object itself, which no allocator sees freed), and empties the text.
template <class Text>
void WipeText(Text& text) {
    text.resize(text.capacity());
    explicit_bzero(text.data(), text.size());
    text.clear();
}

// std::string::replace, with the characters a shorter result leaves past its end zeroed.
template <class Text>
void ReplaceWiped(Text& text, std::size_t pos, std::size_t count, const char* with, std::size_t length) {
    const std::size_t before = text.size();
    text.replace(pos, count, with, length);
    if (text.size() < before) {
        // Appending within the capacity writes over the stale tail in place; no reallocation.
        const std::size_t dropped = before - text.size();
        text.append(dropped, '\0');
        text.resize(text.size() - dropped);
    }
}

}  // namespace tq
