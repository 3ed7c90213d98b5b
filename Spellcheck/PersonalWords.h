#pragma once
// The user's own words: a plain UTF-8 file, one word a line, in the user's
// configuration folder. Read once when the module loads, rewritten whole
// (atomically: a new file beside it renamed over it) when a word is added. It
// is read and written only as a regular file of the user, never through a
// link: a link, a FIFO or another user's file where the list belongs is left
// alone and adding a word is refused with the reason. A file that is not a
// word list — too large, not UTF-8, a line that is no word — is reported on
// stderr and put aside as "<name>.damaged" (never rewritten), and the list
// starts empty; a file that cannot be read or put aside is left alone and no
// word is added.
#include <QSet>
#include <QString>
#include <QStringList>

class PersonalWords {
public:
    // A list of a few thousand words is a few tens of kilobytes.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    explicit PersonalWords(QString path = QString()) : m_path(std::move(path)) {}
    void Load();
    const QString& Path() const { return m_path; }
    int Count() const { return int(m_words.size()); }
    // With the dictionaries' rules for letter case: a word kept in lower case
    // is known also capitalised and in capitals, a capitalised one also in
    // capitals; anything else only as kept.
    bool Knows(const QString& word) const;
    // Adds the word (already checked to be one) and writes the file; false
    // with *error when it cannot be kept.
    bool Add(const QString& word, QString* error);

private:
    void PutAside(const QString& why);

    QString m_path;
    QStringList m_order;  // as added, so the file reads in the user's order
    QSet<QString> m_words;
    QString m_blocked;  // why nothing can be written, empty when words can be added
};
