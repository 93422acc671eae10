// The RTF writer. A scan of the document first gives the fonts and colours in
// the order the text first uses them and the run list of every paragraph;
// then the header and tables are written, and the body after them into the
// same buffer, reserved from what the scan counted.
//
// Formats are looked at once per format of the document's format collection,
// not once per run: the control words of a character format and the
// paragraph words of a block format are made the first time a run or block
// uses them. Text is copied from one copy of the document's text in stretches
// of characters that need no escape.

#include "platform/document/rtf/Rtf.h"
#include "platform/document/text/Text.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Rtf {

namespace {

// Lines are broken between tokens (readers ignore the line ends) so that the
// file stays readable in a text editor.
constexpr qsizetype kLineLength = 200;

// Every bullet paragraph refers to this one list of the list table.
constexpr const char kListTable[] =
    "{\\*\\listtable{\\list\\listtemplateid1\\listsimple{\\listlevel\\levelnfc23\\levelnfcn23"
    "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0"
    "{\\leveltext\\leveltemplateid1\\'01\\u8226\\'95;}{\\levelnumbers;}\\f0\\fi-200\\li200}"
    "{\\listname ;}\\listid1}}\r\n"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\r\n";

// The most one UTF-16 unit can take written: "\u-32768\'xx".
constexpr qsizetype kMaxEscaped = 12;

struct Attributes {
    int font = 0;
    int halfPoints = 24;
    int colour = 0;  // 0: the default text colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

// What the body says at the start of a paragraph of one block format.
struct ParagraphWords {
    QByteArray pard;      // \pard and the alignment
    QByteArray bulletPn;  // the \pn group of a bullet paragraph, empty for others
    QByteArray bulletLs;  // the list reference and indents of a bullet paragraph
};

// A run of text of one character format, as positions in the document's text.
struct Run {
    int position;
    int length;
    int words;  // index into Writer::m_words
};

struct Paragraph {
    int words;     // index into Writer::m_paragraphWords
    int firstRun;  // into Writer::m_runs
    int runCount;
    int emptyWords;  // the character words of an empty paragraph, -1 when it has text
};

// What ASCII characters become in text: written as they are, dropped, or
// replaced by a control symbol.
enum class Ascii : unsigned char { Plain, Dropped, Special };

constexpr Ascii asciiKind(char16_t c)
{
    if (c == u'\\' || c == u'{' || c == u'}' || c == u'\t')
        return Ascii::Special;
    if (c < 0x20 || c == 0x7F)
        return Ascii::Dropped;
    return Ascii::Plain;
}

struct AsciiTable {
    Ascii kind[128];
    constexpr AsciiTable() : kind()
    {
        for (int c = 0; c < 128; ++c)
            kind[c] = asciiKind(char16_t(c));
    }
};
constexpr AsciiTable kAscii;

bool isPlain(char16_t c)
{
    return c < 0x80 && kAscii.kind[c] == Ascii::Plain;
}

// Copies the characters from `from` that need no escape, at most `most` of
// them, as bytes to `to`, stopping at the first that does; returns how many.
// May write up to 8 bytes beyond what it returns.
qsizetype copyPlain(const char16_t* from, qsizetype most, char* to)
{
    qsizetype n = 0;
#if defined(__SSE2__)
    // Eight at a time: printable ASCII other than the three with escapes.
    const __m128i space = _mm_set1_epi16(0x1F);
    const __m128i del = _mm_set1_epi16(0x7F);
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i open = _mm_set1_epi16('{');
    const __m128i close = _mm_set1_epi16('}');
    for (; n + 8 <= most; n += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n));
        // Signed compares: units from 0x8000 on are negative and fail the first.
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(v, space), _mm_cmplt_epi16(v, del));
        const __m128i escaped = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_cmpeq_epi16(v, open)),
                                             _mm_cmpeq_epi16(v, close));
        const unsigned plain = unsigned(_mm_movemask_epi8(_mm_andnot_si128(escaped, printable)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + n), _mm_packus_epi16(v, v));
        if (plain != 0xFFFFu)
            return n + qsizetype(std::countr_one(plain) / 2);
    }
