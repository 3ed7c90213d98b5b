#include "Spellcheck/PersonalWords.h"
#include "Spellcheck/SpellWords.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
bool IsCapitalised(const QString& w) { return w.size() > 1 && w[0].isUpper() && w.mid(1) == w.mid(1).toLower(); }
bool IsAllUpper(const QString& w) { return w == w.toUpper() && w != w.toLower(); }
}  // namespace

void PersonalWords::Load()
{
    m_order.clear();
    m_words.clear();
    m_blocked.clear();
    if (m_path.isEmpty()) {
        m_blocked = QStringLiteral("there is no configuration folder for the list of own words");
        return;
    }
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink()) return;  // nothing added yet
    if (!info.isFile()) {
        m_blocked = QStringLiteral("%1 is not a regular file").arg(m_path);
        qWarning("Spellcheck: %s; own words are not read and none are kept", qUtf8Printable(m_blocked));
        return;
    }
    if (info.size() > kMaxFileSize) return PutAside(QStringLiteral("larger than %1 bytes").arg(kMaxFileSize));
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_blocked = QStringLiteral("%1: %2").arg(m_path, file.errorString());
        qWarning("Spellcheck: %s; own words are not read and none are kept", qUtf8Printable(m_blocked));
        return;
    }
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    file.close();
    if (bytes.size() > kMaxFileSize) return PutAside(QStringLiteral("larger than %1 bytes").arg(kMaxFileSize));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return PutAside(QStringLiteral("not UTF-8 text"));
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty()) continue;
        const QString word = line.toString();
        if (!SpellWords::IsKeepable(word)) return PutAside(QStringLiteral("line %1 is not one word").arg(lineNumber));
        if (!m_words.contains(word)) {
            m_words.insert(word);
            m_order << word;
        }
    }
}

void PersonalWords::PutAside(const QString& why)
{
    m_order.clear();
    m_words.clear();
    QString aside = m_path + QStringLiteral(".damaged");
    for (int n = 1; QFileInfo::exists(aside) && n < 100; ++n) aside = m_path + QStringLiteral(".damaged.%1").arg(n);
    if (QFileInfo::exists(aside) || !QFile::rename(m_path, aside)) {
        m_blocked = QStringLiteral("%1 is damaged (%2) and could not be put aside").arg(m_path, why);
        qWarning("Spellcheck: %s; own words are not read and none are kept", qUtf8Printable(m_blocked));
        return;
    }
    qWarning("Spellcheck: the list of own words %s is damaged (%s); it is kept as %s and a new list begins",
             qUtf8Printable(m_path), qUtf8Printable(why), qUtf8Printable(aside));
}

bool PersonalWords::Knows(const QString& word) const
{
    if (m_words.isEmpty()) return false;
    if (m_words.contains(word)) return true;
    const bool capitalised = IsCapitalised(word);
    const bool allUpper = !capitalised && IsAllUpper(word);
    if (!capitalised && !allUpper) return false;
    if (m_words.contains(word.toLower())) return true;
    // "WORD" for a kept "Word".
    return allUpper && m_words.contains(word.left(1) + word.mid(1).toLower());
}

bool PersonalWords::Add(const QString& word, QString* error)
{
    if (!m_blocked.isEmpty()) {
        *error = m_blocked;
        return false;
    }
    if (m_words.contains(word)) return true;
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("the folder %1 cannot be made").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(m_path, file.errorString());
        return false;
    }
    QByteArray text;
    for (const QString& w : m_order) text += w.toUtf8() + '\n';
    text += word.toUtf8() + '\n';
    if (file.write(text) != text.size() || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(m_path, file.errorString());
        return false;
    }
    m_words.insert(word);
    m_order << word;
    return true;
}
