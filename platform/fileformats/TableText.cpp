#include "platform/fileformats/TableText.h"

#include "platform/fileformats/TableFiles.h"

#include <iconv.h>

#include <cerrno>

namespace TableFiles {

namespace {

// The upper half of the original PC code page, which the Polish and Czech
// DOS code pages change in part.
constexpr std::array<char16_t, 128> cp437UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr std::array<char16_t, 128> macGreekUpperHalf = {
    0x00C4, 0x00B9, 0x00B2, 0x00C9, 0x00B3, 0x00D6, 0x00DC, 0x0385, 0x00E0, 0x00E2, 0x00E4, 0x0384, 0x00A8,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00A3, 0x2122, 0x00EE, 0x00EF, 0x2022, 0x00BD, 0x2030, 0x00F4,
    0x00F6, 0x00A6, 0x20AC, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x0393, 0x0394, 0x0398, 0x039B, 0x039E, 0x03A0,
    0x00DF, 0x00AE, 0x00A9, 0x03A3, 0x03AA, 0x00A7, 0x2260, 0x00B0, 0x00B7, 0x0391, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x0392, 0x0395, 0x0396, 0x0397, 0x0399, 0x039A, 0x039C, 0x03A6, 0x03AB, 0x03A8, 0x03A9, 0x03AC,
    0x039D, 0x00AC, 0x039F, 0x03A1, 0x2248, 0x03A4, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x03A5, 0x03A7, 0x0386,
    0x0388, 0x0153, 0x2013, 0x2015, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x0389, 0x038A, 0x038C, 0x038E,
    0x03AD, 0x03AE, 0x03AF, 0x03CC, 0x038F, 0x03CD, 0x03B1, 0x03B2, 0x03C8, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03BE, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03CE, 0x03C1, 0x03C3, 0x03C4,
    0x03B8, 0x03C9, 0x03C2, 0x03C7, 0x03C5, 0x03B6, 0x03CA, 0x03CB, 0x0390, 0x03B0, 0x00AD,
};

struct Replacement {
    unsigned char byte;
    char16_t character;
};

// Mazovia puts the eighteen Polish letters where the PC code page has other
// accented letters and symbols (ó is at its place already).
constexpr Replacement mazovia[] = {
    {0x86, u'ą'}, {0x8D, u'ć'}, {0x8F, u'Ą'}, {0x90, u'Ę'}, {0x91, u'ę'}, {0x92, u'ł'},
    {0x95, u'Ć'}, {0x98, u'Ś'}, {0x9C, u'Ł'}, {0x9E, u'ś'}, {0xA0, u'Ź'}, {0xA1, u'Ż'},
    {0xA3, u'Ó'}, {0xA4, u'ń'}, {0xA5, u'Ń'}, {0xA6, u'ź'}, {0xA7, u'ż'},
};

// Kamenický replaces the accented letters and symbols from 0x80 to 0xAF.
constexpr char16_t kamenicky[48] = {
    u'Č', u'ü', u'é', u'ď', u'ä', u'Ď', u'Ť', u'č', u'ě', u'Ě', u'Ĺ', u'Í', u'ľ', u'ĺ', u'Ä', u'Á',
    u'É', u'ž', u'Ž', u'ô', u'ö', u'Ó', u'ů', u'Ú', u'ý', u'Ö', u'Ü', u'Š', u'Ľ', u'Ý', u'Ř', u'ť',
    u'á', u'í', u'ó', u'ú', u'ň', u'Ň', u'Ů', u'Ô', u'š', u'ř', u'ŕ', u'Ŕ', u'¼', u'§', u'«', u'»',
};

bool isAscii(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

bool isValidUtf8(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int trail = 0;
        char32_t code = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            trail = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            trail = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            trail = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (size - i <= trail)
            return false;
        for (int k = 1; k <= trail; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += trail + 1;
    }
    return true;
}

TextDecoder::TextDecoder(const QByteArray& codePage)
{
    if (codePage.isEmpty()) {
        m_unmarked = true;
        m_iconvName = "CP1252";
    } else if (codePage == "MAZOVIA" || codePage == "KAMENICKY" || codePage == "MAC-GREEK") {
        m_table = true;
        if (codePage == "MAC-GREEK") {
            m_upperHalf = macGreekUpperHalf;
        } else {
            m_upperHalf = cp437UpperHalf;
            if (codePage == "MAZOVIA") {
                for (const Replacement& r : mazovia)
                    m_upperHalf[r.byte - 0x80] = r.character;
            } else {
                std::copy(std::begin(kamenicky), std::end(kamenicky), m_upperHalf.begin());
            }
        }
    } else {
        m_iconvName = codePage;
    }
}

TextDecoder::~TextDecoder()
{
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

QString TextDecoder::decode(const char* data, qsizetype size)
{
    if (size <= 0)
        return {};
    if (isAscii(data, size))
        return QString::fromLatin1(data, size);
    if (m_table) {
        QString text(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(data[i]);
            text[i] = byte < 0x80 ? QChar(byte) : QChar(m_upperHalf[byte - 0x80]);
        }
        return text;
    }
    if (m_unmarked && isValidUtf8(data, size))
        return QString::fromUtf8(data, size);
    return throughIconv(data, size);
}

QString TextDecoder::throughIconv(const char* data, qsizetype size)
{
    if (!m_iconvTried) {
        m_iconvTried = true;
        iconv_t converter = iconv_open("UTF-16LE", m_iconvName.constData());
        if (converter == reinterpret_cast<iconv_t>(-1))
            converter = iconv_open("UTF-16LE", "CP1252");
        if (converter != reinterpret_cast<iconv_t>(-1))
            m_iconv = converter;
    }
    if (!m_iconv)
        return QString::fromLatin1(data, size);
    auto* converter = static_cast<iconv_t>(m_iconv);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // Every code page here takes at most one UTF-16 unit per byte but for
    // characters outside the basic plane (two units, from at least two bytes).
    QString text(size, Qt::Uninitialized);
    auto* in = const_cast<char*>(data);
    size_t inLeft = static_cast<size_t>(size);
    auto* out = reinterpret_cast<char*>(text.data());
    size_t outLeft = static_cast<size_t>(size) * 2;
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || outLeft < 2)
            break;
        // A byte the code page has no character for, or a character cut off
        // at the end: a replacement, and on.
        *reinterpret_cast<char16_t*>(out) = 0xFFFD;
        out += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    text.truncate(static_cast<qsizetype>(size - qsizetype(outLeft / 2)));
    return text;
}

QByteArray dbaseCodePage(unsigned char languageDriver)
{
    switch (languageDriver) {
    case 0x01:
    case 0x09:
    case 0x0B:
    case 0x0D:
    case 0x0F:
    case 0x11:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1B: return "CP437";
    case 0x02:
    case 0x0A:
    case 0x0E:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x1A:
    case 0x1D:
    case 0x25:
    case 0x37: return "CP850";
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59: return "CP1252";
    case 0x04: return "MACINTOSH";
    case 0x08:
    case 0x17:
    case 0x66: return "CP865";
    case 0x13:
    case 0x7B: return "CP932";
    case 0x1C:
    case 0x6C: return "CP863";
    case 0x1F:
    case 0x22:
    case 0x23:
    case 0x40:
    case 0x64:
    case 0x87: return "CP852";
    case 0x24: return "CP860";
    case 0x26:
    case 0x65: return "CP866";
    case 0x4D:
    case 0x7A: return "CP936";
    case 0x4E:
    case 0x79: return "CP949";
    case 0x4F:
    case 0x78: return "CP950";
    case 0x50:
    case 0x7C: return "CP874";
    case 0x67: return "CP861";
    case 0x68: return "KAMENICKY";
    case 0x69: return "MAZOVIA";
    case 0x6A:
    case 0x86: return "CP737";
    case 0x6B:
    case 0x88: return "CP857";
    case 0x7D: return "CP1255";
    case 0x7E: return "CP1256";
    case 0x96: return "MAC-CYRILLIC";
    case 0x97: return "MAC-CENTRALEUROPE";
    case 0x98: return "MAC-GREEK";
    case 0xC8: return "CP1250";
    case 0xC9: return "CP1251";
    case 0xCA: return "CP1254";
    case 0xCB: return "CP1253";
    case 0xCC: return "CP1257";
    default: return {};
    }
}

QByteArray paradoxCodePage(int codePage)
{
    switch (codePage) {
    case 437:
    case 737:
    case 850:
    case 852:
    case 855:
    case 857:
    case 860:
    case 861:
    case 862:
    case 863:
    case 864:
    case 865:
    case 866:
    case 869:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258: return "CP" + QByteArray::number(codePage);
    case 620: return "MAZOVIA";
    case 895: return "KAMENICKY";
    case 1051: return "HP-ROMAN8";
    case 10000: return "MACINTOSH";
    case 10006: return "MAC-GREEK";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    default: return {};
    }
}

QString decode(const QByteArray& bytes, const QByteArray& codePage)
{
    return TextDecoder(codePage).decode(bytes);
}

}  // namespace TableFiles
