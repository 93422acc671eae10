// The RTF writer. A scan of the document first gives the fonts and colours in
// the order the text first uses them, the run list of every paragraph and the
// table rows around them; then the header and tables are written, and the
// body after them into the same buffer, reserved from what the scan counted.
// The tables a document was read with keep their entries and numbers (what
// it keeps as RTF refers to them); what the text adds comes after them.
//
// Formats are looked at once per format of the document's format collection,
// not once per run: the control words of a character format and the
// paragraph words of a block format are made the first time a run or block
// uses them. Text is copied from one copy of the document's text in stretches
// of characters that need no escape.

#include "platform/document/rtf/Rtf.h"
#include "platform/document/rtf/RtfScan.h"
#include "platform/document/text/Text.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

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
        if (bytes.isEmpty())
            return;  // an empty view may have no data at all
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
// fall-back (each half of a surrogate pair is a \uN of its own); the
// fall-back is always '?' in a document of another code page. Needs
// kMaxEscaped bytes of room.
void putWide(char16_t c, Output& out, bool windows1252 = true)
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
    const unsigned char fallback = QChar::isSurrogate(c) || !windows1252 ? 0 : Text::toWindows1252(c).value_or(0);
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
    explicit WideEscapes(bool windows1252) : m_windows1252(windows1252) {}

    // Needs kEntry bytes of room.
    void put(char16_t c, Output& out)
    {
        Entry& e = m_entries[c % kSlots];
        if (e.character != c) {
            Output bytes(kEntry);
            putWide(c, bytes, m_windows1252);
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
    bool m_windows1252;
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
void putFace(QStringView face, Output& out, bool windows1252)
{
    out.ensure(face.size() * kMaxEscaped);
    for (QChar qc : face) {
        const char16_t c = qc.unicode();
        if (c >= 0x80)
            putWide(c, out, windows1252);
        else if (c == u';')
            out.put("\\'3b");
        else if (kAscii.kind[c] == Ascii::Plain)
            out.put(char(c));
        else
            putSpecial(c, out);
    }
}

// Braces a stretch of RTF opens and does not close (escaped braces and binary
// data do not count): what closes a field's result after its text.
int unclosedBraces(QByteArrayView rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\' && i + 1 < rtf.size()) {
            i = lastByteOfEscape(rtf, i);
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && depth > 0) {
            --depth;
        }
    }
    return depth;
}

// Text as RTF outside the body: ASCII as it is, the rest as \uN.
QByteArray escaped(QStringView text)
{
    QByteArray out;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c >= 0x80) {
            out += "\\u" + QByteArray::number(c > 0x7FFF ? int(c) - 0x10000 : int(c)) + '?';
        }
    }
    return out;
}

// The largest number that follows `word` in a stretch of RTF (\listid12, \ls3).
// The numbers a word is given in a stretch of RTF.
QSet<int> numbersOf(QByteArrayView rtf, QByteArrayView word)
{
    QSet<int> numbers;
    for (qsizetype at = rtf.indexOf(word); at >= 0; at = rtf.indexOf(word, at + 1)) {
        qsizetype i = at + word.size();
        int value = 0;
        bool digits = false;
        while (i < rtf.size() && rtf[i] >= '0' && rtf[i] <= '9' && value < (1 << 24)) {
            value = value * 10 + (rtf[i++] - '0');
            digits = true;
        }
        if (digits)
            numbers.insert(value);
    }
    return numbers;
}

// The reader takes no number beyond this one (a larger one reads as it).
constexpr int kLargestReadNumber = 1 << 30;

int largestNumber(QByteArrayView rtf, QByteArrayView word)
{
    const QSet<int> numbers = numbersOf(rtf, word);
    return numbers.isEmpty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
}

// The scripts of a run's text that need fonts of their own.
enum Scripts : unsigned { RightToLeft = 1, Asian = 2 };

unsigned scriptsOf(const char16_t* text, qsizetype length)
{
    unsigned scripts = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c < 0x0590)
            continue;
        if ((c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE))
            scripts |= RightToLeft;
        else if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
                 (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0xD840 && c <= 0xD8BF))  // planes 2 and 3: ideographs
            scripts |= Asian;
    }
    return scripts;
}

struct Attributes {
    int font = 0;
    int halfPoints = 24;
    int westernFont = -1;  // -1: as font
    int westernHalfPoints = 0;
    int colour = -1;  // -1: the automatic text colour
    int background = -1;
    bool highlight = false;
    QByteArray underline;  // the word, empty for none
    int underlineColour = -1;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    int script = 0;  // 1 superscript, -1 subscript
    int caps = 0;    // 1 all capitals, 2 small capitals
};

// What the body says at the start of a paragraph of one block format.
struct ParagraphWords {
    QByteArray pard;      // \pard, the style, the alignment, the table level
    QByteArray bulletPn;  // the \pntext and \pn groups of a bullet paragraph, empty for others
    QByteArray list;      // the list reference and indents of a list paragraph
};

// A run of text of one character format, as positions in the document's text.
struct Run {
    int position;
    int length;
    int words;     // index into Writer::m_words
    int fields;    // index into Writer::m_fieldStacks, -1 for none
    int object;    // index into Writer::m_objectFormats, -1 for text
    bool grouped;  // written in a group of its own
};

// How a paragraph ends.
enum class End : unsigned char { Par, Line, Cell, NestCell, Kept };

struct Paragraph {
    int words;     // index into Writer::m_paragraphWords
    int firstRun;  // into Writer::m_runs
    int runCount;
    int emptyWords;  // the character words of an empty paragraph, -1 when it has text
    int container;   // the body or one cell
    End end = End::Par;
    int kept = -1;           // into Writer::m_raw: what ends it, for End::Kept
    bool continued = false;  // goes on the paragraph before after a \line
};

// The body: paragraphs, and the RTF of table rows between them.
struct Event {
    bool paragraph;
    int index;  // into Writer::m_paragraphs or Writer::m_raw
};

struct Field {
    int id;
    QByteArray prefix;
    friend bool operator==(const Field&, const Field&) = default;
};

struct GeneratedList {
    QTextListFormat format;
    int level = 0;
    int listId = 0;
    int ls = 0;
};

// Underline words and the Qt style each is shown with.
QTextCharFormat::UnderlineStyle styleOfUnderlineWord(QByteArrayView word)
{
    if (word == "uld" || word == "ulthd")
        return QTextCharFormat::DotLine;
    if (word == "uldash" || word == "ulthdash" || word == "ulldash" || word == "ulthldash")
        return QTextCharFormat::DashUnderline;
    if (word == "uldashd" || word == "ulthdashd")
        return QTextCharFormat::DashDotLine;
    if (word == "uldashdd" || word == "ulthdashdd")
        return QTextCharFormat::DashDotDotLine;
    if (word == "ulwave" || word == "ulhwave" || word == "uldbwave")
        return QTextCharFormat::WaveUnderline;
    return QTextCharFormat::SingleUnderline;
}

QByteArray underlineWordOf(QTextCharFormat::UnderlineStyle style)
{
    switch (style) {
    case QTextCharFormat::NoUnderline: return {};
    case QTextCharFormat::DashUnderline: return "uldash";
    case QTextCharFormat::DotLine: return "uld";
    case QTextCharFormat::DashDotLine: return "uldashd";
    case QTextCharFormat::DashDotDotLine: return "uldashdd";
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline: return "ulwave";
    default: return "ul";
    }
}

