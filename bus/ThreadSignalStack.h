#pragma once
// A thread's own alternate signal stack while the object lives. A thread the
// program starts makes one first thing in its body: a thread that overflows its
// stack can then still run the crash handler, which needs a stack of its own.
// The kernel gives a new thread none (the main thread's is set at start).
// A stack already there that is at least as large (a sanitizer's) is left in
// place; a smaller one is put back when the object goes.
#include <cstddef>
#include <signal.h>

class ThreadSignalStack {
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

    // The size of each stack made here: the crash report writes from buffers on it.
    static constexpr size_t kSize = 256 * 1024;
    // Whether the calling thread has an alternate signal stack of at least kSize.
    static bool Present();

private:
    void* m_mapping = nullptr;  // guard page and stack; null when nothing was made
    size_t m_length = 0;
    stack_t m_previous{};
};
