#pragma once
// The caches that keep a connection window from asking the server again for
// data that rarely changes: the window's short choice lists (TimedListCache),
// and the module-wide document caches of every session, which the document
// lists and the preview fill and the window thins out when documents change.
//
// Threads: GUI thread only, as every user of them runs there; no lock.
#include "bus/DataStruct.h"
#include "Main/model/server/ServerRecords.h"
#include "xml/XmlElement.h"
#include <cstdint>
#include <functional>
#include <map>

// Seconds since 1970; tests put a clock of their own in its place.
using SecondsClock = std::function<std::int64_t()>;
namespace Main {
std::int64_t SystemSeconds();
}  // namespace Main

// A window's choice lists by kind, each fresh for 600 seconds after it was
// stored. A kind never stored has expiry 0 and an empty list.
class TimedListCache {
public:
    static constexpr std::int64_t kLifetime = 600;

    explicit TimedListCache(SecondsClock clock = Main::SystemSeconds) : m_clock(std::move(clock)) {}

    // The list of kind, fresh until now + 600 s.
    void Store(const IdNameList& list, int kind);
    // A copy of the stored list; empty for a kind never stored.
    IdNameList Get(int kind) const;
    // Until when the list counts as fresh; the caller fetches again once the
    // current time is later than this.
    std::int64_t Expiry(int kind) const;
    // Empties the list and lets it expire at once, so the next use fetches.
    void Invalidate(int kind);
    std::int64_t Now() const { return m_clock(); }

private:
    SecondsClock m_clock;
    std::map<int, IdNameList> m_lists;
    std::map<int, std::int64_t> m_expiry;
};

// Keys of the document caches: id, source, then the second triple's id and
// source. The third word of each triple takes no part, and all entries of
// one id and source lie together.
struct CacheKeyLess {
    bool operator()(const DocumentKey& a, const DocumentKey& b) const;
};

// XML records by key, each kept 600 seconds after it was stored or last
// read, at most 50 of them: the store both document caches are.
//
// A store first drops what has expired; when 50 or more entries remain it
// drops, in widening bands (the next 60 s, the next 127 s, 202 s, ...), the
// entries that would expire soonest, until fewer than 50 are left.
template <class Key, class Less = std::less<Key>>
class TimedRecordCache {
public:
    static constexpr std::int64_t kLifetime = 600;
    static constexpr size_t kBound = 50;

    explicit TimedRecordCache(SecondsClock clock = Main::SystemSeconds) : m_clock(std::move(clock)) {}

    // True when the key is held and its expiry is not before now; an expired
    // entry goes and gives false.
    bool Contains(const Key& key);
    // A copy of the record, renewed for 600 s; an empty "root" element (and
    // nothing created) for a key not held. Callers ask Contains first.
    XmlElement Get(const Key& key);
    // Drops the expired entries and, while 50 or more remain, the ones that
    // expire soonest; then keeps a copy of record under key for 600 s.
    void Store(const Key& key, const XmlElement& record);
    void Remove(const Key& key);
    void Clear();
    size_t Size() const { return m_data.size(); }

protected:
    SecondsClock m_clock;
    std::map<Key, XmlElement, Less> m_data;
    std::map<Key, std::int64_t, Less> m_expiry;
};

class TimedCache;
namespace Main {
void ForgetCachedDocument(TimedCache& cache, const DocumentKey& key);
}  // namespace Main

// Documents by document key.
class TimedCache : public TimedRecordCache<DocumentKey, CacheKeyLess> {
public:
    using TimedRecordCache::TimedRecordCache;

private:
    friend void Main::ForgetCachedDocument(TimedCache& cache, const DocumentKey& key);
};

// A grid request as a cache key: the folder asked for and the whole request
// (folder element with "sort", "where", "limit" and "fields"). Ordered by the
// key's id, source, second id and second source, then the request's text.
struct KeyedElement {
    KeyedElement() = default;
    KeyedElement(const DocumentKey& k, const XmlElement& d) : key(k), data(d), text(d.ToString()) {}
    DocumentKey key;
    XmlElement data;
    QString text;  // data written out once, for the order
    bool operator<(const KeyedElement& o) const;
};

// The data replies of the document lists of one session, by request.
class GridResponseCache : public TimedRecordCache<KeyedElement> {
public:
    using TimedRecordCache::TimedRecordCache;

    // Every entry of that folder's id and source, whatever its request.
    void ForgetFolder(const DocumentKey& folder);
};

namespace Main {
// Removes every entry whose key has key's id and source, whatever its other
// words: after a document was deleted, written or moved, or the server
// announced a change.
void ForgetCachedDocument(TimedCache& cache, const DocumentKey& key);
// The same for a folder's grid replies, whatever their request.
inline void ForgetCachedDocument(GridResponseCache& cache, const DocumentKey& folder) { cache.ForgetFolder(folder); }

// The session's cache of documents (the preview's reads) and of folder data
// (the lists' grid replies); made empty on first use.
TimedCache& DocumentCache(BusHandle session);
GridResponseCache& FolderDataCache(BusHandle session);
// What the lists learnt of a session's grid template: "hasFilter" ("yes",
// "no", empty until a reply was applied), "showfilter", "data". Made empty on
// first use.
XmlElement& GridTemplateState(BusHandle session, int templateId);
// Takes the session's entries out of every module-wide map (documents, grid
// replies, grid template states): when the session closes, or when the
// server announced a change to any document.
void DropSessionCaches(BusHandle session);
}  // namespace Main