QByteArray borderWord(QTextFrameFormat::BorderStyle style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Dotted: return "\\brdrdot";
    case QTextFrameFormat::BorderStyle_Dashed: return "\\brdrdash";
    case QTextFrameFormat::BorderStyle_Double: return "\\brdrdb";
    case QTextFrameFormat::BorderStyle_DotDash: return "\\brdrdashd";
    case QTextFrameFormat::BorderStyle_DotDotDash: return "\\brdrdashdd";
    case QTextFrameFormat::BorderStyle_Groove: return "\\brdrengrave";
    case QTextFrameFormat::BorderStyle_Ridge: return "\\brdremboss";
    case QTextFrameFormat::BorderStyle_Inset: return "\\brdrinset";
    case QTextFrameFormat::BorderStyle_Outset: return "\\brdroutset";
    default: return "\\brdrs";
    }
}

int levelNfc(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare: return 23;
    default: return 0;
    }
}

constexpr int kTextWidth = 9360;  // twips: a letter page's text, for widths given as shares
constexpr qreal kTwipsPerPixel = 15;

class Writer {
public:
    explicit Writer(const QTextDocument& document) : m_document(document)
    {
        readDocumentTables();
        const QFont font = document.defaultFont();
        m_defaultFace = font.family().isEmpty() ? QStringLiteral("Sans Serif") : font.family();
        m_defaultPoints = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
        // The default font of the file read, or the document's own: a
        // default the file's table lacks is the document's, as a reader of
        // what is written here finds it.
        const int deff = m_fonts.empty() ? -1 : largestNumber(m_headerWords, "\\deff");
        const bool known =
            std::any_of(m_fonts.begin(), m_fonts.end(), [deff](const Font& f) { return f.number == deff; });
        m_defaultFont = known ? deff : fontIndex(m_defaultFace);
    }

    QByteArray run();

private:
    void readDocumentTables();
    void scan();
    void scanFrame(const QTextFrame* frame, int level);
    void scanTable(const QTextTable* table, int level);
    void scanCell(const QTextTableCell& cell, int level);
    void addBlock(const QTextBlock& block, int level, bool mayBeSkipped);
    QByteArray rowDefinition(const QTextTable* table, int row, const std::vector<int>& edges);
    void addRaw(QByteArray raw);
    qsizetype estimate() const;
    void header(Output& out);
    QByteArray listTables();
    void paragraph(const Paragraph& paragraph, Output& out);
    void paragraphStart(const ParagraphWords& words, Output& out);
    // Returns how many of the fields open before stay open; the rest closed.
    std::size_t setFields(int stack, Output& out);
    void closeFields(std::size_t keep, Output& out);
    void object(const QTextCharFormat& format, Output& out);
    // `symbol`: the text is in a font whose bytes are symbols, where
    // readers take even ASCII bytes as symbols of their own.
    void text(QStringView text, Output& out, bool symbol = false);
    // Whether the character words of m_words[index] choose such a font.
    bool inSymbolFont(int index);
    void token(QByteArrayView t, Output& out);
    void endLine(Output& out);

    // What the writer makes of a character format and a block format, once each.
    struct FormatInfo {
        bool known = false;
        bool object = false;
        bool raised = false;
        int words = -1;
        int fields = -1;
    };
    struct BlockInfo {
        bool known = false;
        bool spacer = false;
        bool lineBreak = false;
        int kept = -1;  // into m_raw: what ends the paragraph instead of \par
    };
    const FormatInfo& formatInfo(int formatIndex, const QTextFragment& fragment);
    void addScriptRuns(int position, int length, int formatIndex, const QTextFragment& fragment,
                       const FormatInfo& format, unsigned& state);
    const BlockInfo& blockInfo(const QTextBlock& block);
    int charWords(int formatIndex, const QTextCharFormat& format, unsigned scripts);
    int fieldStack(int formatIndex, const QTextCharFormat& format);
    int paragraphWords(const QTextBlock& block, int level);
    QByteArray listWords(const QTextBlock& block, QByteArray* bulletPn);
    Attributes attributesOf(const QTextCharFormat& format);
    QByteArray controlWords(const Attributes& a, unsigned scripts) const;
    int fontIndex(const QString& face);
    int colourIndex(QRgb rgb);

    const QTextDocument& m_document;
    QString m_defaultFace;
    qreal m_defaultPoints = 12.0;
    int m_defaultFont = 0;
    bool m_windows1252 = true;

    // The tables: the document's own entries first, by their numbers.
    QByteArray m_headerWords;
    struct Font {
        int number;
        QString face;
        QByteArray raw;
    };
    std::vector<Font> m_fonts;
    QHash<QString, int> m_fontIndex;
    int m_nextFont = 0;
    QList<QColor> m_colours;  // invalid: an automatic entry
    QHash<QRgb, int> m_colourIndex;
    QByteArray m_stylesheet;
    // Readers take \plain as black text under a stylesheet: the automatic
    // colour is said as entry 0 when that entry is the automatic one.
    bool m_autoColourWord = false;
    QByteArray m_listTable;
    QByteArray m_overrideTable;
    QSet<int> m_keptLs;  // the list numbers the kept override table gives
    QByteArray m_preamble;
    QByteArray m_trailer;

    // Lists the document holds without a list of the file behind them.
    int m_nextListId = 1;
    int m_nextLs = 1;
    int m_bulletLs = 0;  // 0 until a bullet needs the list
    int m_bulletListId = 0;
    bool m_nestedBullets = false;
    std::vector<GeneratedList> m_generated;
    QHash<const QTextList*, int> m_generatedOf;

    // The scan's results.
    QString m_text;  // the document's text, indexed by document position
    std::vector<Paragraph> m_paragraphs;
    std::vector<Run> m_runs;
    std::vector<Event> m_events;
    QList<QByteArray> m_raw;
    qsizetype m_rawBytes = 0;
    qsizetype m_textLength = 0;
    qsizetype m_wideCharacters = 0;
    int m_container = 0;
    int m_containers = 0;
    std::vector<QTextCharFormat> m_objectFormats;

    int m_nextPosition = 0;
    std::vector<FormatInfo> m_formatInfo;
    std::vector<BlockInfo> m_blockInfo;
    FormatInfo m_unindexedFormat;
    BlockInfo m_unindexedBlock;

    // Character control words, each distinct string once, and the index into
    // them of each character format index seen (-1: not seen yet).
    QList<QByteArray> m_words;
    QSet<int> m_symbolFonts;                       // numbers of the fonts of symbol charsets
    std::vector<signed char> m_wordsInSymbolFont;  // per m_words entry: -1 not known yet
    QHash<QByteArray, int> m_wordsIndex;
    std::vector<int> m_wordsOfFormat;
    QHash<qint64, int> m_scriptWordsOfFormat;  // formats with scripts of their own
    // The last right-to-left run: whether its words read as its plain words, and those.
    bool m_rightToLeftReadsPlain = false;
    int m_rightToLeftPlainWords = -1;
    // The fields of each character format index (-2: not seen yet).
    std::vector<int> m_fieldsOfFormat;
    std::vector<std::vector<Field>> m_fieldStacks;
    QHash<QString, int> m_linkIds;
    // Paragraph words, likewise by block format index and table level.
    std::vector<ParagraphWords> m_paragraphWords;
    QHash<qint64, int> m_paragraphWordsOfFormat;

