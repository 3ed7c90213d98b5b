#include "Main/server/FrameCaches.h"
#include <QDateTime>
#include <algorithm>
#include <limits>
#include <tuple>

std::int64_t Main::SystemSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// ------------------------------------------------------------ TimedListCache

void TimedListCache::Store(const IdNameList& list, int kind)
{
    m_lists[kind] = list;
    m_expiry[kind] = Now() + kLifetime;
}

IdNameList TimedListCache::Get(int kind) const
{
    const auto it = m_lists.find(kind);
    return it == m_lists.end() ? IdNameList() : it->second;
}

std::int64_t TimedListCache::Expiry(int kind) const
{
    const auto it = m_expiry.find(kind);
    return it == m_expiry.end() ? 0 : it->second;
}

void TimedListCache::Invalidate(int kind)
{
    m_expiry[kind] = 0;
    m_lists[kind].clear();
}

// ---------------------------------------------------------------- TimedCache

bool CacheKeyLess::operator()(const DocumentKey& a, const DocumentKey& b) const
{
    return std::tie(a.id, a.source, a.id2, a.source2) < std::tie(b.id, b.source, b.id2, b.source2);
}

bool TimedCache::Contains(const DocumentKey& key)
{
    const auto it = m_expiry.find(key);
    if (it == m_expiry.end()) return false;
    if (it->second >= m_clock()) return true;
    m_expiry.erase(it);
    m_data.erase(key);
    return false;
}

XmlElement TimedCache::Get(const DocumentKey& key)
{
    const auto it = m_data.find(key);
    if (it == m_data.end()) return XmlElement();
    m_expiry[key] = m_clock() + kLifetime;
    return it->second;
}

void TimedCache::Store(const DocumentKey& key, const XmlElement& record)
{
    const std::int64_t now = m_clock();
    for (auto it = m_expiry.begin(); it != m_expiry.end();) {
        if (it->second < now) {  // expired: earlier than now, as Contains has it
            m_data.erase(it->first);
            it = m_expiry.erase(it);
        } else {
            ++it;
        }
    }
    while (m_expiry.size() >= kBound) {
        const auto soonest = std::min_element(m_expiry.begin(), m_expiry.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
        m_data.erase(soonest->first);
        m_expiry.erase(soonest);
    }
    m_data[key] = record;
    m_expiry[key] = now + kLifetime;
}

void TimedCache::Clear()
{
    m_data.clear();
    m_expiry.clear();
}

void Main::ForgetCachedDocument(TimedCache& cache, const DocumentKey& key)
{
    // The smallest key of that id and source; its run ends at the first key
    // with another id or source.
    DocumentKey first;
    first.id = key.id;
    first.source = key.source;
    first.id2 = std::numeric_limits<std::int32_t>::min();
    first.source2 = std::numeric_limits<std::int32_t>::min();
    const auto forget = [&](auto& map) {
        auto it = map.lower_bound(first);
        auto end = it;
        while (end != map.end() && end->first.id == key.id && end->first.source == key.source) ++end;
        map.erase(it, end);
    };
    forget(cache.m_data);
    forget(cache.m_expiry);
}

// ------------------------------------------------------ per-session caches

namespace {
std::map<BusHandle, TimedCache>& DocumentCaches()
{
    static std::map<BusHandle, TimedCache> caches;
    return caches;
}
std::map<BusHandle, TimedCache>& FolderDataCaches()
{
    static std::map<BusHandle, TimedCache> caches;
    return caches;
}
}  // namespace

TimedCache& Main::DocumentCache(BusHandle session) { return DocumentCaches()[session]; }
TimedCache& Main::FolderDataCache(BusHandle session) { return FolderDataCaches()[session]; }

void Main::DropSessionCaches(BusHandle session)
{
    DocumentCaches().erase(session);
    FolderDataCaches().erase(session);
}
