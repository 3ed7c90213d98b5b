/*
 * Gives the calling thread a mapped alternate signal stack and takes it away again in the
 * destructor. sigaltstack acts on the calling thread, so the object must be destroyed on the
 * thread that made it.
 */
#include "bus/ThreadSignalStack.h"
#include <sys/mman.h>
#include <unistd.h>

namespace {
size_t PageSize()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? size_t(page) : 4096;
}
}  // namespace

bool ThreadSignalStack::Present()
{
    stack_t now{};
    return ::sigaltstack(nullptr, &now) == 0 && !(now.ss_flags & SS_DISABLE) && now.ss_size >= kSize;
}

ThreadSignalStack::ThreadSignalStack()
{
    if (::sigaltstack(nullptr, &m_previous) != 0 || Present()) return;
    // A page without access below the stack: a handler that overruns it faults
    // at once instead of writing over whatever lies beneath.
    const size_t guard = PageSize();
    // With 4096-byte pages this maps 266240 bytes, and the stack starts at offset 4096, above the
    // guard.
    void* mapping = ::mmap(nullptr, guard + kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return;
    ::mprotect(mapping, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + guard;
    stack.ss_size = kSize;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(mapping, guard + kSize);
        return;
    }
    // Set only once the stack is installed, so after an early return the destructor leaves the
    // thread's stack alone.
    m_mapping = mapping;
    m_length = guard + kSize;
}

ThreadSignalStack::~ThreadSignalStack()
{
    if (!m_mapping) return;
    // The kernel must be pointed away from the mapping before it is unmapped.
    if (m_previous.ss_flags & SS_DISABLE) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    } else {
        m_previous.ss_flags = 0;
        ::sigaltstack(&m_previous, nullptr);
    }
    ::munmap(m_mapping, m_length);
}
