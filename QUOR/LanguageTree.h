#pragma once
// All translations of the program: languages, then contexts (bus module
// names), then keys. Filled from UTF-16 language files on the GUI thread and
// read by translation requests from any thread.
#include "xml/XmlElement.h"
#include <QString>
#include <QStringList>
#include <shared_mutex>

class CLanguageTree {
public:
    enum class LoadResult { Loaded, Missing, Unreadable, Refused };

    // Largest language file read; real ones are a few tens of KiB.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    // Reads one language file and merges it in; a later file wins per key.
    // Only a regular file (a link is followed to one) of at most MaxFileBytes
    // is read; a FIFO, device, folder or bigger file is Refused unopened or
    // unread, with the reason in *why.
    LoadResult LoadFile(const QString& path, QString* why = nullptr);
    // Merges the UTF-16 little-endian bytes of one language file.
    void MergeBytes(const QByteArray& bytes);

    // The translation of text for a module context in the active language;
    // numbers, unknown keys and empty translations come back as they are.
    QString Translate(const QString& context, const QString& text) const;
    // The same in a given language.
    QString TranslateIn(const QString& language, const QString& context, const QString& text) const;

    QStringList Languages() const;
    // The code itself when the tree has that language with at least one
    // context, else the first language of the tree (empty when none is loaded).
    QString Resolve(const QString& code) const;

    QString Active() const;
    void SetActive(const QString& code);

    // A copy of the whole tree.
    XmlElement Snapshot() const;

private:
    QString LookupLocked(const QString& language, const QString& context, const QString& text) const;

    mutable std::shared_mutex m_lock;
    XmlElement m_tree;  // named "root"
    QString m_active;
};
