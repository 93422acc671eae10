#pragma once
// The hex dump of binary files: a text conversion that turns each 16 bytes of
// a file into one line with the offset, the bytes in hexadecimal and their
// printable characters.

#include "platform/document/docio/Conversion.h"

#include <QString>

#include <functional>

class THexConversion : public TConversion {
public:
    // One dump line per call. Buffers of 82 characters or less get nothing.
    int ConvertRead(QIODevice& stream, char* buffer, int bufferSize) override;
};

// The longest line formatHexLine makes for an offset, line end included,
// terminating zero excluded.
int hexLineLength(qint64 offset, int count);

// Formats the line for up to 16 bytes read at offset into out, which must hold
// hexLineLength(offset, count) + 1 characters; returns the line's length.
//   ";" offset (upper-case hex, at least 5 digits) two blanks
//   "XX " per byte, one more blank after every fourth byte
//   blanks up to column 62 (none once the hex part is that long)
//   the bytes 32..126 as themselves, any other as "."
//   CR LF, then a terminating zero
int formatHexLine(qint64 offset, const unsigned char* bytes, int count, char* out);

// "Reading...  $" and the position in upper-case hex, at least 5 digits.
QString readProgressText(qint64 position);

// Where ConvertRead reports its position after every 4096 bytes. The main
// window installs its ShowReadProgress here; an empty sink drops the reports.
using ReadProgressSink = std::function<void(qint64 position)>;
void setReadProgressSink(ReadProgressSink sink);

// Whether the registry's conversion for the file is the hex conversion, so
// that a load of it produces the dump.
bool readsAsHexDump(const QString& path);

// Puts the hex conversion into the registry for "bin", "obj" and "exe", in
// that order.
void AddHexConversions();