    // While the body is written: the fields open, and how many of them were
    // open when the paragraph's words were written.
    std::vector<Field> m_open;
    std::size_t m_openAtParagraph = 0;

    WideEscapes m_wideEscapes{true};
    qsizetype m_lineStart = 0;
};

void Writer::readDocumentTables()
{
    const QTextFrameFormat root = m_document.rootFrame()->frameFormat();
    if (root.hasProperty(HeaderWordsProperty)) {
        m_headerWords = root.property(HeaderWordsProperty).toByteArray();
        const bool otherPage = m_headerWords.contains("\\mac") || m_headerWords.contains("\\pc") ||
                               (m_headerWords.contains("\\ansicpg") && !m_headerWords.contains("\\ansicpg1252"));
        m_windows1252 = !otherPage;
    } else {
        m_headerWords = "\\ansi\\ansicpg1252\\deff0";
    }
    m_wideEscapes = WideEscapes(m_windows1252);
    const QVariantList fonts = root.property(FontTableProperty).toList();
    for (const QVariant& entry : fonts) {
        const QVariantList e = entry.toList();
        if (e.size() < 3)
            continue;
        const int number = e[0].toInt();
        const QString face = e[1].toString();
        m_fonts.push_back({number, face, e[2].toByteArray()});
        const QByteArray& raw = m_fonts.back().raw;
        for (qsizetype at = raw.indexOf("\\fcharset2"); at >= 0; at = raw.indexOf("\\fcharset2", at + 1)) {
            const qsizetype after = at + 10;
            if (after >= raw.size() || raw[after] < '0' || raw[after] > '9') {
                m_symbolFonts.insert(number);
                break;
            }
        }
        if (!m_fontIndex.contains(face))
            m_fontIndex.insert(face, number);
        m_nextFont = std::max(m_nextFont, number + 1);
    }
    const QVariantList colours = root.property(ColourTableProperty).toList();
    if (colours.isEmpty()) {
        m_colours << QColor();  // entry 0: the automatic colour
    } else {
        for (const QVariant& v : colours) {
            const QColor c = v.value<QColor>();
            if (c.isValid() && !m_colourIndex.contains(c.rgb() | 0xFF000000u))
                m_colourIndex.insert(c.rgb() | 0xFF000000u, int(m_colours.size()));
            m_colours << c;
        }
    }
    m_stylesheet = root.property(StylesheetProperty).toByteArray();
    m_autoColourWord = !m_stylesheet.isEmpty() && !m_colours.isEmpty() && !m_colours.first().isValid();
    m_listTable = root.property(ListTableProperty).toByteArray();
    m_overrideTable = root.property(ListOverrideTableProperty).toByteArray();
    m_preamble = root.property(PreambleProperty).toByteArray();
    m_trailer = root.property(TrailerProperty).toByteArray();
    m_nextListId = largestNumber(m_listTable, "\\listid") + 1;
    m_keptLs = numbersOf(m_overrideTable, "\\ls");
    m_nextLs = std::max(largestNumber(m_overrideTable, "\\ls"), largestNumber(m_listTable, "\\ls")) + 1;
}

QByteArray Writer::run()
{
    scan();
    Output out(estimate());
    header(out);
    m_lineStart = out.size();
    for (const Event& e : m_events) {
        if (e.paragraph) {
            paragraph(m_paragraphs[std::size_t(e.index)], out);
        } else {
            closeFields(0, out);
            token(m_raw[e.index], out);
            endLine(out);
        }
    }
    closeFields(0, out);
    if (!m_trailer.isEmpty()) {
        out.append(m_trailer);
        out.append("\r\n");
    }
    out.append("}\r\n");
    return out.take();
}

// Walks the document once: fonts and colours get their table indices in the
// order of first use, every paragraph its runs, every table row its RTF.
void Writer::scan()
{
    m_text = m_document.toRawText();
    m_wideCharacters = countWide(reinterpret_cast<const char16_t*>(m_text.constData()), m_text.size());
    m_paragraphs.reserve(size_t(m_document.blockCount()));
    scanFrame(m_document.rootFrame(), 0);
}

void Writer::scanFrame(const QTextFrame* frame, int level)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(child))
                scanTable(table, level + 1);
            else
                scanFrame(child, level);
        } else {
            addBlock(it.currentBlock(), level, true);
        }
    }
}

void Writer::scanTable(const QTextTable* table, int level)
{
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    // The edges of the grid: fixed widths as they are, shares of the text's
    // width, and what is left shared by the columns without a width.
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<int> widths(std::size_t(columns), -1);
    int given = 0;
    int open = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
        if (length.type() == QTextLength::FixedLength)
            widths[std::size_t(c)] = qRound(length.rawValue() * kTwipsPerPixel);
        else if (length.type() == QTextLength::PercentageLength)
            widths[std::size_t(c)] = qRound(length.rawValue() * kTextWidth / 100);
        if (widths[std::size_t(c)] >= 0)
            given += widths[std::size_t(c)];
        else
            ++open;
    }
    const int share = open ? std::max(360, (kTextWidth - given) / open) : 0;
    std::vector<int> edges{format.hasProperty(TableLeftProperty) ? format.intProperty(TableLeftProperty) : 0};
    for (int c = 0; c < columns; ++c)
        edges.push_back(edges.back() + std::max(1, widths[std::size_t(c)] >= 0 ? widths[std::size_t(c)] : share));

    const QByteArray itap = level > 1 ? "\\itap" + QByteArray::number(level) : QByteArray();
    for (int r = 0; r < table->rows(); ++r) {
        const QByteArray definition = rowDefinition(table, r, edges);
        if (level == 1)
            addRaw(definition);
        for (int c = 0; c < columns;) {
            const QTextTableCell cell = table->cellAt(r, c);
            const int next = cell.column() + std::max(1, cell.columnSpan());
            if (!cell.format().boolProperty(PaddingCellProperty)) {
                if (cell.row() == r)
                    scanCell(cell, level);
                else
                    addRaw("\\pard\\intbl" + itap + (level == 1 ? "\\cell " : "\\nestcell "));
            } else if (cell.row() == r) {
                // Not written, but its blocks count in the positions.
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (!it.currentFrame())
                        m_nextPosition += it.currentBlock().length();
                }
            }
            c = std::max(next, c + 1);
        }
        if (level == 1)
            addRaw("\\row ");
        else
            addRaw("{\\*\\nesttableprops" + definition + "\\nestrow}{\\nonesttables\\par}");
    }
}

