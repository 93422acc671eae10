// libFuzzer target for the plain-text decoding. Any bytes decode; a file whose
// breaks all follow its own style (and which holds no line or paragraph
// separator, which are written as breaks) is written back byte for byte in the
// format it was read in; the written text decodes to the same text; a text the
// fuzzer makes up directly (UTF-16 code units, lone surrogates included) is
// written in either encoding without overrunning the buffer.

#include "platform/document/docio/PlainText.h"
#include "platform/document/text/Text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "plaintext_fuzz: %s\n", what);
    std::abort();
}

bool breaksFollow(const QString& text, LineEnd lineEnd)
{
    if (text.contains(QChar(0x2028)) || text.contains(QChar(0x2029)))
        return false;
    // A CR LF of an LF file would be written as LF alone.
    return lineEnd == LineEnd::CrLf || !text.contains(QLatin1String("\r\n"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const DecodedText decoded = decodePlainText(bytes);
    if (decoded.format.byteOrderMark && decoded.format.encoding != TextEncoding::Utf8)
        fail("a byte order mark on a Windows-1252 file");
    if (Text::editorLength(Text::utf16(decoded.text)) < decoded.text.size())
        fail("editor length shorter than the text");

    const EncodedText encoded = encodePlainText(decoded.text, decoded.format);
    if (encoded.format != decoded.format)
        fail("a decoded text cannot be written in its own format");
    if (breaksFollow(decoded.text, decoded.format.lineEnd) && encoded.bytes != bytes)
        fail("the file is not written back as it was read");
    const DecodedText again = decodePlainText(encoded.bytes);
    if (breaksFollow(decoded.text, decoded.format.lineEnd) && again.text != decoded.text)
        fail("the written text decodes otherwise");

    // The same bytes taken as UTF-16 code units.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, (size / 2) * 2);
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Windows1252}) {
        for (const LineEnd lineEnd : {LineEnd::Lf, LineEnd::CrLf}) {
            const TextFileFormat format{encoding, encoding == TextEncoding::Utf8 && size % 2, lineEnd};
            const EncodedText written = encodePlainText(units, format);
            const DecodedText read = decodePlainText(written.bytes);
            if (read.format.encoding != written.format.encoding && written.format.encoding == TextEncoding::Utf8 &&
                !written.format.byteOrderMark && !written.bytes.isEmpty())
                fail("UTF-8 written reads as another encoding");
        }
    }
    (void)decodeWindows1252(bytes);
    return 0;
}
