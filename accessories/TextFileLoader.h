#pragma once
// The text page's loader: a file's text, ready for the read-only text box. A
// file larger than the page shows is read only as far as it shows. Plain
// logic, safe to run on a worker thread.

#include <QByteArray>
#include <QString>

#include <optional>

// The most of a file the text page reads and shows.
inline constexpr qint64 TextFileShownBytes = 16 * 1024 * 1024;

// Bytes as text: a byte order mark says UTF-8, UTF-16 little-endian or UTF-16
// big-endian (and is dropped); without one, UTF-8 when the bytes are valid
// UTF-8, otherwise Windows-1252. Line ends CR LF, LF and CR all become LF.
QString decodeTextFileBytes(const QByteArray& bytes);

struct TextFileContents {
    QString text;
    qint64 fileSize = 0;    // the whole file's
    qint64 bytesShown = 0;  // how much of it the text holds

    bool isPart() const { return bytesShown < fileSize; }
};

// The file's text, or nothing when it cannot be read (missing, a folder, no
// permission, not a regular file: a FIFO is refused without waiting on it).
// A file over `bound` bytes gives its first part, cut after the last whole
// line within the bound when that ends near the bound, else after the last
// whole character.
std::optional<TextFileContents> loadTextFile(const QByteArray& nativePath, qint64 bound = TextFileShownBytes);

// "first 16 MB of 256 MB shown", for a part.
QString partNote(const TextFileContents& contents);
