#pragma once
// Identity of one object of a server or of a Main plug-in, and the record that
// Main and its plug-in libraries exchange. Both cross module boundaries by
// pointer, so their layouts are pinned.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

struct DocumentKey {
    std::int32_t id = 0;
    std::int32_t source = -1;  // -1: a server object; else names a Main plug-in
    std::int32_t extra = 0;
    std::int32_t id2 = 0;  // second triple: the server folder a plug-in tree hangs under
    std::int32_t source2 = -1;
    std::int32_t extra2 = 0;

    void Clear() { *this = DocumentKey(); }
    bool IsEmpty() const { return id == 0 && source == -1; }
    // Only id and source identify the object; the other words travel with it.
    bool operator==(const DocumentKey& o) const { return id == o.id && source == o.source; }
    bool operator!=(const DocumentKey& o) const { return !(*this == o); }
};
static_assert(sizeof(DocumentKey) == 24, "DocumentKey is six 32-bit words");
static_assert(offsetof(DocumentKey, id2) == 12);

// Hash and equality over all six words, for unordered maps whose keys must
// keep apart nodes that agree in id and source only (a plug-in's nodes grafted
// below two server folders).
struct DocumentKeyHash {
    std::size_t operator()(const DocumentKey& k) const noexcept
    {
        const std::int32_t words[] = {k.id, k.source, k.extra, k.id2, k.source2, k.extra2};
        std::uint64_t h = 0x9e3779b97f4a7c15ull;
        for (const std::int32_t w : words) {
            h ^= std::uint32_t(w);
            h *= 0xff51afd7ed558ccdull;
            h ^= h >> 32;
        }
        return std::size_t(h);
    }
};
struct DocumentKeySame {
    bool operator()(const DocumentKey& a, const DocumentKey& b) const noexcept
    {
        return a.id == b.id && a.source == b.source && a.extra == b.extra && a.id2 == b.id2 && a.source2 == b.source2 &&
               a.extra2 == b.extra2;
    }
};

using DocumentKeyList = std::vector<DocumentKey>;
// Same length and, position by position, equal id and source.
bool KeyListsEqual(const DocumentKeyList& a, const DocumentKeyList& b);

// Record between Main and its plug-ins. The two buffers live on the process
// heap (malloc/free) so either side may free what the other allocated.
struct PluginDataStruct {
    char16_t command[64];
    char16_t* text;
    std::int32_t textLength;  // characters in text
    void* data;
    std::int32_t dataLength;  // bytes in data
    void* hwnd;               // a window (QWidget*) to create a view in, or the one created

    // Drops the buffer pointers without freeing them (they were handed on).
    void Clear();
    // Frees both buffers; the lengths stay.
    void FreeBuffers();
    void SetText(const char16_t* chars, int length);
    void SetText(const QString& s) { SetText(reinterpret_cast<const char16_t*>(s.utf16()), int(s.size())); }
    QString GetText() const;
    // Zeroes the record and copies the command name (at most 64 units, zero-padded).
    void Prepare(const QString& commandName);
    QString Command() const;
};
static_assert(offsetof(PluginDataStruct, text) == 128);
static_assert(offsetof(PluginDataStruct, textLength) == 128 + sizeof(void*));
static_assert(offsetof(PluginDataStruct, hwnd) == 128 + 4 * sizeof(void*));
static_assert(sizeof(PluginDataStruct) == 128 + 5 * sizeof(void*), "PluginDataStruct layout");
