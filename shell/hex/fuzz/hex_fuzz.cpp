// libFuzzer target for the hex conversion. The input gives an offset, a buffer
// size and the file's bytes. Each line goes into a buffer of exactly the size
// hexLineLength promises (so AddressSanitizer catches any overrun), and its
// offset, values and characters must read back as the bytes of the file.

#include "shell/hex/HexConversion.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "hex_fuzz: %s\n", what);
    std::abort();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the line back: offset, then the values; checks the characters part.
void checkLine(const char* line, int length, qint64 offset, const unsigned char* bytes, int count)
{
    if (length < 2 || line[0] != ';' || line[length - 2] != '\r' || line[length - 1] != '\n' || line[length] != '\0')
        fail("line frame");
    int i = 1;
    quint64 read = 0;
    int digits = 0;
    while (i < length && hexValue(line[i]) >= 0) {
        read = (read << 4) | quint64(hexValue(line[i++]));
        ++digits;
    }
    if (digits < 5 || read != quint64(offset))
        fail("offset");
    for (int b = 0; b < count; ++b) {
        while (i < length && line[i] == ' ')
            ++i;
        if (i + 1 >= length || hexValue(line[i]) < 0 || hexValue(line[i + 1]) < 0)
            fail("value missing");
        if (hexValue(line[i]) * 16 + hexValue(line[i + 1]) != bytes[b])
            fail("value");
        i += 2;
    }
    const char* shown = line + length - 2 - count;
    for (int b = 0; b < count; ++b) {
        const char want = (bytes[b] >= 32 && bytes[b] <= 126) ? char(bytes[b]) : '.';
        if (shown[b] != want)
            fail("character");
    }
    if (length - 2 - count < 62)
        fail("characters before their column");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const qint64 offset = input.ConsumeIntegralInRange<qint64>(0, std::numeric_limits<qint64>::max() - 16);
    const int bufferSize = input.ConsumeIntegralInRange(0, 300);
    const std::vector<unsigned char> bytes = input.ConsumeRemainingBytes<unsigned char>();

    // Single lines at any offset.
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const int count = int(std::min<std::size_t>(16, bytes.size() - at));
        const int longest = hexLineLength(offset, count);
        auto line = std::make_unique<char[]>(std::size_t(longest) + 1);
        const int length = formatHexLine(offset, bytes.data() + at, count, line.get());
        if (length > longest)
            fail("longer than hexLineLength");
        checkLine(line.get(), length, offset, bytes.data() + at, count);
    }

    // The whole file through the conversion with the buffer size given.
    QByteArray file(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    THexConversion conversion;
    auto buffer = std::make_unique<char[]>(std::size_t(bufferSize) + 1);
    qint64 done = 0;
    for (;;) {
        const int length = conversion.ConvertRead(device, buffer.get(), bufferSize);
        if (length <= 0)
            break;
        if (length >= bufferSize)
            fail("line does not fit the buffer");
        const int count = int(std::min<qint64>(16, file.size() - done));
        checkLine(buffer.get(), length, done, bytes.data() + done, count);
        done += count;
    }
    if (bufferSize > 82 && done != file.size())
        fail("not every byte converted");
    return 0;
}
