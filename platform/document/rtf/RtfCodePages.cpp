#include "platform/document/rtf/RtfCodePages.h"

#include "platform/document/text/Text.h"

#include <QList>
#include <QStringDecoder>

#include <optional>

namespace Rtf::CodePages {

namespace {

// clang-format off
// The Symbol face from 0x20 to 0x7E and from 0xA0 to 0xFE; the bytes between
// are undefined and stay in the private use area.
constexpr char16_t kSymbolLow[95] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,
};
constexpr char16_t kSymbolHigh[95] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0xF8FF, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,
};
// clang-format on

// Names the system's converters know, tried in order. A Mac code page that
// the converters lack falls back to the Windows (or ISO) code page with its
// letters at the same bytes; the Mac variants of Latin pages to Mac Roman.
QList<QByteArray> converterNames(int codePage)
{
    switch (codePage) {
    case 932: return {"Shift_JIS", "windows-932"};
    case 936: return {"GBK", "windows-936"};
    case 949: return {"windows-949", "EUC-KR"};
    case 950: return {"Big5", "windows-950"};
    case 1361: return {"johab", "ibm-1363"};
    case 437: return {"IBM437"};
    case 850: return {"IBM850"};
    case 20932: return {"EUC-JP"};
    case 54936: return {"GB18030"};
    case 65001: return {"UTF-8"};
    case 10000: return {"macintosh"};
    case 10001: return {"x-mac-japanese", "Shift_JIS"};
    case 10002: return {"x-mac-chinesetrad", "Big5"};
    case 10003: return {"x-mac-korean", "EUC-KR"};
    case 10004: return {"x-mac-arabic", "ISO-8859-6", "windows-1256"};
    case 10005: return {"x-mac-hebrew", "windows-1255"};
    case 10006: return {"x-mac-greek", "windows-1253"};
    case 10007: return {"x-mac-cyrillic", "windows-1251"};
    case 10008: return {"x-mac-chinesesimp", "GB2312", "GBK"};
    case 10010: return {"x-mac-romanian", "macintosh"};
    case 10017: return {"x-mac-ukrainian", "x-mac-cyrillic", "windows-1251"};
    case 10021: return {"x-mac-thai", "windows-874"};
    case 10029: return {"x-mac-ce", "windows-1250"};
    case 10079: return {"x-mac-icelandic", "macintosh"};
    case 10081: return {"x-mac-turkish", "windows-1254"};
    case 10082: return {"x-mac-croatian", "macintosh"};
    default: break;
    }
    const QByteArray n = QByteArray::number(codePage);
    return {"windows-" + n, "cp" + n, "ibm-" + n};
}

// Mac Japanese has single bytes where Shift-JIS has none.
std::optional<char16_t> macJapaneseSingle(unsigned char byte)
{
    switch (byte) {
    case 0x80: return u'\\';
    case 0xA0: return u'\u00A0';
    case 0xFD: return u'\u00A9';
    case 0xFE: return u'\u2122';
    case 0xFF: return u'\u2026';
    default: return std::nullopt;
    }
}

}  // namespace

int forCharset(int charset)
{
    switch (charset) {
    case 0: return Windows1252;
    case 2: return SymbolFace;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 83: return 10005;
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 10021;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

int doubleByteTwin(int codePage)
{
    switch (codePage) {
    case 10001: return 932;
    case 10002: return 950;
    case 10003: return 949;
    case 10008: return 936;
    default: return codePage;
    }
}

bool isLeadByte(int codePage, unsigned char b)
{
    switch (doubleByteTwin(codePage)) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
    case 54936: return b >= 0x81 && b <= 0xFE;
    case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default: return false;
    }
}

char16_t fromSymbol(unsigned char byte)
{
    if (byte >= 0x20 && byte <= 0x7E)
        return kSymbolLow[byte - 0x20];
    if (byte >= 0xA0 && byte <= 0xFE)
        return kSymbolHigh[byte - 0xA0];
    return char16_t(0xF000 + byte);
}

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

QStringDecoder* Decoder::converter(int codePage)
{
    auto it = m_converters.find(codePage);
    if (it != m_converters.end())
        return it->second.get();
    std::unique_ptr<QStringDecoder> found;
    if (codePage > 0 && codePage < 100000) {
        for (const QByteArray& name : converterNames(codePage)) {
            auto candidate = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
            if (candidate->isValid()) {
                found = std::move(candidate);
                m_macJapanese = m_macJapanese || name == "x-mac-japanese";
                break;
            }
        }
    }
    QStringDecoder* result = found.get();
    m_converters.emplace(codePage, std::move(found));
    return result;
}

bool Decoder::supports(int codePage)
{
    return codePage == Windows1252 || codePage == SymbolFace || codePage == PrivateSymbols ||
           converter(codePage) != nullptr;
}

void Decoder::decode(int codePage, QByteArrayView bytes, QString& out)
{
    if (codePage == SymbolFace || codePage == PrivateSymbols) {
        for (char b : bytes) {
            const auto byte = static_cast<unsigned char>(b);
            out.append(QChar(codePage == SymbolFace ? fromSymbol(byte) : char16_t(0xF000 + byte)));
        }
        return;
    }
    if (codePage == 10001 && !m_macJapanese) {
        // Through Shift-JIS, with the bytes Shift-JIS lacks read one by one.
        if (QStringDecoder* c = converter(codePage)) {
            qsizetype start = 0;
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const auto byte = static_cast<unsigned char>(bytes[i]);
                if (isLeadByte(codePage, byte)) {
                    ++i;
                    continue;
                }
                if (const auto single = macJapaneseSingle(byte)) {
                    out.append(c->decode(bytes.sliced(start, i - start)));
                    out.append(QChar(*single));
                    start = i + 1;
                }
            }
            out.append(c->decode(bytes.sliced(std::min(start, bytes.size()))));
            return;
        }
    }
    if (codePage != Windows1252) {
        if (QStringDecoder* c = converter(codePage)) {
            out.append(c->decode(bytes));
            return;
        }
    }
    out.append(Text::decodedWindows1252<QString>(bytes));
}

}  // namespace Rtf::CodePages
