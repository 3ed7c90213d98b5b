#pragma once
// The help's keyword index: "doc/users/index.xml" beside the program names
// the page of each keyword,
//   <index>
//     <entry keyword="rules" page="/doc/users/core/rules/index.htm"/>
//   </index>
// Keywords are compared without regard to case; the first entry wins.
#include <QString>

namespace HelpIndex {
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
// The page of keyword in the index file; empty when the file is missing,
// unreadable, too big or has no such keyword.
QString Lookup(const QString& indexFile, const QString& keyword);
// The same over the index text itself.
QString LookupIn(const QString& indexText, const QString& keyword);
}  // namespace HelpIndex
