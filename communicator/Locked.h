#pragma once
// A short piece of work under a lock, its result a copy taken while the lock
// is held: the getters and setters of fields one mutex guards stay one line
// each and cannot forget the lock.
#include <mutex>

template <class Mutex, class Work>
auto Locked(Mutex& mutex, Work&& work)
{
    std::lock_guard lock(mutex);
    return work();
}