#endif
    for (; n < most && isPlain(from[n]); ++n)
        to[n] = char(from[n]);
    return n;
}

// How many of the units are beyond ASCII.
qsizetype countWide(const char16_t* from, qsizetype length)
{
    qsizetype count = 0;
    qsizetype n = 0;
#if defined(__SSE2__)
    // Units from 0x80 on, as signed numbers: above 0x7F or negative. Each of
    // the eight lanes counts its own, and is added up before it can overflow.
    const __m128i ascii = _mm_set1_epi16(0x7F);
    while (n + 8 <= length) {
        __m128i lanes = _mm_setzero_si128();
        for (int chunk = 0; chunk < 16384 && n + 8 <= length; ++chunk, n += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n));
            const __m128i wide = _mm_or_si128(_mm_cmpgt_epi16(v, ascii), _mm_cmplt_epi16(v, _mm_setzero_si128()));
            lanes = _mm_sub_epi16(lanes, wide);  // a match is -1
        }
        alignas(16) int sums[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_madd_epi16(lanes, _mm_set1_epi16(1)));
        count += qsizetype(sums[0]) + sums[1] + sums[2] + sums[3];
    }
#endif
    for (; n < length; ++n)
        count += from[n] >= 0x80;
    return count;
}

// The output: one buffer written through a pointer, grown only when the
// reservation falls short.
class Output {
public:
    explicit Output(qsizetype reserve)
    {
        m_bytes.resize(std::max<qsizetype>(reserve, 64));
        m_begin = m_bytes.data();
        m_at = m_begin;
        m_end = m_begin + m_bytes.size();
    }

    qsizetype size() const { return m_at - m_begin; }
    const char* data() const { return m_begin; }

    // Room for n more bytes.
    void ensure(qsizetype n)
    {
        if (m_end - m_at >= n)
            return;
        const qsizetype used = size();
        m_bytes.resize(std::max(used + n, used + used / 2));
        m_begin = m_bytes.data();
        m_at = m_begin + used;
        m_end = m_begin + m_bytes.size();
    }

    // These need the room ensured first.
    char* at() { return m_at; }
    void advance(qsizetype n) { m_at += n; }
    void put(char c) { *m_at++ = c; }
    template <size_t N>
    void put(const char (&literal)[N])
    {
        std::memcpy(m_at, literal, N - 1);
        m_at += N - 1;
    }
    void put(QByteArrayView bytes)
    {
        std::memcpy(m_at, bytes.data(), size_t(bytes.size()));
        m_at += bytes.size();
    }
    // Needs 11 bytes of room.
    void putNumber(int n)
    {
        unsigned u = n < 0 ? 0u - unsigned(n) : unsigned(n);
        if (n < 0)
            *m_at++ = '-';
        int digits = 1;
        for (unsigned v = u; v >= 10; v /= 10)
            ++digits;
        m_at += digits;
        char* d = m_at;
        do {
            *--d = char('0' + u % 10);
            u /= 10;
        } while (u);
    }

    void append(QByteArrayView bytes)
    {
        ensure(bytes.size());
        put(bytes);
    }

