#pragma once
// Text conversions of the document loader and saver, and the process-wide
// registry that picks one by a file's extension.
//
// The loader calls ConvertRead again and again on the open file: each call
// puts at most bufferSize characters of converted text into the buffer,
// zero-terminated, and returns how many it produced. 0 ends the reading; a
// negative count reports a failed read. The loader offers at least
// MinimumBufferSize characters. The saver hands ConvertWrite the text to write
// in pieces and expects each piece written whole.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <limits>
#include <memory>

class QIODevice;

class TConversion {
public:
    static constexpr int MinimumBufferSize = 83;

    TConversion() = default;
    TConversion(const TConversion&) = delete;
    TConversion& operator=(const TConversion&) = delete;
    virtual ~TConversion();

    // The plain conversion: the stream's bytes, unchanged.
    virtual int ConvertRead(QIODevice& stream, char* buffer, int bufferSize);
    // Writes the piece unchanged; returns the count written, negative on failure.
    virtual int ConvertWrite(QIODevice& stream, const char* buffer, int bufferSize);
};

using ConversionFactory = std::function<std::unique_ptr<TConversion>()>;

// Puts an entry in front of the registry. The extension is stored without a
// leading dot and in lower case. Entries are never removed: adding the same
// extension again hides the older entry for good.
void AddConversion(const QString& extension, ConversionFactory factory);

// The extension of a file name as the registry compares it: the text after
// the last dot of the name (not of a folder), in lower case, without the dot.
QString conversionExtension(const QString& path);

// A fresh conversion for the file: the newest entry with the file's extension,
// otherwise the plain conversion.
std::unique_ptr<TConversion> conversionForFile(const QString& path);

// What the loader collected from a conversion.
struct ConvertedStream {
    QByteArray text;
    // The conversion produced more than the caller's bound and was stopped.
    bool exceeded = false;
};

// Runs the reading protocol to its end, or stops it once more than maxBytes
// were produced, unless mayExceed (asked once, with the text so far) lifts the
// bound to liftedMaxBytes. Throws TessalyError "Failed to Load Stream" when the
// conversion reports a failure or breaks the protocol.
ConvertedStream readThroughConversion(QIODevice& stream, TConversion& conversion, qint64 maxBytes,
                                      const std::function<bool(QByteArrayView)>& mayExceed = {},
                                      qint64 liftedMaxBytes = std::numeric_limits<qint64>::max());

// Hands the bytes to the conversion in pieces. Throws TessalyError "Failed to
// Save Stream" when a piece is not written whole.
void writeThroughConversion(QIODevice& stream, TConversion& conversion, QByteArrayView bytes);
