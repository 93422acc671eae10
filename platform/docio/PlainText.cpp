#include "platform/docio/PlainText.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// 0x80..0x9F of Windows-1252. The five bytes the code page leaves undefined
// map to the C1 controls of the same value, as the system's own conversion
// does, so that any byte sequence survives a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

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
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = (u >= 0x80 && u < 0xA0) ? kHighControls[u - 0x80] : char16_t(u);
    }
    return text;
}

std::optional<QByteArray> encodeWindows1252(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        const auto b = windows1252Byte(c.unicode());
        if (!b)
            return std::nullopt;
        *out++ = *b;
    }
    return bytes;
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
    const auto b = windows1252Byte(s[i]);
    if (b)
        *p++ = *b;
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

qint64 editorLengthOf(QStringView text)
{
    qint64 length = text.size();
    const qsizetype n = text.size();
    const QChar* s = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\n') {
            if (i == 0 || s[i - 1] != u'\r')
                ++length;
        } else if (c == u'\r') {
            if (i + 1 == n || s[i + 1] != u'\n')
                ++length;
        } else if (c == 0x2028 || c == 0x2029) {
            ++length;
        }
    }
    return length;
}
