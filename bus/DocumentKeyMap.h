#pragma once
// A map from keys (all six words, as DocumentKeyHash and DocumentKeySame see
// them) to a small value, for the indexes a folder tree rebuilds on every
// feed: the entries sit in one array (open addressing, linear probing), so a
// look-up reads one place in memory and filling it allocates nothing per key.
// A std::unordered_map allocates a node per key and follows two or three
// pointers per look-up, which with a hundred thousand folders is most of
// a feed's time. Looked up only: there is no walk over the entries.
#include "bus/DocumentKey.h"
#include <cstddef>
#include <utility>
#include <vector>

template <class Value>
class DocumentKeyMap {
public:
    struct Entry {
        DocumentKey first;
        Value second{};
        bool used = false;
    };
    using iterator = Entry*;
    using const_iterator = const Entry*;

    DocumentKeyMap() = default;
    DocumentKeyMap(const DocumentKeyMap&) = default;
    DocumentKeyMap& operator=(const DocumentKeyMap&) = default;
    DocumentKeyMap(DocumentKeyMap&& o) noexcept { swap(o); }
    DocumentKeyMap& operator=(DocumentKeyMap&& o) noexcept
    {
        DocumentKeyMap taken(std::move(o));
        swap(taken);
        return *this;
    }
    void swap(DocumentKeyMap& o) noexcept
    {
        m_entries.swap(o.m_entries);
        std::swap(m_mask, o.m_mask);
        std::swap(m_size, o.m_size);
    }

    // A key that is not there; find answers it for every key missing.
    iterator end() { return nullptr; }
    const_iterator end() const { return nullptr; }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    iterator find(const DocumentKey& key) { return const_cast<iterator>(std::as_const(*this).find(key)); }
    const_iterator find(const DocumentKey& key) const
    {
        if (m_size == 0) return end();
        for (std::size_t at = Home(key);; at = (at + 1) & m_mask) {
            const Entry& e = m_entries[at];
            if (!e.used) return end();
            if (DocumentKeySame()(e.first, key)) return &e;
        }
    }
    std::size_t count(const DocumentKey& key) const { return find(key) != end() ? 1 : 0; }

    // The key takes value, whether it was there or not.
    void insert_or_assign(const DocumentKey& key, Value value) { Slot(key).second = std::move(value); }
    Value& operator[](const DocumentKey& key) { return Slot(key).second; }

    // Room for n keys without growing.
    void reserve(std::size_t n)
    {
        if (n > Capacity() / 2) Grow(n);
    }
    // Keeps the array: a map filled again to the same size allocates nothing.
    void clear()
    {
        if (m_size == 0) return;
        for (Entry& e : m_entries) e = Entry();
        m_size = 0;
    }

private:
    std::size_t Capacity() const { return m_entries.size(); }
    std::size_t Home(const DocumentKey& key) const { return DocumentKeyHash()(key) & m_mask; }

    Entry& Slot(const DocumentKey& key)
    {
        // At most half full: a probe stays short.
        if (m_size + 1 > Capacity() / 2) Grow(m_size + 1);
        for (std::size_t at = Home(key);; at = (at + 1) & m_mask) {
            Entry& e = m_entries[at];
            if (!e.used) {
                e.first = key;
                e.used = true;
                ++m_size;
                return e;
            }
            if (DocumentKeySame()(e.first, key)) return e;
        }
    }

    void Grow(std::size_t keys)
    {
        std::size_t capacity = 16;
        while (capacity / 2 < keys) capacity *= 2;
        std::vector<Entry> old(capacity);
        old.swap(m_entries);
        m_mask = capacity - 1;
        m_size = 0;
        for (Entry& e : old)
            if (e.used) Slot(e.first).second = std::move(e.second);
    }

    std::vector<Entry> m_entries;
    std::size_t m_mask = 0;
    std::size_t m_size = 0;
};
