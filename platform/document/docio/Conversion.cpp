#include "platform/document/docio/Conversion.h"

#include "platform/Errors.h"
#include "platform/document/text/Text.h"

#include <QIODevice>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Big enough that the plain conversion moves a file in few calls; line-based
// conversions simply use the front of it.
constexpr int kLoaderBufferSize = 64 * 1024;
constexpr int kSaverPieceSize = 64 * 1024;

struct Entry {
    QString extension;
    ConversionFactory factory;
};

// Oldest first: the newest entry is at the back, and lookups walk backwards.
std::vector<Entry>& registry()
{
    static std::vector<Entry> entries;
    return entries;
}

QString withoutLeadingDot(const QString& extension)
{
    return extension.startsWith(u'.') ? extension.mid(1) : extension;
}

}  // namespace

TConversion::~TConversion() = default;

int TConversion::ConvertRead(QIODevice& stream, char* buffer, int bufferSize)
{
    if (bufferSize < 2)
        return 0;
    const qint64 read = stream.read(buffer, bufferSize - 1);
    if (read < 0)
        return -1;
    buffer[read] = '\0';
    return int(read);
}

int TConversion::ConvertWrite(QIODevice& stream, const char* buffer, int bufferSize)
{
    return int(stream.write(buffer, bufferSize));
}

void AddConversion(const QString& extension, ConversionFactory factory)
{
    registry().push_back({withoutLeadingDot(extension).toLower(), std::move(factory)});
}

QString conversionExtension(const QString& path)
{
    return Text::extensionOf(path).mid(1).toLower();
}

std::unique_ptr<TConversion> conversionForFile(const QString& path)
{
    const QString extension = conversionExtension(path);
    const auto& entries = registry();
    const auto found =
        std::find_if(entries.rbegin(), entries.rend(), [&](const Entry& e) { return e.extension == extension; });
    if (found != entries.rend()) {
        if (auto conversion = found->factory())
            return conversion;
    }
    return std::make_unique<TConversion>();
}

ConvertedStream readThroughConversion(QIODevice& stream, TConversion& conversion, qint64 maxBytes,
                                      const std::function<bool(QByteArrayView)>& mayExceed, qint64 liftedMaxBytes)
{
    ConvertedStream result;
    bool asked = false;
    // Room for all of a file at once, so that a large one is not copied as it grows.
    if (!stream.isSequential() && stream.size() > 0)
        result.text.reserve(qsizetype(std::min(stream.size(), std::max<qint64>(maxBytes, 0) + kLoaderBufferSize)));
    std::vector<char> buffer(kLoaderBufferSize);
    for (;;) {
        const int produced = conversion.ConvertRead(stream, buffer.data(), int(buffer.size()));
        if (produced == 0)
            break;
        if (produced < 0 || produced > int(buffer.size()))
            throw TessalyError(QStringLiteral("Failed to Load Stream"));
        result.text.append(buffer.data(), produced);
        if (result.text.size() > maxBytes) {
            if (!asked && mayExceed && liftedMaxBytes > maxBytes) {
                asked = true;
                if (mayExceed(result.text)) {
                    maxBytes = liftedMaxBytes;
                    if (result.text.size() <= maxBytes)
                        continue;
                }
            }
            result.exceeded = true;
            break;
        }
    }
    return result;
}

void writeThroughConversion(QIODevice& stream, TConversion& conversion, QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size(); at += kSaverPieceSize) {
        const int piece = int(std::min<qsizetype>(kSaverPieceSize, bytes.size() - at));
        if (conversion.ConvertWrite(stream, bytes.data() + at, piece) != piece)
            throw TessalyError(QStringLiteral("Failed to Save Stream"));
    }
}