    QByteArray take()
    {
        m_bytes.resize(size());
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char* m_begin = nullptr;
    char* m_at = nullptr;
    char* m_end = nullptr;
};

// One UTF-16 unit beyond ASCII as RTF: the special characters with control
// symbols of their own, and everything else as \uN with a Windows-1252 or '?'
// fall-back (each half of a surrogate pair is a \uN of its own). Needs
// kMaxEscaped bytes of room.
void putWide(char16_t c, Output& out)
{
    switch (c) {
    case u'\u00A0': out.put("\\~"); return;
    case u'\u00AD': out.put("\\-"); return;
    case u'\u2011': out.put("\\_"); return;
    case u'\u2028':
    case u'\u2029': out.put("\\line "); return;
    case u'\uFDD0':
    case u'\uFDD1':
    case u'\uFFFC': return;  // frame markers and objects are not text
    default: break;
    }
    out.put("\\u");
    out.putNumber(c > 0x7FFF ? int(c) - 0x10000 : int(c));
    const unsigned char fallback = QChar::isSurrogate(c) ? 0 : Text::toWindows1252(c).value_or(0);
    if (fallback) {
        static const char hex[] = "0123456789abcdef";
        out.put("\\'");
        out.put(hex[fallback >> 4]);
        out.put(hex[fallback & 15]);
    } else {
        out.put('?');
    }
}

// The escapes of the characters beyond ASCII met so far, the last one seen
// in each slot: text uses few such characters, and most of them again and again.
class WideEscapes {
public:
    // Needs kEntry bytes of room.
    void put(char16_t c, Output& out)
    {
        Entry& e = m_entries[c % kSlots];
        if (e.character != c) {
            Output bytes(kEntry);
            putWide(c, bytes);
            e.character = c;
            e.length = static_cast<unsigned char>(bytes.size());
            std::memcpy(e.bytes, bytes.data(), size_t(e.length));
        }
        std::memcpy(out.at(), e.bytes, sizeof e.bytes);
        out.advance(e.length);
    }

    static constexpr qsizetype kEntry = 13;

private:
    struct Entry {
        char16_t character = 0;  // 0 for none: only characters from U+0080 on come here
        unsigned char length = 0;
        char bytes[kEntry] = {};
    };
    static constexpr size_t kSlots = 1024;
    Entry m_entries[kSlots];
};

// One special ASCII character of text; needs 5 bytes of room.
void putSpecial(char16_t c, Output& out)
{
    switch (c) {
    case u'\\': out.put("\\\\"); return;
    case u'{': out.put("\\{"); return;
    case u'}': out.put("\\}"); return;
    case u'\t': out.put("\\tab "); return;
    default: return;
    }
}

// A face name in the font table: escaped like text, with ';' (which ends the
// entry) as a hex escape, and no line breaks.
void putFace(QStringView face, Output& out)
{
    out.ensure(face.size() * kMaxEscaped);
    for (QChar qc : face) {
        const char16_t c = qc.unicode();
        if (c >= 0x80)
            putWide(c, out);
        else if (c == u';')
            out.put("\\'3b");
        else if (kAscii.kind[c] == Ascii::Plain)
            out.put(char(c));
        else
            putSpecial(c, out);
    }
}

class Writer {
public:
    explicit Writer(const QTextDocument& document) : m_document(document)
    {
        const QFont font = document.defaultFont();
        m_defaultFace = font.family().isEmpty() ? QStringLiteral("Sans Serif") : font.family();
        m_defaultPoints = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
        fontIndex(m_defaultFace);
    }

    QByteArray run();

private:
    void scan();
    qsizetype estimate() const;
    void header(Output& out);
    void paragraph(const Paragraph& paragraph, Output& out);
    void text(QStringView text, Output& out);
    void token(QByteArrayView t, Output& out);
    void endLine(Output& out);

    // The index into m_words of a character format index, -1 when not seen yet.
    int knownWords(int formatIndex) const;
    int charWords(int formatIndex, const QTextCharFormat& format);
    int paragraphWords(const QTextBlock& block);
    Attributes attributesOf(const QTextCharFormat& format);
    QByteArray controlWords(const Attributes& a) const;
    int fontIndex(const QString& face);
    int colourIndex(QRgb rgb);

    const QTextDocument& m_document;
    QString m_defaultFace;
    qreal m_defaultPoints = 12.0;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colours;
    QHash<QRgb, int> m_colourIndex;
    bool m_anyBullet = false;