QByteArray Writer::rowDefinition(const QTextTable* table, int r, const std::vector<int>& edges)
{
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    // A row that starts later than the grid starts at its first cell.
    int first = 0;
    while (first < columns && table->cellAt(r, first).format().boolProperty(PaddingCellProperty))
        first = std::max(first + 1, table->cellAt(r, first).column() + table->cellAt(r, first).columnSpan());
    const qreal padding = format.cellPadding();
    QByteArray words = "\\trowd\\trgaph" + QByteArray::number(padding > 0 ? qRound(padding * kTwipsPerPixel) : 108) +
                       "\\trleft" + QByteArray::number(edges[std::size_t(std::min(first, columns))]);
    if (format.alignment() & Qt::AlignHCenter)
        words += "\\trqc";
    else if (format.alignment() & Qt::AlignRight)
        words += "\\trqr";
    const qreal tableBorder = format.border();
    for (int c = 0; c < columns;) {
        const QTextTableCell cell = table->cellAt(r, c);
        const int span = std::max(1, cell.columnSpan());
        const int next = std::max(cell.column() + span, c + 1);
        const QTextCharFormat charFormat = cell.format();
        if (charFormat.boolProperty(PaddingCellProperty)) {
            c = next;
            continue;
        }
        const QTextTableCellFormat cf = charFormat.toTableCellFormat();
        if (cell.rowSpan() > 1)
            words += cell.row() == r ? "\\clvmgf" : "\\clvmrg";
        if (cf.verticalAlignment() == QTextCharFormat::AlignMiddle)
            words += "\\clvertalc";
        else if (cf.verticalAlignment() == QTextCharFormat::AlignBottom)
            words += "\\clvertalb";
        // The margins a cell has of its own, top as \clpadl and left as
        // \clpadt, as the reader takes them.
        static constexpr std::pair<const char*, QTextFormat::Property> kPaddings[] = {
            {"\\clpadfl3\\clpadl", QTextFormat::TableCellTopPadding},
            {"\\clpadft3\\clpadt", QTextFormat::TableCellLeftPadding},
            {"\\clpadfb3\\clpadb", QTextFormat::TableCellBottomPadding},
            {"\\clpadfr3\\clpadr", QTextFormat::TableCellRightPadding},
        };
        for (const auto& [word, property] : kPaddings) {
            if (cf.hasProperty(property))
                words += word + QByteArray::number(qRound(cf.doubleProperty(property) * kTwipsPerPixel));
        }
        struct Side {
            const char* word;
            int width;
            int style;
            int brush;
        };
        static constexpr Side kSides[] = {
            {"\\clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
             QTextFormat::TableCellTopBorderBrush},
            {"\\clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
             QTextFormat::TableCellLeftBorderBrush},
            {"\\clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
             QTextFormat::TableCellBottomBorderBrush},
            {"\\clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
             QTextFormat::TableCellRightBorderBrush},
        };
        for (const Side& side : kSides) {
            qreal width = tableBorder;
            auto style = QTextFrameFormat::BorderStyle_Solid;
            QColor colour(Qt::black);
            if (cf.hasProperty(side.width)) {
                width = cf.doubleProperty(side.width);
                if (cf.hasProperty(side.style))
                    style = QTextFrameFormat::BorderStyle(cf.intProperty(side.style));
                if (cf.hasProperty(side.brush))
                    colour = cf.brushProperty(side.brush).color();
            } else if (tableBorder <= 0) {
                continue;
            }
            words += side.word;
            if (width <= 0 || style == QTextFrameFormat::BorderStyle_None) {
                words += "\\brdrnone";
                continue;
            }
            words += borderWord(style) + "\\brdrw" +
                     QByteArray::number(std::clamp(qRound(width * kTwipsPerPixel), 1, 255)) + "\\brdrcf" +
                     QByteArray::number(colourIndex(colour.rgb()));
        }
        if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
            words += "\\clcbpat" + QByteArray::number(colourIndex(cf.background().color().rgb()));
        words += "\\cellx" + QByteArray::number(edges[std::size_t(std::min(cell.column() + span, columns))]);
        c = next;
    }
    return words;
}

void Writer::scanCell(const QTextTableCell& cell, int level)
{
    const int container = m_container;
    m_container = ++m_containers;
    const QTextBlock last = cell.lastCursorPosition().block();
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(child))
                scanTable(table, level + 1);
            else
                scanFrame(child, level);
        } else {
            addBlock(it.currentBlock(), level, it.currentBlock() != last);
        }
    }
    if (!m_events.empty() && m_events.back().paragraph) {
        Paragraph& p = m_paragraphs[std::size_t(m_events.back().index)];
        p.end = level == 1 ? End::Cell : End::NestCell;
    } else {
        addRaw("\\pard\\intbl" + (level > 1 ? "\\itap" + QByteArray::number(level) : QByteArray()) +
               (level == 1 ? "\\cell " : "\\nestcell "));
    }
    m_container = container;
}

void Writer::addRaw(QByteArray raw)
{
    m_rawBytes += raw.size();
    m_events.push_back({false, int(m_raw.size())});
    m_raw.append(std::move(raw));
}

// The runs of a fragment of text, split where the script changes between
// right-to-left, Asian and any other: each script's runs take the words of
// their script class. Characters of no script (spaces, punctuation) go with
// the letters before them in the paragraph, whatever fragment those are in,
// so that the runs depend on the text and its format alone.
void Writer::addScriptRuns(int position, int length, int formatIndex, const QTextFragment& fragment,
                           const FormatInfo& format, unsigned& state)
{
    const char16_t* text = reinterpret_cast<const char16_t*>(m_text.constData()) + position;
    // Readers carry right-to-left text on over neutral characters only while
    // what they read stays the same: the words of the run before, or words
    // that read as those.
    int carried = -1;  // the words of the neutral characters this fragment starts with
    if (state == RightToLeft) {
        const Run* last = m_runs.empty() ? nullptr : &m_runs.back();
        if (last && last->object < 0 && last->position + last->length == position && last->fields == format.fields &&
            (last->words == charWords(formatIndex, fragment.charFormat(), RightToLeft) ||
             (m_rightToLeftReadsPlain && format.words == m_rightToLeftPlainWords)))
            carried = last->words;
        else
            state = 0;
    }
    if (state == 0 && scriptsOf(text, length) == 0) {
        m_runs.push_back({position, length, format.words, format.fields, -1, format.raised});
        return;
    }
    int start = 0;
    unsigned runScript = state;
    const auto flush = [&](int end) {
        if (end <= start)
            return;
        int words = format.words;
        if (carried >= 0) {
            words = carried;
        } else if (runScript != 0) {
            words = charWords(formatIndex, fragment.charFormat(), runScript);
            if (runScript == RightToLeft) {
                const Attributes a = attributesOf(fragment.charFormat());
                m_rightToLeftReadsPlain = (a.westernFont < 0 || a.westernFont == a.font) &&
                                          (a.westernHalfPoints <= 0 || a.westernHalfPoints == a.halfPoints);
                m_rightToLeftPlainWords = format.words;
            }
        }
        m_runs.push_back({position + start, end - start, words, format.fields, -1, format.raised});
        start = end;
    };
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        unsigned script = scriptsOf(&c, 1);
        const bool strong = script != 0 || QChar::isLetterOrNumber(c);
        if (carried >= 0 && strong) {
            flush(i);
            carried = -1;
        }
        // No script of its own: a space, punctuation, the second half of a pair.
        if (!strong)
            script = state;
        if (script != runScript) {
            flush(i);
            runScript = script;
        }
        state = script;
    }
    flush(length);
}

