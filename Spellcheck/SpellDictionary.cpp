/*
 * Wraps one Hunspell dictionary and converts text between QString and the dictionary's encoding.
 * Open checks the two files, has Hunspell load them, builds the codec from the encoding Hunspell
 * reports, and only then can decode the TRY letters into the alphabet. Afterwards Covers needs
 * just that alphabet, while Knows and Suggest pass each word through the codec to Hunspell. Open
 * returns an object only with a valid codec, so the other methods use it unchecked.
 */
#include "Spellcheck/SpellDictionary.h"
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <hunspell.hxx>
#include <iconv.h>

namespace {
// iconv_open reports failure with this value, not with null.
const iconv_t kNoConverter = iconv_t(-1);

// The names affix files use, as iconv spells them.
QByteArray IconvName(QByteArray set)
{
    // Upper case first, so the prefixes match however the file writes them: "microsoft-cp1251"
    // loses 12 characters and becomes "CP1251", "ISO8859-1" loses 8 and becomes "ISO-8859-1".
    set = set.trimmed().toUpper();
    if (set.startsWith("MICROSOFT-CP")) return "CP" + set.mid(12);
    if (set.startsWith("ISO8859-")) return "ISO-8859-" + set.mid(8);
    if (set == "TIS620-2533") return "TIS-620";
    return set;
}

bool Convert(iconv_t cd, const char* in, size_t inSize, std::string& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start after a failed call
    // Four bytes out for each byte in, plus 8: a 3-byte word gets 20. Should that be too little,
    // iconv fails and so does the conversion. After a failure out holds leftovers and must not be
    // used.
    out.assign(inSize * 4 + 8, '\0');
    char* inp = const_cast<char*>(in);
    size_t inLeft = inSize;
    char* outp = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) return false;
    // Flushes the converter: an encoding with shift states writes its closing sequence here.
    if (iconv(cd, nullptr, nullptr, &outp, &outLeft) == size_t(-1)) return false;
    // outLeft is the unused room, so this trims the padding.
    out.resize(out.size() - outLeft);
    return true;
}

// A file Hunspell may be handed: a regular file (or a link to one) of a
// bounded size that we can read.
bool UsableFile(const QString& path, QString* why)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *why = QStringLiteral("%1 is not there").arg(path);
        return false;
    }
    if (!info.isFile()) {
        *why = QStringLiteral("%1 is not a regular file").arg(path);
        return false;
    }
    if (!info.isReadable()) {
        *why = QStringLiteral("%1 cannot be read").arg(path);
        return false;
    }
    if (info.size() > SpellDictionary::kMaxFileSize) {
        *why = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(SpellDictionary::kMaxFileSize);
        return false;
    }
    return true;
}

// The value of the affix file's first line that starts with the keyword.
QByteArray AffixValue(const QByteArray& affix, const QByteArray& keyword)
{
    qsizetype from = 0;
    while (from < affix.size()) {
        qsizetype end = affix.indexOf('\n', from);
        if (end < 0) end = affix.size();
        const QByteArray line = affix.mid(from, end - from).trimmed();
        // A blank must follow the keyword, so "TRY" does not match a line that begins "TRYX".
        if (line.startsWith(keyword) && line.size() > keyword.size() &&
            (line[keyword.size()] == ' ' || line[keyword.size()] == '\t'))
            return line.mid(keyword.size()).trimmed();
        from = end + 1;
    }
    return {};
}
}  // namespace

DictionaryCodec::DictionaryCodec(const QByteArray& setName)
{
    const QByteArray name = IconvName(setName);
    if (name == "UTF-8" || name == "UTF8") {
        m_utf8 = true;
        return;
    }
    iconv_t to = iconv_open(name.constData(), "UTF-8");
    iconv_t from = iconv_open("UTF-8", name.constData());
    // A failed converter stays null, which Valid() tests. If only one direction opened, the codec
    // is invalid but the destructor still closes that one.
    if (to != kNoConverter) m_to = to;
    if (from != kNoConverter) m_from = from;
}