    // The scan's results.
    QString m_text;  // the document's text, indexed by document position
    std::vector<Paragraph> m_paragraphs;
    std::vector<Run> m_runs;
    qsizetype m_textLength = 0;
    qsizetype m_wideCharacters = 0;

    // Character control words, each distinct string once, and the index into
    // them of each character format index seen (-1: not seen yet).
    QList<QByteArray> m_words;
    QHash<QByteArray, int> m_wordsIndex;
    std::vector<int> m_wordsOfFormat;
    // Paragraph words, likewise by block format index.
    std::vector<ParagraphWords> m_paragraphWords;
    std::vector<int> m_paragraphWordsOfFormat;

    WideEscapes m_wideEscapes;
    qsizetype m_lineStart = 0;
};

QByteArray Writer::run()
{
    scan();
    Output out(estimate());
    header(out);
    m_lineStart = out.size();
    for (const Paragraph& p : m_paragraphs)
        paragraph(p, out);
    out.append("}\r\n");
    return out.take();
}

// Walks the blocks and their fragments once: fonts and colours get their
// table indices in the order of first use, and every paragraph its runs.
void Writer::scan()
{
    m_text = m_document.toRawText();
    m_paragraphs.reserve(size_t(m_document.blockCount()));
    // Blocks follow each other without gaps, and a block's fragments follow
    // each other from its start: positions are counted, not looked up.
    int blockPosition = 0;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        Paragraph p;
        p.words = paragraphWords(block);
        if (!m_paragraphWords[size_t(p.words)].bulletPn.isEmpty())
            m_anyBullet = true;
        p.firstRun = int(m_runs.size());
        int position = blockPosition;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const int length = fragment.length();
            if (length > 0) {
                int words = knownWords(fragment.charFormatIndex());
                if (words < 0)
                    words = charWords(fragment.charFormatIndex(), fragment.charFormat());
                m_runs.push_back({position, length, words});
                m_textLength += length;
            }
            position += length;
        }
        p.runCount = int(m_runs.size()) - p.firstRun;
        // An empty paragraph keeps the attributes that typing into it would use.
        p.emptyWords = -1;
        if (!p.runCount) {
            p.emptyWords = knownWords(block.charFormatIndex());
            if (p.emptyWords < 0)
                p.emptyWords = charWords(block.charFormatIndex(), block.charFormat());
        }
        m_paragraphs.push_back(p);
        blockPosition += block.length();
    }
    m_wideCharacters = countWide(reinterpret_cast<const char16_t*>(m_text.constData()), m_text.size());
}

// The size of the output, near enough: the tables, every paragraph's words,
// a byte for each ASCII character, ten for each other one (most are \uN with
// a fall-back) and a line end for every 200 bytes.
qsizetype Writer::estimate() const
{
    qsizetype n = 256 + qsizetype(sizeof kListTable);
    for (const QString& face : m_fonts)
        n += 32 + face.size() * 4;
    n += m_colours.size() * 32;
    for (const Paragraph& p : m_paragraphs) {
        const ParagraphWords& words = m_paragraphWords[size_t(p.words)];
        n += words.pard.size() + words.bulletPn.size() + words.bulletLs.size() + 32 + 8;
        if (p.emptyWords >= 0)
            n += m_words[p.emptyWords].size();
        for (int i = p.firstRun; i < p.firstRun + p.runCount; ++i)
            n += m_words[m_runs[size_t(i)].words].size() + 1;
    }
    n += m_textLength + m_wideCharacters * 9;
    return n + n / 90;
}