const Writer::BlockInfo& Writer::blockInfo(const QTextBlock& block)
{
    const int index = block.blockFormatIndex();
    if (index >= 0 && std::size_t(index) < m_blockInfo.size() && m_blockInfo[std::size_t(index)].known)
        return m_blockInfo[std::size_t(index)];
    const QTextBlockFormat format = block.blockFormat();
    BlockInfo info;
    info.known = true;
    info.spacer = format.boolProperty(SpacerProperty);
    info.lineBreak = format.boolProperty(LineBreakBeforeProperty);
    if (format.hasProperty(TerminatorProperty)) {
        info.kept = int(m_raw.size());
        QByteArray kept = format.property(TerminatorProperty).toByteArray();
        m_rawBytes += kept.size();
        m_raw.append(std::move(kept));
    }
    if (index < 0) {
        m_unindexedBlock = info;
        return m_unindexedBlock;
    }
    if (std::size_t(index) >= m_blockInfo.size())
        m_blockInfo.resize(std::size_t(index) + 1);
    m_blockInfo[std::size_t(index)] = info;
    return m_blockInfo[std::size_t(index)];
}

const Writer::FormatInfo& Writer::formatInfo(int formatIndex, const QTextFragment& fragment)
{
    if (formatIndex >= 0 && std::size_t(formatIndex) < m_formatInfo.size() &&
        m_formatInfo[std::size_t(formatIndex)].known)
        return m_formatInfo[std::size_t(formatIndex)];
    const QTextCharFormat format = fragment.charFormat();
    FormatInfo info;
    info.known = true;
    info.object = format.objectType() != QTextFormat::NoObject;
    info.raised = !info.object && format.verticalAlignment() != QTextCharFormat::AlignNormal;
    info.words = charWords(formatIndex, format, 0);
    info.fields = fieldStack(formatIndex, format);
    if (formatIndex < 0) {
        m_unindexedFormat = info;
        return m_unindexedFormat;
    }
    if (std::size_t(formatIndex) >= m_formatInfo.size())
        m_formatInfo.resize(std::size_t(formatIndex) + 1);
    m_formatInfo[std::size_t(formatIndex)] = info;
    return m_formatInfo[std::size_t(formatIndex)];
}

void Writer::addBlock(const QTextBlock& block, int level, bool mayBeSkipped)
{
    // Blocks follow each other without gaps in the order the frames are
    // walked: positions are counted, not looked up.
    int blockPosition = m_nextPosition;
    const auto separator = [this](int at) {
        const char16_t c = m_text.at(at).unicode();
        return c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
    };
    if (blockPosition > 0 && (blockPosition > m_text.size() || !separator(blockPosition - 1)))
        blockPosition = block.position();  // a walk that missed blocks: looked up after all
    Q_ASSERT(blockPosition == block.position());
    m_nextPosition = blockPosition + block.length();
    const BlockInfo info = blockInfo(block);
    if (mayBeSkipped && block.length() <= 1 && info.spacer)
        return;
    Paragraph p;
    p.words = paragraphWords(block, level);
    p.firstRun = int(m_runs.size());
    p.container = m_container;
    int position = blockPosition;
    unsigned scriptState = 0;  // the script of the last letter: characters of none go with it
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int length = fragment.length();
        if (length > 0) {
            const int formatIndex = fragment.charFormatIndex();
            const FormatInfo& format = formatInfo(formatIndex, fragment);
            const bool isObject = format.object && m_text.at(position) == QChar::ObjectReplacementCharacter;
            int object = -1;
            if (isObject) {
                object = int(m_objectFormats.size());
                m_objectFormats.push_back(fragment.charFormat());
            }
            if (isObject || m_wideCharacters == 0) {
                m_runs.push_back({position, length, format.words, format.fields, object, format.raised});
            } else {
                addScriptRuns(position, length, formatIndex, fragment, format, scriptState);
            }
            if (!isObject)
                m_textLength += length;
        }
        position += length;
    }
    p.runCount = int(m_runs.size()) - p.firstRun;
    // An empty paragraph keeps the attributes that typing into it would use.
    p.emptyWords = -1;
    if (!p.runCount)
        p.emptyWords = charWords(block.charFormatIndex(), block.charFormat(), 0);
    if (level == 0 && info.kept >= 0) {
        p.end = End::Kept;
        p.kept = info.kept;
    }
    // A block that goes on the paragraph before it after a line break.
    if (info.lineBreak && !m_events.empty() && m_events.back().paragraph) {
        Paragraph& before = m_paragraphs[std::size_t(m_events.back().index)];
        if (before.container == p.container && before.end == End::Par) {
            before.end = End::Line;
            p.continued = true;
        }
    }
    m_events.push_back({true, int(m_paragraphs.size())});
    m_paragraphs.push_back(p);
}

// The size of the output, near enough: the tables, every paragraph's words,
// a byte for each ASCII character, ten for each other one (most are \uN with
// a fall-back) and a line end for every 200 bytes.
qsizetype Writer::estimate() const
{
    qsizetype n = 256 + qsizetype(sizeof kListTable) + m_rawBytes + m_stylesheet.size() + m_listTable.size() +
                  m_overrideTable.size() + m_preamble.size() + m_trailer.size() + m_headerWords.size();
    for (const Font& f : m_fonts)
        n += 32 + f.face.size() * 4 + f.raw.size();
    n += m_colours.size() * 32;
    for (const Paragraph& p : m_paragraphs) {
        const ParagraphWords& words = m_paragraphWords[size_t(p.words)];
        n += words.pard.size() + words.bulletPn.size() + words.list.size() + 32 + 8;
        if (p.emptyWords >= 0)
            n += m_words[p.emptyWords].size();
        for (int i = p.firstRun; i < p.firstRun + p.runCount; ++i)
            n += m_words[m_runs[size_t(i)].words].size() + 1;
    }
    for (const QTextCharFormat& f : m_objectFormats)
        n += f.property(RawRtfProperty).toByteArray().size() + 64;
    n += m_textLength + m_wideCharacters * 9;
    return n + n / 90;
}

void Writer::header(Output& out)
{
    out.append("{\\rtf1");
    out.append(m_headerWords);
    out.append("\\uc1\r\n{\\fonttbl");
    for (const Font& f : m_fonts) {
        if (!f.raw.isEmpty()) {
            out.append(f.raw);
            continue;
        }
        out.append("{\\f");
        out.ensure(32);
        out.putNumber(f.number);
        out.put("\\fnil\\fcharset0 ");
        putFace(f.face, out, m_windows1252);
        out.append(";}");
    }
    out.append("}\r\n{\\colortbl");
    for (const QColor& c : m_colours) {
        out.ensure(48);
        if (c.isValid()) {
            out.put("\\red");
            out.putNumber(c.red());
            out.put("\\green");
            out.putNumber(c.green());
            out.put("\\blue");
            out.putNumber(c.blue());
        }
        out.put(';');
    }
    out.append("}\r\n");
    if (!m_stylesheet.isEmpty()) {
        out.append(m_stylesheet);
        out.append("\r\n");
    }
    out.append(listTables());
    if (!m_preamble.isEmpty()) {
        out.append(m_preamble);
        out.append("\r\n");
    }
}

