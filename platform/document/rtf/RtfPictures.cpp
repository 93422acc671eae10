/*
 * Turns the \pict groups of RTF into a resource Qt can show and a size to show it at. read makes
 * one pass over a group, gathering the format word, the size words and the picture's bytes, then
 * chooses the resource: PNG and JPEG as they came, a DIB behind a BMP header, the placeholder for
 * the rest. findPict cuts such a group out of a longer stretch and returns it from its brace, as
 * read needs it. A null resource means there was no picture at all, which differs from one that
 * cannot be shown.
 */
#include "platform/document/rtf/RtfPictures.h"

#include "platform/document/rtf/RtfScan.h"

#include "platform/document/text/Text.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace Rtf::Pictures {

namespace {

enum class Kind { None, Png, Jpeg, Dib, Emf, Wmf, Other };

// The most a picture is shown at, per side: far beyond any page.
constexpr qreal kMaxSide = 4000;
constexpr qreal kTwipsPerPixel = 15;  // 1440 per inch, 96 pixels per inch

// A field that reaches past the end reads as 0. Bytes go through unsigned char because a plain
// char from 0x80 up could be negative and set the higher bits.
std::uint32_t littleEndian32(QByteArrayView b, qsizetype at)
{
    if (at + 4 > b.size())
        return 0;
    return std::uint32_t(static_cast<unsigned char>(b[at])) |
           std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8 |
           std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16 |
           std::uint32_t(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t littleEndian16(QByteArrayView b, qsizetype at)
{
    if (at + 2 > b.size())
        return 0;
    return std::uint16_t(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

void putLittleEndian32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A device-independent bitmap (a BITMAPINFOHEADER, its colour table and its
// bits) as a BMP file: the file header in front, pointing at the bits.
QByteArray bmpFromDib(const QByteArray& dib)
{
    const std::uint32_t headerSize = littleEndian32(dib, 0);
    if (headerSize < 12 || headerSize > std::uint32_t(dib.size()))
        return {};
    std::uint32_t colours = 0;
    std::uint32_t masks = 0;
    // The 12-byte header keeps its bit count at offset 10 and uses 3 bytes per colour: 8 bits make
    // 256 * 3 = 768 bytes.
    if (headerSize == 12) {
        const std::uint16_t bits = littleEndian16(dib, 10);
        colours = bits <= 8 ? (1u << bits) * 3 : 0;
    } else {
        const std::uint16_t bits = littleEndian16(dib, 14);
        const std::uint32_t compression = littleEndian32(dib, 16);
        const std::uint32_t used = littleEndian32(dib, 32);
        // Entries take 4 bytes here, and a count of 0 means the full table for the depth. The cap
        // of 256 also keeps the product from overflowing.
        colours = (used ? std::min<std::uint32_t>(used, 256) : (bits <= 8 ? 1u << bits : 0)) * 4;
        // Only a 40-byte header has its colour masks after it, three or four of 4 bytes each;
        // longer headers hold them inside.
        if (headerSize == 40 && (compression == 3 || compression == 6))
            masks = compression == 3 ? 12 : 16;
    }
    QByteArray bmp("BM");
    putLittleEndian32(bmp, std::uint32_t(14 + dib.size()));
    putLittleEndian32(bmp, 0);
    // Where the bits start: 8-bit data with a 40-byte header and a full table gives 14 + 40 + 0 +
    // 1024 = 1078.
    putLittleEndian32(bmp, 14 + headerSize + masks + colours);
    bmp.append(dib);
    return bmp;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Filled at compile time, so that read spends one lookup on each character of the data. Characters
// that are no hex digit give a negative value, hence the signed type.
struct HexTable {
    signed char value[256];
    constexpr HexTable() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = static_cast<signed char>(Text::hexDigitValue(char32_t(c)));
    }
    constexpr int operator[](unsigned char c) const { return value[c]; }
};
constexpr HexTable kHexValue;

}  // namespace

QVariant placeholder()
{
    // Drawn small: the layout scales it to the picture's size.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&image);
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    painter.drawRect(0, 0, 63, 63);
    painter.drawLine(0, 0, 63, 63);
    painter.drawLine(0, 63, 63, 0);
    painter.end();
    return image;
}

QByteArrayView findPict(QByteArrayView rtf)
{
    for (qsizetype at = 0; (at = rtf.indexOf(QByteArrayView("\\pict"), at)) >= 0; ++at) {
        const qsizetype end = at + 5;
        if (end < rtf.size() && isLetter(rtf[end]))
            continue;
        // The group starts at the brace before the word, with only spaces between.
        qsizetype brace = at - 1;
        while (brace >= 0 && (rtf[brace] == ' ' || rtf[brace] == '\r' || rtf[brace] == '\n'))
            --brace;
        if (brace < 0 || rtf[brace] != '{')
            continue;
        // Its end: the matching brace, skipping escaped braces and binary data.
        int depth = 0;
        for (qsizetype i = brace; i < rtf.size(); ++i) {
            const char c = rtf[i];
            if (c == '\\' && i + 1 < rtf.size()) {
                i = lastByteOfEscape(rtf, i);
                continue;
            }
            if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                return rtf.sliced(brace, i + 1 - brace);
        }
        // A group cut off by the end of the input is returned as far as it goes; read stops at the
        // end of its bytes as well.
        return rtf.sliced(brace);
    }
    return {};
}

Picture read(QByteArrayView group)
{
    Kind kind = Kind::None;
    std::int64_t picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    QByteArray data;
    // The first hex digit of a byte, waiting for its second, or -1. It outlasts spaces, line ends
    // and words between the two; one left over at the end is dropped.
    int nibble = -1;
    int depth = 0;
    for (qsizetype i = 0; i < group.size(); ++i) {
        const char c = group[i];
        if (c == '{') {
            ++depth;
            continue;
        }
        if (c == '}') {
            if (--depth <= 0)
                break;
            continue;
        }
        if (c == '\\') {
            qsizetype j = i + 1;
            while (j < group.size() && isLetter(group[j]))
                ++j;
            const std::string_view word(group.data() + i + 1, std::size_t(j - i - 1));
            bool negative = false;
            if (j < group.size() && group[j] == '-') {
                negative = true;
                ++j;
            }
            std::int64_t value = 0;
            while (j < group.size() && group[j] >= '0' && group[j] <= '9') {
                value = std::min<std::int64_t>(value * 10 + (group[j] - '0'), 1 << 30);
                ++j;
            }
            if (negative)
                value = -value;
            // One space belongs to the word that it ends. For \bin this fixes where the data
            // starts: exactly at j.
            if (j < group.size() && group[j] == ' ')
                ++j;
            if (word.empty()) {
                // A control symbol: its character goes with it, a hex escape's digits too.
                i = j < group.size() && group[j] == '\'' ? j + 2 : j;
                continue;
            }
            i = j - 1;
            if (depth > 1)
                continue;  // the words of nested groups ({\*\picprop ...}) are not the picture's
            if (word == "pngblip")
                kind = Kind::Png;
            else if (word == "jpegblip")
                kind = Kind::Jpeg;
            else if (word == "dibitmap")
                kind = Kind::Dib;
            else if (word == "emfblip")
                kind = Kind::Emf;
            else if (word == "wmetafile")
                kind = Kind::Wmf;
            else if (word == "wbitmap" || word == "macpict" || word == "pmmetafile")
                kind = Kind::Other;
            else if (word == "picw")
                picw = value;
            else if (word == "pich")
                pich = value;
            else if (word == "picwgoal")
                goalw = value;
            else if (word == "pichgoal")
                goalh = value;
            else if (word == "picscalex")
                scalex = value;
            else if (word == "picscaley")
                scaley = value;
            else if (word == "bin" && value > 0) {
                // A count larger than what is left takes what there is. The bytes are stepped over
                // whole, so braces or backslashes among them are not read as RTF.
                const qsizetype take = std::min<qsizetype>(qsizetype(value), group.size() - j);
                data.append(group.data() + j, take);
                i = j + take - 1;
            }
            continue;
        }
        // Hex digits count only directly in the outer group, which is why the input has to start
        // with its brace.
        if (depth != 1)
            continue;
        const int digit = kHexValue[static_cast<unsigned char>(c)];
        if (digit < 0)
            continue;
        if (nibble < 0) {
            nibble = digit;
        } else {
            data.append(char(nibble << 4 | digit));
            nibble = -1;
        }
    }

    Picture picture;
    // Without data or a format word the resource stays null, and the reader does not show the
    // group as a picture.
    if (data.isEmpty() || kind == Kind::None)
        return picture;
    bool shown = false;
    switch (kind) {
    case Kind::Png:
    case Kind::Jpeg:
        picture.resource = data;
        shown = true;
        break;
    case Kind::Dib: {
        QByteArray bmp = bmpFromDib(data);
        shown = !bmp.isEmpty();
        if (shown)
            picture.resource = std::move(bmp);
        break;
    }
    default: break;
    }
    if (shown) {
        // Data that is not what it says shows as the stand-in, at the size it
        // asks for (the signatures are enough: Qt reads pictures when shown).
        const QByteArray bytes = picture.resource.toByteArray();
        const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n");
        const bool jpeg = bytes.startsWith("\xff\xd8\xff");
        const bool bmp = bytes.startsWith("BM") && bytes.size() > 54;
        shown = kind == Kind::Png ? png : kind == Kind::Jpeg ? jpeg : bmp;
        if (!shown && (png || jpeg)) {
            // A picture said to be of the other kind is still shown.
            shown = true;
        }
    }
    if (!shown)
        picture.resource = placeholder();

    // The size asked for (twips, scaled), else the picture's own: pixels for
    // bitmaps, hundredths of a millimetre for metafiles.
    qreal width = 0, height = 0;
    // Both sides must be given for a source to count. Goals of 1440 by 720 twips give 96 by 48
    // pixels; a metafile's 2540 gives 96.
    if (goalw > 0 && goalh > 0) {
        width = goalw / kTwipsPerPixel;
        height = goalh / kTwipsPerPixel;
    } else if (picw > 0 && pich > 0) {
        const bool metafile = kind == Kind::Emf || kind == Kind::Wmf || kind == Kind::Other;
        width = metafile ? picw * 96.0 / 2540 : qreal(picw);
        height = metafile ? pich * 96.0 / 2540 : qreal(pich);
    } else if (shown) {
        // The size comes from the file's header without decoding the pixels. When it cannot be
        // read it is -1 by -1, and the default of 32 below applies.
        QBuffer buffer;
        buffer.setData(picture.resource.toByteArray());
        const QSize size = QImageReader(&buffer).size();
        width = size.width();
        height = size.height();
    }
    if (width <= 0 || height <= 0)
        width = height = 32;
    // Scaling applies whichever source gave the size; 0 or less is ignored. A goal of 2880 twips
    // is 192 pixels, and 50 percent makes it 96.
    if (scalex > 0)
        width = width * scalex / 100;
    if (scaley > 0)
        height = height * scaley / 100;
    // Each side is held to its range alone, so 8000 by 2000 becomes 4000 by 2000.
    picture.size = QSizeF(std::clamp<qreal>(width, 1, kMaxSide), std::clamp<qreal>(height, 1, kMaxSide));
    return picture;
}

}  // namespace Rtf::Pictures
