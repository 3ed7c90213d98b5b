#pragma once
// Small helpers several parts of Main share: opening a local file whose name
// may arrive with URL-style escapes, reading a whole file, and splitting
// comma-separated lists.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A file descriptor opened for reading; kInvalidFile when none.
using FileHandle = int;
inline constexpr FileHandle kInvalidFile = -1;

// Opens an existing regular file for reading: the path as given, then the
// path with its "%XX" escapes decoded. Never opens for writing, never
// creates, never blocks on a pipe. The caller closes it with CloseFile.
FileHandle OpenExistingFile(const QString& path);
void CloseFile(FileHandle file);
// True when OpenExistingFile finds the file.
bool FileExists(const QString& path);
// The path's "%XX" escapes decoded: each "%" with at least two characters
// after it becomes the byte whose value the hexadecimal number those two
// begin with gives (0 when they begin with no hexadecimal digit, which ends
// the name there); the decoded bytes are the file name as the system sees it.
QByteArray DecodeEscapedPath(const QString& path);
// The whole file; nullopt when it cannot be opened or read (an empty file
// gives an empty array).
std::optional<QByteArray> ReadFileBytes(const QString& path);

// The parts of text between the separators, in order; an empty text gives one
// empty part, a text ending with the separator an empty last part.
void SplitString(const QString& separator, const QString& text, QStringList& parts);
// SplitString, each part read as a decimal integer (leading blanks and a
// sign allowed, reading stops at the first other character, 0 without digits).
void SplitInts(const QString& separator, const QString& text, QList<int>& values);
