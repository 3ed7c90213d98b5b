#pragma once
// What a page of the window hands over: its file filters, the ids it names
// and the files it uploads.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace Main {
// A page's file filter ("Text|*.txt;*.log|All|*.*||") as file dialog filters;
// none when it names no patterns.
QStringList FileDialogFilters(const QString& filter);
// Files above this size are refused before they are read: the wire takes no
// larger payload.
constexpr qint64 kMaxUploadBytes = 256LL * 1024 * 1024;
// The name a file is uploaded under: its path without the folders.
QString UploadName(const QString& path);
// An id a page passes: a whole decimal number in the int range, blanks
// around it allowed; nothing for any other text ("1e99", "1.5", "12abc",
// "", an overflowing number): a page's id is refused, never rounded.
std::optional<int> PageId(const QString& text);
}  // namespace Main