QByteArray Writer::listTables()
{
    if (m_listTable.isEmpty() && m_overrideTable.isEmpty() && m_generated.empty() && m_bulletLs == 0)
        return {};
    if (m_listTable.isEmpty() && m_overrideTable.isEmpty() && m_generated.empty() && !m_nestedBullets &&
        m_bulletLs == 1 && m_bulletListId == 1 && m_defaultFont == 0)
        return QByteArray(kListTable, qsizetype(sizeof kListTable) - 1);
    QByteArray lists = "{\\*\\listtable" + m_listTable;
    QByteArray overrides = "{\\*\\listoverridetable" + m_overrideTable;
    const QByteArray font = QByteArray::number(m_defaultFont);
    if (m_bulletLs > 0) {
        lists += "{\\list\\listtemplateid" + QByteArray::number(m_bulletListId);
        for (int level = 0; level < (m_nestedBullets ? 9 : 1); ++level) {
            const QByteArray indent = QByteArray::number(200 * (level + 1));
            lists +=
                "{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1"
                "\\levelspace0\\levelindent0{\\leveltext\\leveltemplateid" +
                QByteArray::number(m_bulletListId * 10 + level) + "\\'01\\u8226\\'95;}{\\levelnumbers;}\\f" + font +
                "\\fi-200\\li" + indent + "}";
        }
        lists += "{\\listname ;}\\listid" + QByteArray::number(m_bulletListId) + "}";
        overrides += "{\\listoverride\\listid" + QByteArray::number(m_bulletListId) + "\\listoverridecount0\\ls" +
                     QByteArray::number(m_bulletLs) + "}";
    }
    static const char hex[] = "0123456789abcdef";
    const auto byte = [](int b) { return QByteArray("\\'") + hex[(b >> 4) & 15] + hex[b & 15]; };
    for (const GeneratedList& g : m_generated) {
        lists += "{\\list\\listtemplateid" + QByteArray::number(g.listId);
        for (int level = 0; level < 9; ++level) {
            const bool own = level == g.level;
            const int nfc = own ? levelNfc(g.format.style()) : 0;
            const QString prefix = own ? g.format.numberPrefix() : QString();
            const QString suffix = own ? g.format.numberSuffix() : QStringLiteral(".");
            const int start =
                own && g.format.hasProperty(ListStartProperty) ? g.format.intProperty(ListStartProperty) : 1;
            const QByteArray text =
                byte(int(prefix.size() + 1 + suffix.size())) + escaped(prefix) + byte(level) + escaped(suffix);
            lists += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" + QByteArray::number(nfc) +
                     "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" + QByteArray::number(start) + "{\\leveltext" +
                     text + ";}{\\levelnumbers" + byte(int(prefix.size()) + 1) + ";}\\fi-360\\li" +
                     QByteArray::number(360 * (level + 1)) + "}";
        }
        lists += "{\\listname ;}\\listid" + QByteArray::number(g.listId) + "}";
        overrides += "{\\listoverride\\listid" + QByteArray::number(g.listId) + "\\listoverridecount0\\ls" +
                     QByteArray::number(g.ls) + "}";
    }
    return lists + "}\r\n" + overrides + "}\r\n";
}

void Writer::paragraphStart(const ParagraphWords& words, Output& out)
{
    token(words.pard, out);
    if (!words.bulletPn.isEmpty()) {
        // Old readers know bullets as paragraph numbering (\pn) or, older still,
        // only show the bullet text (\pntext); newer ones use the list table (\ls).
        token(words.bulletPn, out);
    }
    if (!words.list.isEmpty())
        token(words.list, out);
}

void Writer::paragraph(const Paragraph& p, Output& out)
{
    const ParagraphWords& words = m_paragraphWords[size_t(p.words)];
    if (!p.continued) {
        paragraphStart(words, out);
        m_openAtParagraph = m_open.size();
    }

    int current = -1;
    bool groupGoesOn = false;
    for (int i = p.firstRun; i < p.firstRun + p.runCount; ++i) {
        const Run& r = m_runs[size_t(i)];
        const std::size_t openBefore = m_open.size();
        const std::size_t kept = setFields(r.fields, out);
        if (kept != openBefore || m_open.size() != openBefore) {
            // A group opened or closed: the character words go again, and the
            // paragraph's too when they were inside a group that closed.
            current = -1;
            if (kept < m_openAtParagraph) {
                paragraphStart(words, out);
                m_openAtParagraph = kept;
            }
        }
        const QByteArray& w = m_words[r.words];
        if (r.object >= 0) {
            // An object is a group of its own, with the words of its format.
            for (int n = 0; n < r.length; ++n) {
                token("{", out);
                token(w, out);
                out.append(" ");
                object(m_objectFormats[std::size_t(r.object)], out);
                out.append("}");
            }
            continue;
        }
        // Raised and lowered text goes in a group: readers end the paragraph
        // at a \super or \sub after \plain outside one.
        const bool grouped = r.grouped;
        if (grouped && !groupGoesOn) {
            token("{", out);
            current = -1;
        }
        if (r.words != current) {
            // The words and the space that ends them go as one token.
            const qsizetype length = w.size() + 1;
            if (out.size() - m_lineStart + length > kLineLength && out.size() > m_lineStart)
                endLine(out);
            out.ensure(length);
            out.put(w);
            out.put(' ');
            current = r.words;
        }
        text(QStringView(m_text).mid(r.position, r.length), out, inSymbolFont(r.words));
        // Raised runs written alike are one group, as they read back.
        groupGoesOn = false;
        if (grouped && i + 1 < p.firstRun + p.runCount) {
            const Run& next = m_runs[size_t(i + 1)];
            groupGoesOn = next.grouped && next.object < 0 && next.words == r.words && next.fields == r.fields;
        }
        if (grouped && !groupGoesOn) {
            out.append("}");
            current = -1;
        }
    }
    if (p.emptyWords >= 0)
        token(m_words[p.emptyWords], out);
    // A cell or section ends outside every field: the words given inside one
    // for the paragraph and its mark go again.
    const auto closeBeforeMark = [&] {
        if (m_open.empty())
            return;
        closeFields(0, out);
        if (m_openAtParagraph > 0)
            paragraphStart(words, out);
        if (p.emptyWords >= 0)
            token(m_words[p.emptyWords], out);
    };
    switch (p.end) {
    case End::Par: token("\\par", out); break;
    case End::Line: token("\\line", out); break;
    case End::Cell:
        closeBeforeMark();
        token("\\cell", out);
        break;
    case End::NestCell:
        closeBeforeMark();
        token("\\nestcell", out);
        break;
    case End::Kept:
        closeBeforeMark();
        token(m_raw[p.kept], out);
        break;
    }
    if (p.end != End::Line)
        endLine(out);
    else
        out.append(" ");
}

// Opens and closes fields so that exactly the stack of a run is open.
std::size_t Writer::setFields(int stack, Output& out)
{
    static const std::vector<Field> kNone;
    const std::vector<Field>& wanted = stack >= 0 ? m_fieldStacks[std::size_t(stack)] : kNone;
    std::size_t common = 0;
    while (common < m_open.size() && common < wanted.size() && m_open[common] == wanted[common])
        ++common;
    closeFields(common, out);
    for (std::size_t i = common; i < wanted.size(); ++i) {
        token(wanted[i].prefix, out);
        m_open.push_back(wanted[i]);
    }
    return common;
}

void Writer::closeFields(std::size_t keep, Output& out)
{
    while (m_open.size() > keep) {
        const int braces = unclosedBraces(m_open.back().prefix);
        token(QByteArray(braces, '}'), out);
        m_open.pop_back();
    }
}

