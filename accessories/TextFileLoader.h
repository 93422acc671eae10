#pragma once
// The text page's loader: a file's text, ready for the read-only text box.

#include <QByteArray>
#include <QString>

#include <optional>

// Bytes as text: UTF-8 when they are valid UTF-8 (a byte order mark is
// dropped), otherwise Windows-1252. Line ends CR LF, LF and CR all become LF.
QString decodeTextFileBytes(const QByteArray& bytes);

// The file's text, or nothing when it cannot be read (missing, a folder, no
// permission, not a regular file).
std::optional<QString> loadTextFile(const QString& path);
