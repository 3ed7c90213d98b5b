#pragma once
// What a seam keeps: the one responder a test sets and the requests it
// answered, behind one lock (any thread may ask). The modal seam and the
// menu seam each hold one.
#include <QList>
#include <mutex>
#include <utility>

template <class Responder, class Request>
class SeamState {
public:
    // Sets the responder (an empty one: the real thing again); the old one.
    Responder Set(Responder responder)
    {
        std::lock_guard lock(m_lock);
        Responder old = std::move(m_responder);
        m_responder = std::move(responder);
        return old;
    }
    bool Has() const
    {
        std::lock_guard lock(m_lock);
        return bool(m_responder);
    }
    // A copy, to be called without the lock held.
    Responder Get() const
    {
        std::lock_guard lock(m_lock);
        return m_responder;
    }
    void Keep(Request request)
    {
        std::lock_guard lock(m_lock);
        m_shown.append(std::move(request));
    }
    QList<Request> Shown() const
    {
        std::lock_guard lock(m_lock);
        return m_shown;
    }
    void ClearShown()
    {
        std::lock_guard lock(m_lock);
        m_shown.clear();
    }

private:
    mutable std::recursive_mutex m_lock;
    Responder m_responder;
    QList<Request> m_shown;
};