// A picture or a piece: the RTF it was read from, or a PNG of a picture made here.
void Writer::object(const QTextCharFormat& format, Output& out)
{
    const QByteArray raw = format.property(RawRtfProperty).toByteArray();
    if (!raw.isEmpty()) {
        out.append(raw);
        return;
    }
    if (!format.isImageFormat())
        return;
    const QTextImageFormat image = format.toImageFormat();
    const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(image.name()));
    QImage picture;
    if (resource.userType() == QMetaType::QImage)
        picture = resource.value<QImage>();
    else if (resource.userType() == QMetaType::QPixmap)
        picture = resource.value<QPixmap>().toImage();
    else if (resource.userType() == QMetaType::QByteArray)
        picture.loadFromData(resource.toByteArray());
    if (picture.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const qreal width = image.width() > 0 ? image.width() : picture.width();
    const qreal height = image.height() > 0 ? image.height() : picture.height();
    QByteArray group = "{\\*\\shppict{\\pict\\pngblip\\picw" + QByteArray::number(picture.width()) + "\\pich" +
                       QByteArray::number(picture.height()) + "\\picwgoal" +
                       QByteArray::number(qRound(width * kTwipsPerPixel)) + "\\pichgoal" +
                       QByteArray::number(qRound(height * kTwipsPerPixel)) + "\r\n";
    const QByteArray hexData = png.toHex();
    for (qsizetype at = 0; at < hexData.size(); at += 128)
        group += hexData.mid(at, 128) + "\r\n";
    group += "}}";
    out.append(group);
}

// Text with its escapes, broken into lines: after each character's bytes, a
// line of kLineLength bytes or more ends. Characters that need no escape are
// copied in stretches up to the next line end.
bool Writer::inSymbolFont(int index)
{
    if (m_symbolFonts.isEmpty() || index < 0)
        return false;
    if (m_wordsInSymbolFont.size() < size_t(m_words.size()))
        m_wordsInSymbolFont.resize(size_t(m_words.size()), -1);
    signed char& known = m_wordsInSymbolFont[size_t(index)];
    if (known < 0) {
        known = 0;
        const QByteArray& w = m_words[index];
        for (qsizetype at = w.indexOf("\\f"); at >= 0; at = w.indexOf("\\f", at + 1)) {
            qsizetype end = at + 2;
            while (end < w.size() && w[end] >= '0' && w[end] <= '9')
                ++end;
            if (end > at + 2 && m_symbolFonts.contains(w.mid(at + 2, end - at - 2).toInt()))
                known = 1;
        }
    }
    return known == 1;
}

