#include "shell/hex/HexConversion.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kBytesPerLine = 16;
constexpr int kCharacterColumn = 62;  // characters part starts after this many
constexpr int kMinimumOffsetDigits = 5;
constexpr qint64 kProgressStep = 4096;

struct Tables {
    // "XX" and two blanks per byte value, stored as one word: a line takes
    // one 4-byte copy per byte and the next value overwrites the blanks.
    std::array<std::uint32_t, 256> hex;
    std::array<char, 256> shown;
};

constexpr Tables makeTables()
{
    constexpr char digits[] = "0123456789ABCDEF";
    Tables t{};
    for (int b = 0; b < 256; ++b) {
        const char text[4] = {digits[b >> 4], digits[b & 15], ' ', ' '};
        t.hex[b] = std::bit_cast<std::uint32_t>(text);
        t.shown[b] = (b >= 32 && b <= 126) ? char(b) : '.';
    }
    return t;
}

constexpr Tables kTables = makeTables();

int offsetDigits(qint64 offset)
{
    return std::max(kMinimumOffsetDigits, (int(std::bit_width(quint64(offset))) + 3) / 4);
}

int hexPartLength(int digits, int count)
{
    return 1 + digits + 2 + 3 * count + count / 4;
}

ReadProgressSink& progressSink()
{
    static ReadProgressSink sink;
    return sink;
}

}  // namespace

int hexLineLength(qint64 offset, int count)
{
    return std::max(hexPartLength(offsetDigits(offset), count), kCharacterColumn) + count + 2;
}

namespace {

// The values and the characters of a line, from its hex part on. Full lines
// use the instance with a constant count, which the compiler unrolls.
template <int FixedCount>
char* putBytes(char* line, char* p, const unsigned char* bytes, int count)
{
    if constexpr (FixedCount > 0)
        count = FixedCount;
    for (int i = 0; i < count; ++i) {
        std::memcpy(p, &kTables.hex[bytes[i]], 4);
        p += (i & 3) == 3 ? 4 : 3;
    }
    const auto used = int(p - line);
    if (used < kCharacterColumn) {
        std::memset(p, ' ', kCharacterColumn - used);
        p = line + kCharacterColumn;
    }
    for (int i = 0; i < count; ++i)
        p[i] = kTables.shown[bytes[i]];
    return p + count;
}

}  // namespace

int formatHexLine(qint64 offset, const unsigned char* bytes, int count, char* out)
{
    char* p = out;
    *p++ = ';';
    const int digits = offsetDigits(offset);
    for (int i = digits - 1; i >= 0; --i)
        *p++ = "0123456789ABCDEF"[(quint64(offset) >> (4 * i)) & 15];
    *p++ = ' ';
    *p++ = ' ';
    p = count == kBytesPerLine ? putBytes<kBytesPerLine>(out, p, bytes, count) : putBytes<0>(out, p, bytes, count);
    *p++ = '\r';
    *p++ = '\n';
    *p = '\0';
    return int(p - out);
}

int THexConversion::ConvertRead(QIODevice& stream, char* buffer, int bufferSize)
{
    if (bufferSize <= 82)
        return 0;
    const qint64 offset = stream.pos();
    // Offsets beyond 9 digits make lines longer than the smallest buffer.
    if (hexLineLength(offset, kBytesPerLine) >= bufferSize)
        return -1;
    unsigned char bytes[kBytesPerLine];
    const qint64 read = stream.read(reinterpret_cast<char*>(bytes), kBytesPerLine);
    if (read < 0)
        return -1;
    if (read == 0)
        return 0;
    const int length = formatHexLine(offset, bytes, int(read), buffer);
    const qint64 after = offset + read;
    if (after % kProgressStep == 0 && progressSink())
        progressSink()(after);
    return length;
}

QString readProgressText(qint64 position)
{
    return QStringLiteral("Reading...  $") +
           QStringLiteral("%1").arg(position, kMinimumOffsetDigits, 16, QChar(u'0')).toUpper();
}

void setReadProgressSink(ReadProgressSink sink)
{
    progressSink() = std::move(sink);
}

bool readsAsHexDump(const QString& path)
{
    return dynamic_cast<THexConversion*>(conversionForFile(path).get()) != nullptr;
}

void AddHexConversions()
{
    for (const char* extension : {"bin", "obj", "exe"})
        AddConversion(QString::fromLatin1(extension), [] { return std::make_unique<THexConversion>(); });
}