DictionaryCodec::~DictionaryCodec()
{
    if (m_to) iconv_close(iconv_t(m_to));
    if (m_from) iconv_close(iconv_t(m_from));
}

std::optional<std::string> DictionaryCodec::Encode(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (m_utf8) return utf8.toStdString();
    if (!Valid()) return std::nullopt;
    std::string out;
    if (!Convert(iconv_t(m_to), utf8.constData(), size_t(utf8.size()), out)) return std::nullopt;
    return out;
}

std::optional<QString> DictionaryCodec::Decode(const std::string& bytes)
{
    std::string utf8;
    if (m_utf8) {
        utf8 = bytes;
    } else if (!Valid() || !Convert(iconv_t(m_from), bytes.data(), bytes.size(), utf8)) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Defined here because the header only declares Hunspell, and unique_ptr needs the complete type
// to delete it.
SpellDictionary::~SpellDictionary() = default;

std::unique_ptr<SpellDictionary> SpellDictionary::Open(const QString& folder, const QString& language, QString* why)
{
    const QString base = folder + u'/' + language;
    const QString affPath = base + QStringLiteral(".aff");
    const QString dicPath = base + QStringLiteral(".dic");
    if (!UsableFile(affPath, why) || !UsableFile(dicPath, why)) return nullptr;
    QFile affFile(affPath);
    if (!affFile.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("%1: %2").arg(affPath, affFile.errorString());
        return nullptr;
    }
    // Checked again on the open file: the path may have changed in between.
    if (affFile.size() > kMaxFileSize) {
        *why = QStringLiteral("%1 is larger than %2 bytes").arg(affPath).arg(kMaxFileSize);
        return nullptr;
    }
    const QByteArray affix = affFile.read(kMaxFileSize);
    affFile.close();

    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SpellDictionary> d(new SpellDictionary);
    d->m_language = language;
    d->m_hunspell =
        std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(), QFile::encodeName(dicPath).constData());
    // Hunspell's own reading of SET (ISO8859-1 when the file names none).
    const QByteArray set = QByteArray::fromStdString(d->m_hunspell->get_dict_encoding());
    d->m_codec = std::make_unique<DictionaryCodec>(set);
    if (!d->m_codec->Valid()) {
        *why = QStringLiteral("%1 names the encoding \"%2\", which cannot be converted")
                   .arg(affPath, QString::fromLatin1(set));
        return nullptr;
    }
    // With no TRY line, or one that does not decode, the alphabet stays empty and Covers accepts
    // every word.
    if (const QByteArray tryLetters = AffixValue(affix, "TRY"); !tryLetters.isEmpty()) {
        if (const auto letters = d->m_codec->Decode(tryLetters.toStdString())) {
            // Whole code points, so a letter outside the basic plane is not split into surrogates.
            // Lower case here must match the lowering in Covers.
            for (const char32_t c : letters->toUcs4())
                if (QChar::isLetter(c)) d->m_alphabet.insert(QChar::toLower(c));
        }
    }
    return d;
}

bool SpellDictionary::Covers(QStringView word) const
{
    if (m_alphabet.isEmpty()) return true;
    // One shared letter is enough, so a word mixing two scripts can be covered by two
    // dictionaries.
    for (const char32_t c : word.toUcs4())
        if (QChar::isLetter(c) && m_alphabet.contains(QChar::toLower(c))) return true;
    return false;
}

bool SpellDictionary::Knows(const QString& word)
{
    const auto bytes = m_codec->Encode(word);
    // A word the encoding cannot hold is unknown without asking Hunspell.
    return bytes && m_hunspell->spell(*bytes);
}

QStringList SpellDictionary::Suggest(const QString& word)
{
    QStringList out;
    const auto bytes = m_codec->Encode(word);
    if (!bytes) return out;
    // A suggestion that does not decode is left out and the others still count.
    for (const std::string& s : m_hunspell->suggest(*bytes))
        if (const auto text = m_codec->Decode(s)) out << *text;
    return out;
}
