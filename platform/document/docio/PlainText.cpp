#include "platform/document/docio/PlainText.h"

#include "platform/document/text/Text.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

LineEnd lineEndOf(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            return LineEnd::Lf;
        if (bytes[i] == '\r')
            return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? LineEnd::CrLf : LineEnd::Lf;
    }
    return LineEnd::Lf;
}

}  // namespace

QString decodeWindows1252(QByteArrayView bytes)
{
    return Text::decodedWindows1252<QString>(bytes);
}

std::optional<QByteArray> encodeWindows1252(QStringView text)
{
    return Text::encodedWindows1252<QByteArray>(text);
}

DecodedText decodePlainText(QByteArrayView bytes)
{
    DecodedText result;
    result.format.lineEnd = lineEndOf(bytes);

    QByteArrayView body = bytes;
    const bool bom = bytes.startsWith(QByteArrayView(kUtf8Bom, 3));
    if (bom)
        body = bytes.sliced(3);
    // The mark has been taken off by hand; a second one is text. Stateless:
    // a sequence cut off at the end of the file is an error, not a wait for more.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = utf8(body);
    if (!utf8.hasError()) {
        result.text = std::move(text);
        result.format.encoding = TextEncoding::Utf8;
        result.format.byteOrderMark = bom;
        return result;
    }
    result.text = decodeWindows1252(bytes);
    result.format.encoding = TextEncoding::Windows1252;
    return result;
}

namespace {

// One pass over the text into `out`, which must have room for the result:
// each break (CR LF, U+2029, U+2028) becomes the file's line end, ASCII is
// copied, and any other character goes through `put`, which may take a second
// code unit. Returns false when `put` refuses a character.
template <class Put>
bool writeLines(QStringView text, LineEnd lineEnd, QByteArray& out, qsizetype at, Put put)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(text.data());
    const qsizetype n = text.size();
    char* p = out.data() + at;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        const bool crLf = c == u'\r' && i + 1 < n && s[i + 1] == u'\n';
        if (crLf || c == 0x2029 || c == 0x2028) {
            if (lineEnd == LineEnd::CrLf)
                *p++ = '\r';
            *p++ = '\n';
            i += crLf;
        } else if (c < 0x80) {
            *p++ = char(c);
        } else if (!put(s, n, i, p)) {
            return false;
        }
    }
    out.truncate(p - out.data());
    return true;
}

void putUtf8(char32_t u, char*& p)
{
    if (u < 0x800) {
        *p++ = char(0xC0 | (u >> 6));
    } else if (u < 0x10000) {
        *p++ = char(0xE0 | (u >> 12));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
    } else {
        *p++ = char(0xF0 | (u >> 18));
        *p++ = char(0x80 | ((u >> 12) & 0x3F));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
    }
    *p++ = char(0x80 | (u & 0x3F));
}

bool putWindows1252(const char16_t* s, qsizetype, qsizetype& i, char*& p)
{
    const auto b = Text::toWindows1252(s[i]);
    if (b)
        *p++ = char(*b);
    return b.has_value();
}

bool putUtf8(const char16_t* s, qsizetype n, qsizetype& i, char*& p)
{
    const char16_t c = s[i];
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
        putUtf8(QChar::surrogateToUcs4(c, s[i + 1]), p);
        ++i;
    } else {
        // A lone surrogate has no UTF-8 form.
        putUtf8(QChar::isSurrogate(c) ? char32_t(0xFFFD) : char32_t(c), p);
    }
    return true;
}

}  // namespace

EncodedText encodePlainText(QStringView text, const TextFileFormat& format)
{
    EncodedText result{{}, format};
    if (format.encoding == TextEncoding::Windows1252) {
        // A break may grow from one character to two bytes.
        result.bytes.resize(2 * text.size());
        if (writeLines(text, format.lineEnd, result.bytes, 0, putWindows1252))
            return result;
        result.format.encoding = TextEncoding::Utf8;
        result.format.byteOrderMark = false;
    }
    const qsizetype bom = result.format.byteOrderMark ? 3 : 0;
    result.bytes.resize(bom + 3 * text.size());
    std::memcpy(result.bytes.data(), kUtf8Bom, bom);
    writeLines(text, result.format.lineEnd, result.bytes, bom,
               static_cast<bool (*)(const char16_t*, qsizetype, qsizetype&, char*&)>(putUtf8));
    return result;
}
