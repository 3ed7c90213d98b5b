#include "Main/model/server/FrameCaches.h"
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

namespace {
// The purge before a store: the expired entries (at or before now) always go;
// while `bound` or more remain, the next band of those expiring soonest goes,
// each band a ninth wider than the last (60, 67, 75, 84 ... seconds).
template <class Data, class Expiry>
void PurgeInBands(Data& data, Expiry& expiry, std::int64_t now, size_t bound)
{
    std::int64_t threshold = now;
    std::int64_t step = 60;
    do {
        for (auto it = expiry.begin(); it != expiry.end();) {
            if (it->second <= threshold) {
                data.erase(it->first);
                it = expiry.erase(it);
            } else {
                ++it;
            }
        }
        threshold += step;
        step = (step + 1) * 10 / 9;
    } while (data.size() >= bound);
}

}  // namespace

// ---------------------------------------------------------- TimedRecordCache

template <class Key, class Less>
bool TimedRecordCache<Key, Less>::Contains(const Key& key)
{
    const auto it = m_expiry.find(key);
    if (it == m_expiry.end()) return false;
    if (it->second >= m_clock()) return true;
    m_expiry.erase(it);
    m_data.erase(key);
    return false;
}

template <class Key, class Less>
XmlElement TimedRecordCache<Key, Less>::Get(const Key& key)
{
    const auto it = m_data.find(key);
    if (it == m_data.end()) return XmlElement();
    m_expiry[key] = m_clock() + kLifetime;
    return it->second;
}

template <class Key, class Less>
void TimedRecordCache<Key, Less>::Store(const Key& key, const XmlElement& record)
{
    const std::int64_t now = m_clock();
    PurgeInBands(m_data, m_expiry, now, kBound);
    m_data[key] = record;
    m_expiry[key] = now + kLifetime;
}

template <class Key, class Less>
void TimedRecordCache<Key, Less>::Remove(const Key& key)
{
    m_data.erase(key);
    m_expiry.erase(key);
}

template <class Key, class Less>
void TimedRecordCache<Key, Less>::Clear()
{
    m_data.clear();
    m_expiry.clear();
}

template class TimedRecordCache<DocumentKey, CacheKeyLess>;
template class TimedRecordCache<KeyedElement>;

// ---------------------------------------------------------------- TimedCache

bool CacheKeyLess::operator()(const DocumentKey& a, const DocumentKey& b) const
{
    return std::tie(a.id, a.source, a.id2, a.source2) < std::tie(b.id, b.source, b.id2, b.source2);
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

// ---------------------------------------------------------- GridResponseCache

bool KeyedElement::operator<(const KeyedElement& o) const
{
    const auto a = std::tie(key.id, key.source, key.id2, key.source2);
    const auto b = std::tie(o.key.id, o.key.source, o.key.id2, o.key.source2);
    if (a != b) return a < b;
    return text < o.text;
}

void GridResponseCache::ForgetFolder(const DocumentKey& folder)
{
    const auto forget = [&](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            if (it->first.key.id == folder.id && it->first.key.source == folder.source)
                it = map.erase(it);
            else
                ++it;
        }
    };
    forget(m_data);
    forget(m_expiry);
}

// ------------------------------------------------------ per-session caches

namespace {
std::map<BusHandle, TimedCache>& DocumentCaches()
{
    static std::map<BusHandle, TimedCache> caches;
    return caches;
}
std::map<BusHandle, GridResponseCache>& FolderDataCaches()
{
    static std::map<BusHandle, GridResponseCache> caches;
    return caches;
}
std::map<BusHandle, std::map<int, XmlElement>>& TemplateStates()
{
    static std::map<BusHandle, std::map<int, XmlElement>> states;
    return states;
}
}  // namespace

TimedCache& Main::DocumentCache(BusHandle session) { return DocumentCaches()[session]; }
GridResponseCache& Main::FolderDataCache(BusHandle session) { return FolderDataCaches()[session]; }
XmlElement& Main::GridTemplateState(BusHandle session, int templateId) { return TemplateStates()[session][templateId]; }

void Main::DropSessionCaches(BusHandle session)
{
    DocumentCaches().erase(session);
    FolderDataCaches().erase(session);
    TemplateStates().erase(session);
}
