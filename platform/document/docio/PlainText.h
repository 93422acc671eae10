#pragma once
// Plain-text files as the document control reads and writes them.
//
// Bytes that are valid UTF-8 are read as UTF-8 (a byte order mark is honoured
// and written back); anything else is Windows-1252. The style of line ends of
// a file (LF or CR LF, taken from its first break) is written back too. A new
// document is UTF-8 without a mark, with LF.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

enum class TextEncoding { Utf8, Windows1252 };
enum class LineEnd { Lf, CrLf };

struct TextFileFormat {
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;  // UTF-8 only
    LineEnd lineEnd = LineEnd::Lf;

    friend bool operator==(const TextFileFormat&, const TextFileFormat&) = default;
};

struct DecodedText {
    QString text;  // breaks as in the file
    TextFileFormat format;
};

DecodedText decodePlainText(QByteArrayView bytes);

struct EncodedText {
    QByteArray bytes;
    // The format written: as asked, except that text Windows-1252 cannot hold
    // is written as UTF-8 rather than lose characters.
    TextFileFormat format;
};

// Each break of the text (CR LF as the control hands its text out, or the
// paragraph and line separators of a QTextDocument's raw text) is written as
// the format's line end.
EncodedText encodePlainText(QStringView text, const TextFileFormat& format);

QString decodeWindows1252(QByteArrayView bytes);
// nullopt when a character has no Windows-1252 byte.
std::optional<QByteArray> encodeWindows1252(QStringView text);