void Writer::header(Output& out)
{
    out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        out.append("{\\f");
        out.ensure(32);
        out.putNumber(i);
        out.put("\\fnil\\fcharset0 ");
        putFace(m_fonts[i], out);
        out.append(";}");
    }
    out.append("}\r\n{\\colortbl;");
    for (QRgb rgb : m_colours) {
        out.ensure(48);
        out.put("\\red");
        out.putNumber(qRed(rgb));
        out.put("\\green");
        out.putNumber(qGreen(rgb));
        out.put("\\blue");
        out.putNumber(qBlue(rgb));
        out.put(';');
    }
    out.append("}\r\n");
    if (m_anyBullet)
        out.append(QByteArrayView(kListTable, qsizetype(sizeof kListTable) - 1));
}

void Writer::paragraph(const Paragraph& p, Output& out)
{
    const ParagraphWords& words = m_paragraphWords[size_t(p.words)];
    token(words.pard, out);
    if (!words.bulletPn.isEmpty()) {
        // Old readers know bullets as paragraph numbering (\pn) or, older still,
        // only show the bullet text (\pntext); newer ones use the list table (\ls).
        token("{\\pntext\\f0\\'95\\tab}", out);
        token(words.bulletPn, out);
        token(words.bulletLs, out);
    }

    int current = -1;
    for (int i = p.firstRun; i < p.firstRun + p.runCount; ++i) {
        const Run& r = m_runs[size_t(i)];
        if (r.words != current) {
            const QByteArray& w = m_words[r.words];
            // The words and the space that ends them go as one token.
            const qsizetype length = w.size() + 1;
            if (out.size() - m_lineStart + length > kLineLength && out.size() > m_lineStart)
                endLine(out);
            out.ensure(length);
            out.put(w);
            out.put(' ');
            current = r.words;
        }
        text(QStringView(m_text).mid(r.position, r.length), out);
    }
    if (p.emptyWords >= 0)
        token(m_words[p.emptyWords], out);
    token("\\par", out);
    endLine(out);
}

// Text with its escapes, broken into lines: after each character's bytes, a
// line of kLineLength bytes or more ends. Characters that need no escape are
// copied in stretches up to the next line end.
void Writer::text(QStringView text, Output& out)
{
    const char16_t* c = reinterpret_cast<const char16_t*>(text.data());
    const char16_t* const end = c + text.size();
    while (c != end) {
        const qsizetype line = out.size() - m_lineStart;
        if (isPlain(*c)) {
            // At least one character, even on a line already too long.
            const qsizetype room = std::max<qsizetype>(kLineLength - line, 1);
            const qsizetype most = std::min<qsizetype>(room, end - c);
            out.ensure(most + 8);
            const qsizetype n = copyPlain(c, most, out.at());
            out.advance(n);
            c += n;
        } else {
            out.ensure(WideEscapes::kEntry + 2);
            if (*c >= 0x80)
                m_wideEscapes.put(*c, out);
            else
                putSpecial(*c, out);  // nothing for a dropped control character
            ++c;
        }
        if (out.size() - m_lineStart >= kLineLength)
            endLine(out);
    }
}

void Writer::token(QByteArrayView t, Output& out)
{
    if (out.size() - m_lineStart + t.size() > kLineLength && out.size() > m_lineStart)
        endLine(out);
    out.append(t);
}

void Writer::endLine(Output& out)
{
    out.append("\r\n");
    m_lineStart = out.size();
}

int Writer::knownWords(int formatIndex) const
{
    return formatIndex >= 0 && size_t(formatIndex) < m_wordsOfFormat.size() ? m_wordsOfFormat[size_t(formatIndex)] : -1;
}

int Writer::charWords(int formatIndex, const QTextCharFormat& format)
{
    const QByteArray words = controlWords(attributesOf(format));
    auto it = m_wordsIndex.constFind(words);
    if (it == m_wordsIndex.constEnd()) {
        it = m_wordsIndex.insert(words, int(m_words.size()));
        m_words.append(words);
    }
    if (formatIndex >= 0) {
        if (size_t(formatIndex) >= m_wordsOfFormat.size())
            m_wordsOfFormat.resize(size_t(formatIndex) + 1, -1);
        m_wordsOfFormat[size_t(formatIndex)] = *it;
    }
    return *it;
}

