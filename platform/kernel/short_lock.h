// A lock for sections of a few dozen instructions taken by the hundred thousand: the memory
// blocks and handles a model's reading makes. Taken without a rival it costs one atomic exchange
// and one store, where a mutex also pays a call into the thread library and its checks of the
// mutex's kind, which was a third of what making a text's block cost. It excludes as a mutex
// does: a thread that finds it held spins a little, then yields the processor, so a holder that
// was preempted (or a long section, a large block copied) gets on. Not recursive, no owner, not
// fair: for short sections only. Usable with std::lock_guard, and constant-initialised, so a
// lock of static duration needs no guard.
#pragma once

#include <atomic>
#include <thread>

namespace tq::kernel {

class ShortLock {
public:
    constexpr ShortLock() = default;
    ShortLock(const ShortLock&) = delete;
    ShortLock& operator=(const ShortLock&) = delete;

    void lock() {
        while (held_.exchange(true, std::memory_order_acquire))
            WaitForRelease();
    }
    bool try_lock() {
        return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire);
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    // Reads only while the lock is held, so that the waiters do not take the line from the holder.
    void WaitForRelease() const {
        for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins) {
            if (spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            } else {
                std::this_thread::yield();
            }
        }
    }

    std::atomic<bool> held_{false};
};

}  // namespace tq::kernel
