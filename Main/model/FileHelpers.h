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

namespace Main {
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
}  // namespace Main
// Why ReadBoundedFile gave no content.
enum class FileReadError {
    None,
    Missing,     // no such file
    NotRegular,  // a folder, FIFO, device or socket (after following links)
    TooLarge,    // more bytes than the caller's bound
    Unreadable,  // not permitted, or reading failed
};

struct FileReadResult {
    std::optional<QByteArray> bytes;  // nullopt on failure, never zeros
    FileReadError error = FileReadError::None;
};

namespace Main {
// Reads the file at path (as given, links followed) whole, but only when it
// is a regular file of at most maxBytes. The kind is checked before the file
// is opened, so a FIFO never blocks and a device is never read, and again on
// the open descriptor, which never waits for a writer; a file that grows past
// the bound while it is read is refused too. Nothing more than maxBytes plus
// one read buffer is ever held.
FileReadResult ReadBoundedFile(const QString& path, qint64 maxBytes);

// The whole file, opened as OpenExistingFile opens it (up to 2 GiB - 1);
// nullopt when it cannot be opened or read (an empty file gives an empty array).
std::optional<QByteArray> ReadFileBytes(const QString& path);

// The parts of text between the separators, in order; an empty text gives one
// empty part, a text ending with the separator an empty last part.
void SplitString(const QString& separator, const QString& text, QStringList& parts);
// SplitString, each part read as a decimal integer (leading blanks and a
// sign allowed, reading stops at the first other character, 0 without digits).
void SplitInts(const QString& separator, const QString& text, QList<int>& values);
}  // namespace Main