int Writer::paragraphWords(const QTextBlock& block)
{
    const int formatIndex = block.blockFormatIndex();
    if (formatIndex >= 0 && size_t(formatIndex) < m_paragraphWordsOfFormat.size() &&
        m_paragraphWordsOfFormat[size_t(formatIndex)] >= 0)
        return m_paragraphWordsOfFormat[size_t(formatIndex)];

    const QTextBlockFormat format = block.blockFormat();
    ParagraphWords words;
    words.pard = "\\pard";
    const Qt::Alignment align = format.alignment();
    if (align & Qt::AlignHCenter)
        words.pard += "\\qc";
    else if (align & Qt::AlignRight)
        words.pard += "\\qr";
    else if (align & Qt::AlignJustify)
        words.pard += "\\qj";
    if (block.textList()) {
        const qreal stored = format.property(HangingIndentProperty).toReal();
        const QByteArray twips =
            QByteArray::number(qRound(std::clamp(stored > 0 ? stored : DefaultHangingIndent, 0.5, 1584.0) * 20));
        words.bulletPn = "{\\*\\pn\\pnlvlblt\\pnf0\\pnindent" + twips + "{\\pntxtb\\'95}}";
        words.bulletLs = "\\ls1\\ilvl0\\fi-" + twips + "\\li" + twips;
    }
    const int index = int(m_paragraphWords.size());
    m_paragraphWords.push_back(std::move(words));
    if (formatIndex >= 0) {
        if (size_t(formatIndex) >= m_paragraphWordsOfFormat.size())
            m_paragraphWordsOfFormat.resize(size_t(formatIndex) + 1, -1);
        m_paragraphWordsOfFormat[size_t(formatIndex)] = index;
    }
    return index;
}

Attributes Writer::attributesOf(const QTextCharFormat& format)
{
    Attributes a;
    QString face;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        face = families.first();
    else if (format.hasProperty(QTextFormat::FontFamily))
        face = format.property(QTextFormat::FontFamily).toString();
    a.font = fontIndex(face.isEmpty() ? m_defaultFace : face);

    const qreal points = format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0
                             ? format.fontPointSize()
                             : m_defaultPoints;
    a.halfPoints = std::clamp(qRound(points * 2), 1, 3276);

    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        a.colour = colourIndex(format.foreground().color().rgb());
    a.bold = format.fontWeight() >= QFont::DemiBold;
    a.italic = format.fontItalic();
    a.underline = format.fontUnderline() || (format.hasProperty(QTextFormat::TextUnderlineStyle) &&
                                             format.underlineStyle() != QTextCharFormat::NoUnderline);
    a.strike = format.fontStrikeOut();
    return a;
}

QByteArray Writer::controlWords(const Attributes& a) const
{
    QByteArray w = "\\plain\\f" + QByteArray::number(a.font) + "\\fs" + QByteArray::number(a.halfPoints);
    if (a.colour)
        w += "\\cf" + QByteArray::number(a.colour);
    if (a.bold)
        w += "\\b";
    if (a.italic)
        w += "\\i";
    if (a.underline)
        w += "\\ul";
    if (a.strike)
        w += "\\strike";
    return w;
}

int Writer::fontIndex(const QString& face)
{
    auto it = m_fontIndex.constFind(face);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int index = int(m_fonts.size());
    m_fonts.append(face);
    m_fontIndex.insert(face, index);
    return index;
}

int Writer::colourIndex(QRgb rgb)
{
    rgb |= 0xFF000000u;
    auto it = m_colourIndex.constFind(rgb);
    if (it != m_colourIndex.constEnd())
        return *it;
    m_colours.append(rgb);
    const int index = int(m_colours.size());
    m_colourIndex.insert(rgb, index);
    return index;
}

}  // namespace

QByteArray write(const QTextDocument& document)
{
    return Writer(document).run();
}

}  // namespace Rtf
