#pragma once
// Local files the editor uploads for its controls. Names come from the
// values of controls, which may have come from the server, so a file is
// read only when the user chose it in this editor (attached it or picked it
// in a control's file dialog): a stored "file:///…" text never makes the
// editor read a file of the user's disk.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

class LocalFiles {
public:
    // Files above this size are not read for upload.
    static constexpr qint64 kMaxBytes = 256 * 1024 * 1024;

    // The user chose this file.
    void Allow(const QString& path);
    bool Allowed(const QString& path) const;
    // A "file:///" address loses the scheme and its three slashes; a
    // "file://" one only the scheme, so a network path keeps its two
    // leading slashes.
    static QString StripScheme(const QString& name);
    // The file's bytes when it is one the user chose: tried as named, then
    // with its percent escapes decoded. Nothing for any other file, or one
    // that cannot be read or is too big.
    std::optional<QByteArray> Read(const QString& path) const;
    // The name under which Read would find the file.
    std::optional<QString> Find(const QString& path) const;

private:
    QSet<QString> m_allowed;
};
