#pragma once
// One Hunspell dictionary (<folder>/<language>.aff + .dic) with the text
// conversions its affix file's SET asks for: Hunspell takes and gives bytes
// in the dictionary's own encoding, so a word goes in converted and a
// suggestion comes back converted. Not thread-safe: Hunspell keeps state
// between calls, and so do the converters; the owner serialises every call.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>
#include <string>

class Hunspell;

// Text to and from a dictionary's encoding (iconv for everything but UTF-8).
class DictionaryCodec {
public:
    // setName as an affix file writes it ("UTF-8", "KOI8-R", "ISO8859-1",
    // "microsoft-cp1251"); Valid() is false when the converter does not know it.
    explicit DictionaryCodec(const QByteArray& setName);
    ~DictionaryCodec();
    DictionaryCodec(const DictionaryCodec&) = delete;
    DictionaryCodec& operator=(const DictionaryCodec&) = delete;

    bool Valid() const { return m_utf8 || (m_to != nullptr && m_from != nullptr); }
    // nullopt when the encoding cannot hold one of the characters: such a
    // word is none of this dictionary's.
    std::optional<std::string> Encode(const QString& text);
    std::optional<QString> Decode(const std::string& bytes);

private:
    bool m_utf8 = false;
    void* m_to = nullptr;    // iconv_t, UTF-8 to the encoding
    void* m_from = nullptr;  // iconv_t, the encoding to UTF-8
};

class SpellDictionary {
public:
    // Larger files are nobody's dictionary (the Russian one is 3.4 MB).
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    // The dictionary of language in folder; null when it is not there or
    // cannot be used, *why saying which.
    static std::unique_ptr<SpellDictionary> Open(const QString& folder, const QString& language, QString* why);
    ~SpellDictionary();

    const QString& Language() const { return m_language; }
    // Whether the dictionary speaks to the word at all: one of its letters is
    // in the dictionary's alphabet (the letters its affix file's TRY lists).
    // A dictionary that lists none covers every word.
    bool Covers(QStringView word) const;
    bool Knows(const QString& word);
    QStringList Suggest(const QString& word);

private:
    SpellDictionary() = default;

    QString m_language;
    std::unique_ptr<Hunspell> m_hunspell;
    std::unique_ptr<DictionaryCodec> m_codec;
    QSet<char32_t> m_alphabet;  // lower-case letters; empty: every word is covered
};