void Writer::text(QStringView text, Output& out, bool symbol)
{
    const char16_t* c = reinterpret_cast<const char16_t*>(text.data());
    const char16_t* const end = c + text.size();
    while (c != end) {
        const qsizetype line = out.size() - m_lineStart;
        if (symbol && *c >= 0x20 && *c < 0x80) {
            // As the character it is, not as a byte of the font.
            out.ensure(WideEscapes::kEntry + 2);
            out.put("\\u");
            out.putNumber(int(*c));
            out.put('?');
            ++c;
        } else if (isPlain(*c)) {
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

int Writer::charWords(int formatIndex, const QTextCharFormat& format, unsigned scripts)
{
    if (scripts != 0 && formatIndex >= 0) {
        const qint64 key = qint64(formatIndex) * 4 + scripts;
        auto known = m_scriptWordsOfFormat.constFind(key);
        if (known != m_scriptWordsOfFormat.constEnd())
            return *known;
    }
    const QByteArray words = controlWords(attributesOf(format), scripts);
    auto it = m_wordsIndex.constFind(words);
    if (it == m_wordsIndex.constEnd()) {
        it = m_wordsIndex.insert(words, int(m_words.size()));
        m_words.append(words);
    }
    if (formatIndex >= 0) {
        if (scripts != 0) {
            m_scriptWordsOfFormat.insert(qint64(formatIndex) * 4 + scripts, *it);
        } else {
            if (size_t(formatIndex) >= m_wordsOfFormat.size())
                m_wordsOfFormat.resize(size_t(formatIndex) + 1, -1);
            m_wordsOfFormat[size_t(formatIndex)] = *it;
        }
    }
    return *it;
}

int Writer::fieldStack(int formatIndex, const QTextCharFormat& format)
{
    std::vector<Field> stack;
    const QVariantList fields = format.property(FieldsProperty).toList();
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        stack.push_back({fields[i].toInt(), fields[i + 1].toByteArray()});
    if (stack.empty() && format.isAnchor() && !format.anchorHref().isEmpty()) {
        // A link made elsewhere is written as the field a word processor reads.
        const QString href = format.anchorHref();
        auto id = m_linkIds.constFind(href);
        if (id == m_linkIds.constEnd())
            id = m_linkIds.insert(href, -1 - int(m_linkIds.size()));
        QString target = href;
        target.replace(u'"', QStringLiteral("%22"));
        stack.push_back({*id, "{\\field{\\*\\fldinst HYPERLINK \"" + escaped(target) + "\"}{\\fldrslt "});
    }
    int index = -1;
    if (!stack.empty()) {
        auto known = std::find(m_fieldStacks.begin(), m_fieldStacks.end(), stack);
        if (known == m_fieldStacks.end()) {
            m_fieldStacks.push_back(std::move(stack));
            index = int(m_fieldStacks.size()) - 1;
        } else {
            index = int(known - m_fieldStacks.begin());
        }
    }
    if (formatIndex >= 0) {
        if (size_t(formatIndex) >= m_fieldsOfFormat.size())
            m_fieldsOfFormat.resize(size_t(formatIndex) + 1, -2);
        m_fieldsOfFormat[size_t(formatIndex)] = index;
    }
    return index;
}

QByteArray Writer::listWords(const QTextBlock& block, QByteArray* bulletPn)
{
    const QTextList* list = block.textList();
    const QTextListFormat format = list->format();
    const QTextBlockFormat blockFormat = block.blockFormat();
    const bool bullet = levelNfc(format.style()) == 23;
    const int level = std::clamp(
        format.hasProperty(ListLevelProperty) ? format.intProperty(ListLevelProperty) : format.indent() - 1, 0, 8);
    const qreal stored = blockFormat.property(HangingIndentProperty).toReal();
    const QByteArray twips = QByteArray::number(
        qRound(std::clamp(stored > 0 ? stored : (bullet ? DefaultHangingIndent : 18.0), 0.5, 1584.0) * 20));
    int ls = 0;
    if (format.hasProperty(ListOverrideProperty) && m_keptLs.contains(format.intProperty(ListOverrideProperty))) {
        ls = format.intProperty(ListOverrideProperty);
    } else if (bullet) {
        if (m_bulletLs == 0) {
            m_bulletLs = m_nextLs++;
            m_bulletListId = m_nextListId++;
        }
        if (level > 0)
            m_nestedBullets = true;
        ls = m_bulletLs;
    } else {
        auto known = m_generatedOf.constFind(list);
        if (known == m_generatedOf.constEnd()) {
            GeneratedList g{format, level, m_nextListId++, m_nextLs++};
            known = m_generatedOf.insert(list, int(m_generated.size()));
            m_generated.push_back(g);
        }
        ls = m_generated[std::size_t(*known)].ls;
    }
    const int left = twips.toInt() * (level + 1);
    if (bullet)
        *bulletPn = "{\\pntext\\f" + QByteArray::number(m_defaultFont) + "\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnf" +
                    QByteArray::number(m_defaultFont) + "\\pnindent" + twips + "{\\pntxtb\\'95}}";
    return "\\ls" + QByteArray::number(ls) + "\\ilvl" + QByteArray::number(level) + "\\fi-" + twips + "\\li" +
           QByteArray::number(left);
}

int Writer::paragraphWords(const QTextBlock& block, int level)
{
    const int formatIndex = block.blockFormatIndex();
    const qint64 key = qint64(formatIndex) * 16 + level;
    if (formatIndex >= 0) {
        auto known = m_paragraphWordsOfFormat.constFind(key);
        if (known != m_paragraphWordsOfFormat.constEnd())
            return *known;
    }

    const QTextBlockFormat format = block.blockFormat();
    ParagraphWords words;
    words.pard = "\\pard";
    if (format.hasProperty(StyleProperty))
        words.pard += "\\s" + QByteArray::number(format.intProperty(StyleProperty));
    const Qt::Alignment align = format.alignment();
    if (align & Qt::AlignHCenter)
        words.pard += "\\qc";
    else if (align & Qt::AlignRight)
        words.pard += "\\qr";
    else if (align & Qt::AlignJustify)
        words.pard += "\\qj";
    else if (format.hasProperty(StyleProperty))
        words.pard += "\\ql";  // over an alignment the style may give
    if (level > 0)
        words.pard += "\\intbl";
    if (level > 1)
        words.pard += "\\itap" + QByteArray::number(level);
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        words.pard += "\\pagebb";
    if (block.textList())
        words.list = listWords(block, &words.bulletPn);
    else if (format.indent() > 0 && !format.boolProperty(LineBreakBeforeProperty))
        // A line of a list item has the item's indent; written as a
        // paragraph of its own (the first of a cell), it is no list item.
        words.pard += "\\li" + QByteArray::number(format.indent() * 360);
    const int index = int(m_paragraphWords.size());
    m_paragraphWords.push_back(std::move(words));
    if (formatIndex >= 0)
        m_paragraphWordsOfFormat.insert(key, index);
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
    if (format.hasProperty(WesternFontProperty))
        a.westernFont = fontIndex(format.stringProperty(WesternFontProperty));
    if (format.hasProperty(WesternSizeProperty))
        a.westernHalfPoints = std::clamp(qRound(format.doubleProperty(WesternSizeProperty) * 2), 1, 3276);

    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        a.colour = colourIndex(format.foreground().color().rgb());
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        a.background = colourIndex(format.background().color().rgb());
        a.highlight = format.boolProperty(HighlightProperty);
    }
    a.bold = format.fontWeight() >= QFont::DemiBold;
    a.italic = format.fontItalic();
    QTextCharFormat::UnderlineStyle underline = QTextCharFormat::NoUnderline;
    if (format.hasProperty(QTextFormat::TextUnderlineStyle))
        underline = format.underlineStyle();
    else if (format.fontUnderline())
        underline = QTextCharFormat::SingleUnderline;
    if (underline != QTextCharFormat::NoUnderline) {
        const QByteArray kind = format.property(UnderlineKindProperty).toByteArray();
        a.underline = !kind.isEmpty() && styleOfUnderlineWord(kind) == underline ? kind : underlineWordOf(underline);
        if (format.hasProperty(QTextFormat::TextUnderlineColor) && format.underlineColor().isValid())
            a.underlineColour = colourIndex(format.underlineColor().rgb());
    }
    a.strike = format.fontStrikeOut();
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        a.script = 1;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        a.script = -1;
    if (format.fontCapitalization() == QFont::AllUppercase)
        a.caps = 1;
    else if (format.fontCapitalization() == QFont::SmallCaps)
        a.caps = 2;
    return a;
}

QByteArray Writer::controlWords(const Attributes& a, unsigned scripts) const
{
    const QByteArray font = QByteArray::number(a.font);
    const QByteArray size = QByteArray::number(a.halfPoints);
    QByteArray w = "\\plain";
    if (scripts) {
        // Right-to-left and Asian text is shown in the face and size of its
        // script class (the associated words); the text around keeps its own
        // face, and, for right-to-left text, its size (a size after \\fs
        // holds for Asian text too).
        const QByteArray western = QByteArray::number(a.westernFont >= 0 ? a.westernFont : a.font);
        const QByteArray westernSize =
            QByteArray::number(!(scripts & Asian) && a.westernHalfPoints > 0 ? a.westernHalfPoints : a.halfPoints);
        w += "\\rtlch\\af" + font + "\\afs" + size + "\\ltrch";
        if (scripts & Asian)
            w += "\\hich\\af" + western + "\\loch\\f" + western + "\\fs" + westernSize + "\\dbch\\af" + font;
        else
            w += "\\dbch\\af" + font + "\\hich\\af" + western + "\\loch\\f" + western + "\\fs" + westernSize;
    } else {
        w += "\\f" + font + "\\fs" + size;
    }
    if (a.colour >= 0)
        w += "\\cf" + QByteArray::number(a.colour);
    else if (m_autoColourWord)
        w += "\\cf0";
    if (a.bold)
        w += "\\b";
    if (a.italic)
        w += "\\i";
    if (!a.underline.isEmpty()) {
        w += '\\' + a.underline;
        if (a.underlineColour >= 0)
            w += "\\ulc" + QByteArray::number(a.underlineColour);
    }
    if (a.strike)
        w += "\\strike";
    if (a.script > 0)
        w += "\\super";
    else if (a.script < 0)
        w += "\\sub";
    if (a.caps == 1)
        w += "\\caps";
    else if (a.caps == 2)
        w += "\\scaps";
    if (a.background >= 0)
        w += (a.highlight ? "\\highlight" : "\\chcbpat") + QByteArray::number(a.background);
    return w;
}

int Writer::fontIndex(const QString& face)
{
    auto it = m_fontIndex.constFind(face);
    if (it != m_fontIndex.constEnd())
        return *it;
    int number = m_nextFont++;
    if (number >= kLargestReadNumber) {
        // After a kept font of the largest number a reader takes, the
        // lowest number no font has.
        number = 0;
        while (std::any_of(m_fonts.begin(), m_fonts.end(), [&](const Font& f) { return f.number == number; }))
            ++number;
        // In the table in the order of the numbers, as it reads back.
        const auto at = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const Font& f) { return f.number > number; });
        m_fonts.insert(at, {number, face, QByteArray()});
        m_fontIndex.insert(face, number);
        return number;
    }
    m_fonts.push_back({number, face, QByteArray()});
    m_fontIndex.insert(face, number);
    return number;
}

int Writer::colourIndex(QRgb rgb)
{
    rgb |= 0xFF000000u;
    auto it = m_colourIndex.constFind(rgb);
    if (it != m_colourIndex.constEnd())
        return *it;
    const int index = int(m_colours.size());
    m_colours.append(QColor::fromRgb(rgb));
    m_colourIndex.insert(rgb, index);
    return index;
}

}  // namespace

QByteArray write(const QTextDocument& document)
{
    return Writer(document).run();
}

}  // namespace Rtf
