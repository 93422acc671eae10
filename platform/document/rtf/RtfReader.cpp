// The tolerant RTF reader: one pass over the bytes, a stack of group states,
// and a paragraph buffer that is committed to the document at each paragraph end
// (the properties that apply to a paragraph are the ones in force at its end).

#include "platform/document/rtf/Rtf.h"
#include "platform/document/rtf/RtfCodePages.h"
#include "platform/document/rtf/RtfKeywords.h"
#include "platform/document/text/Text.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Rtf {

namespace {

namespace Cp = CodePages;

// Group states saved beyond this depth share the innermost one: deep nesting
// costs neither memory nor time, and braces still balance.
constexpr std::size_t kMaxSavedGroups = 1024;
// Numbers are clamped here, far beyond any sensible value and far from overflow.
constexpr std::int64_t kMaxParameter = 1 << 30;
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxSkipCount = 16;
constexpr qreal kMaxHangingIndent = 1584;  // 22 inches, in points

enum class Dest : std::uint8_t {
    Text,
    FontTable,
    ColorTable,
    ListTable,
    List,
    ListLevel,
    ListOverrideTable,
    ListOverride,
    Capture,  // the shown number or bullet of a list paragraph
    Pn,       // old-style paragraph numbering
    Upr,      // the ANSI half of a pair whose Unicode half (\ud) is read instead
};

enum class Numbering : std::uint8_t { None, Bullet, Numbered };
enum class Align : std::uint8_t { Left, Centre, Right };

struct CharState {
    int font = -1;  // -1: the document's default font
    int halfPoints = kDefaultHalfPoints;
    // Text marked as double-byte (\dbch) is shown with the font, size, bold
    // and italic given for that class: by \af, \afs, \ab and \ai, or by \f
    // and \fs, after the \dbch.
    bool doubleByte = false;
    int doubleByteFont = -1;
    int doubleByteHalfPoints = 0;
    std::int8_t doubleByteBold = -1;  // -1: as \b says
    std::int8_t doubleByteItalic = -1;
    int colour = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
};

struct ParaState {
    Align align = Align::Left;
    Numbering pn = Numbering::None;
    int ls = 0;
    int ilvl = 0;
    int firstIndent = 0;  // twips; negative for a hanging indent
};

struct State {
    CharState ch;
    ParaState para;
    int uc = 1;
    Dest dest = Dest::Text;
    Dest uprOuter = Dest::Text;
    bool shapeText = false;  // inside the text of a shape or text box
};

// The attributes a run of text is shown with; runs with equal keys merge.
struct RunKey {
    int font = -1;
    int halfPoints = kDefaultHalfPoints;
    int colour = 0;
    std::uint8_t styles = 0;
    friend bool operator==(const RunKey&, const RunKey&) = default;
};

size_t qHash(const RunKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.halfPoints, k.colour, k.styles);
}

enum Style : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, Strike = 8 };

struct Run {
    RunKey key;
    QString text;
};

struct FontEntry {
    QString name;
    int charset = 1;  // DEFAULT: the document's code page
    int cpg = 0;
    bool nameDone = false;
};

struct ListDef {
    int id = 0;
    std::vector<int> levelNfc;
};

constexpr int kNfcBullet = 23;
constexpr int kNfcNone = 255;

QString noteMark(NoteStyle style, int number)
{
    number = std::clamp(number, 1, 9999);
    switch (style) {
    case NoteStyle::Arabic: break;
    case NoteStyle::LowerAlpha:
    case NoteStyle::UpperAlpha: {
        // a … z, then aa … zz, and so on
        const char16_t letter = char16_t((style == NoteStyle::LowerAlpha ? u'a' : u'A') + (number - 1) % 26);
        return QString((number - 1) / 26 + 1, QChar(letter));
    }
    case NoteStyle::LowerRoman:
    case NoteStyle::UpperRoman: {
        static constexpr std::pair<int, const char*> kNumerals[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        QString out;
        for (const auto& [value, numeral] : kNumerals) {
            for (; number >= value; number -= value)
                out += QLatin1String(numeral);
        }
        return style == NoteStyle::UpperRoman ? out.toUpper() : out;
    }
    case NoteStyle::Chicago: {
        static constexpr char16_t kSymbols[] = {u'*', u'\u2020', u'\u2021', u'\u00A7'};
        return QString((number - 1) / 4 + 1, QChar(kSymbols[(number - 1) % 4]));
    }
    }
    return QString::number(number);
}

// Symbol fonts give even their ASCII bytes symbols of their own (a is alpha).
bool isSymbolPage(int codePage)
{
    return codePage == Cp::SymbolFace || codePage == Cp::PrivateSymbols;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data.data()), m_end(data.size()) {}

    // Reads the whole stream into paragraphs, not yet into a document.
    void run();
    // The length in editor positions of what was read: each break counts two.
    qint64 editorLength() const { return m_textLength + 2 * (qint64(m_paragraphs.size()) - 1); }
    // Inserts what was read at the cursor.
    void insertAt(QTextCursor& cursor) const;

private:
    // --- lexing -----------------------------------------------------------
    void openGroup();
    void closeGroup();
    void controlSequence();
    void controlWord();
    struct ControlWord {
        std::string_view word;
        bool hasParam = false;
        std::int64_t value = 0;
    };
    // Reads a control word from its first letter: the word, its parameter and
    // the one space that ends it.
    ControlWord readControlWord();
    void controlSymbol(char c);
    void plainText();
    void skipGroup();
    void skipBinary(std::int64_t count);
    bool nextWordIs(std::string_view word) const;

    // --- what the tokens do ---------------------------------------------
    void keyword(Keyword keyword, bool hasParam, int param);
    // The words of each group.
    void destinationWord(Kw kw);
    void documentWord(Kw kw, bool hasParam, int param);
    void characterWord(Kw kw, bool hasParam, int param);
    void paragraphWord(Kw kw, int param);
    void tableEntryWord(Kw kw, int param);
    void textWord(Keyword keyword);
    void noteWord(Keyword keyword, int param);
    // A destination this reader understands.
    void destination(Kw kw);
    void textByte(unsigned char b);
    void hexByte(unsigned char b);
    void appendByte(unsigned char b);
    void putAsciiByte(unsigned char b);
    void flushBytes();
    void unicodeChar(std::int64_t value);
    void put(QStringView text);
    void putChar(char16_t c) { put(QStringView(&c, 1)); }
    void route(QStringView text);
    void endDestination(const State& closed);
    void noteMarkHere();
    void noteBody();

    // --- paragraphs and the document ----------------------------------------
    void paragraphBreak();
    void commitParagraph();
    void finish();
    Numbering numberingOf(const ParaState& p) const;
    RunKey currentKey() const;
    const QTextCharFormat& format(const RunKey& key);
    int codePageOfFont(int font);
    void setDocumentCodePage(int codePage)
    {
        m_ansiCp = codePage;
        m_cpCache.first = std::numeric_limits<int>::min();
    }
    int currentCodePage();

    const char* m_data;
    qsizetype m_pos = 0;
    qsizetype m_end;
    bool m_done = false;

    State m_st;
    std::vector<State> m_saved;
    std::size_t m_overflow = 0;
    bool m_star = false;
    int m_ucSkip = 0;

    // document-wide settings and tables
    int m_ansiCp = Cp::Windows1252;
    int m_deff = 0;
    std::map<int, FontEntry> m_fonts;
    int m_fontEntry = -1;
    std::vector<std::optional<QRgb>> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourGiven = false;
    std::vector<ListDef> m_lists;
    int m_overrideListId = 0;
    QHash<int, int> m_lsToListId;

    // footnote and endnote marks: the text shows the mark, the note is skipped
    NoteStyle m_footnoteStyle = NoteStyle::Arabic;
    NoteStyle m_endnoteStyle = NoteStyle::LowerRoman;
    int m_footnoteStart = 1;
    int m_endnoteStart = 1;
    int m_footnotes = 0;
    int m_endnotes = 0;
    // The last automatic mark of the paragraph being read, until its note
    // says whether it is a footnote or an endnote.
    struct PendingMark {
        std::size_t run;
        qsizetype at;
        qsizetype length;
    };
    std::optional<PendingMark> m_pendingMark;
    // A shape's text ended the paragraph it is anchored in: a paragraph mark
    // with nothing after the shape adds no empty paragraph.
    bool m_shapeEnded = false;

    // text being decoded
    Cp::Decoder m_decoder;
    QByteArray m_bytes;
    int m_bytesCp = 0;
    bool m_expectTrail = false;
    char16_t m_pendingHigh = 0;
    std::pair<int, int> m_cpCache{std::numeric_limits<int>::min(), 0};

    // the paragraph being read
    std::vector<Run> m_runs;
    std::vector<Run> m_capture;
    bool m_lastWasCell = false;

    // what was read: paragraphs of pieces, each piece a span of m_text in one format
    struct Piece {
        QTextCharFormat format;
        qsizetype start;
        qsizetype length;
    };
    struct Paragraph {
        QTextBlockFormat block;
        QTextCharFormat mark;
        bool bullet;
        std::size_t firstPiece;
        std::size_t pieceCount;
    };
    void addPieces(const std::vector<Run>& runs);
    QString m_text;
    qint64 m_textLength = 0;
    std::vector<Piece> m_pieces;
    std::vector<Paragraph> m_paragraphs;
    QHash<RunKey, QTextCharFormat> m_formats;
};

void Reader::run()
{
    m_runs.reserve(16);
    while (m_pos < m_end && !m_done) {
        switch (m_data[m_pos]) {
        case '{':
            ++m_pos;
            openGroup();
            break;
        case '}':
            ++m_pos;
            closeGroup();
            break;
        case '\\':
            ++m_pos;
            controlSequence();
            break;
        case '\r':
        case '\n': ++m_pos; break;
        default: plainText(); break;
        }
    }
    finish();
}

void Reader::openGroup()
{
    flushBytes();
    m_star = false;
    m_ucSkip = 0;
    if (m_saved.size() < kMaxSavedGroups)
        m_saved.push_back(m_st);
    else
        ++m_overflow;
}

void Reader::closeGroup()
{
    flushBytes();
    m_star = false;
    m_ucSkip = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_saved.empty())
        return;  // a stray closing brace before any group
    if (m_saved.size() == 1) {
        // The outermost group ends the document; its last paragraph takes the
        // properties in force inside it.
        m_done = true;
        return;
    }
    // The last paragraph of a shape's text ends with the text, in the shape's properties.
    if (m_st.shapeText && !m_saved.back().shapeText && m_st.dest == Dest::Text) {
        if (!m_runs.empty())
            commitParagraph();
        m_shapeEnded = true;
    }
    const State closed = m_st;
    m_st = m_saved.back();
    m_saved.pop_back();
    endDestination(closed);
}

void Reader::endDestination(const State& closed)
{
    if (closed.dest == m_st.dest)
        return;
    switch (closed.dest) {
    case Dest::FontTable:
        if (m_st.dest != Dest::FontTable) {
            m_fontEntry = -1;
            m_formats.clear();
            m_cpCache.first = std::numeric_limits<int>::min();
        }
        break;
    case Dest::ColorTable: m_formats.clear(); break;
    case Dest::Pn: m_st.para.pn = closed.para.pn; break;
    default: break;
    }
}

void Reader::controlSequence()
{
    if (m_pos >= m_end)
        return;
    const char c = m_data[m_pos];
    if (isLetter(c))
        controlWord();
    else {
        ++m_pos;
        controlSymbol(c);
    }
}

Reader::ControlWord Reader::readControlWord()
{
    ControlWord result;
    const qsizetype start = m_pos;
    while (m_pos < m_end && isLetter(m_data[m_pos]))
        ++m_pos;
    result.word = std::string_view(m_data + start, std::size_t(m_pos - start));

    bool negative = false;
    if (m_pos < m_end && m_data[m_pos] == '-' && m_pos + 1 < m_end && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_end && isDigit(m_data[m_pos])) {
        result.hasParam = true;
        result.value = std::min<std::int64_t>(result.value * 10 + (m_data[m_pos] - '0'), kMaxParameter);
        ++m_pos;
    }
    if (m_pos < m_end && m_data[m_pos] == ' ')
        ++m_pos;
    if (negative)
        result.value = -result.value;
    return result;
}

void Reader::controlWord()
{
    const auto [word, hasParam, value] = readControlWord();
    const Keyword keyword = findKeyword(word);
    const Kw kw = keyword.kw;
    if (kw == Kw::Bin) {
        // Binary data is never text, wherever it is; a count beyond the stream ends it.
        if (hasParam && value > 0)
            skipBinary(value);
        return;
    }
    if (kw == Kw::U) {
        m_star = false;
        unicodeChar(value);
        return;
    }
    flushBytes();
    m_ucSkip = 0;
    this->keyword(keyword, hasParam, int(value));
}

void Reader::controlSymbol(char c)
{
    if (c == '\'') {
        int value = -1;
        if (m_pos < m_end && Text::hexDigitValue(m_data[m_pos]) >= 0) {
            value = Text::hexDigitValue(m_data[m_pos++]);
            if (m_pos < m_end && Text::hexDigitValue(m_data[m_pos]) >= 0)
                value = value * 16 + Text::hexDigitValue(m_data[m_pos++]);
        }
        m_star = false;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        if (value >= 0)
            hexByte(static_cast<unsigned char>(value));
        return;
    }
    if (c == '\\' || c == '{' || c == '}') {
        m_star = false;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        textByte(static_cast<unsigned char>(c));
        return;
    }
    if (c == '*') {
        m_star = true;
        return;
    }
    flushBytes();
    m_star = false;
    m_ucSkip = 0;
    switch (c) {
    case '~': putChar(u'\u00A0'); break;
    case '-': putChar(u'\u00AD'); break;
    case '_': putChar(u'\u2011'); break;
    case '\r':
    case '\n': paragraphBreak(); break;
    case '\t': putChar(u'\t'); break;
    default: break;  // \: \| and unknown symbols show nothing
    }
}

void Reader::plainText()
{
    m_star = false;
    // The common case, plain ASCII in the body: straight into the run.
    if (m_ucSkip == 0 && !m_expectTrail && m_st.dest == Dest::Text && !isSymbolPage(currentCodePage())) {
        const qsizetype start = m_pos;
        while (m_pos < m_end) {
            const auto b = static_cast<unsigned char>(m_data[m_pos]);
            if (b < 0x20 || b >= 0x7F || b == '\\' || b == '{' || b == '}')
                break;
            ++m_pos;
        }
        if (m_pos > start) {
            flushBytes();
            put(QString::fromLatin1(m_data + start, m_pos - start));
            return;
        }
    }
    const auto b = static_cast<unsigned char>(m_data[m_pos++]);
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    textByte(b);
}

void Reader::textByte(unsigned char b)
{
    if (m_expectTrail) {
        appendByte(b);
        return;
    }
    if (b == ';' && (m_st.dest == Dest::FontTable || m_st.dest == Dest::ColorTable)) {
        flushBytes();
        if (m_st.dest == Dest::FontTable) {
            auto it = m_fonts.find(m_fontEntry);
            if (it != m_fonts.end())
                it->second.nameDone = true;
        } else {
            if (m_colourGiven)
                m_colours.push_back(qRgb(m_red, m_green, m_blue));
            else
                m_colours.push_back(std::nullopt);
            m_red = m_green = m_blue = 0;
            m_colourGiven = false;
        }
        return;
    }
    if (b >= 0x80 || (b >= 0x20 && isSymbolPage(currentCodePage()))) {
        appendByte(b);
        return;
    }
    putAsciiByte(b);
}

void Reader::hexByte(unsigned char b)
{
    // An escaped byte is always text: an escaped ';' does not end a table entry,
    // and escaped control bytes are dropped like literal ones.
    if (b >= 0x80 || m_expectTrail || (b >= 0x20 && isSymbolPage(currentCodePage()))) {
        appendByte(b);
        return;
    }
    putAsciiByte(b);
}

void Reader::putAsciiByte(unsigned char b)
{
    // Control bytes other than the tab are dropped.
    flushBytes();
    if (b >= 0x20 && b != 0x7F)
        putChar(char16_t(b));
    else if (b == '\t')
        putChar(u'\t');
}

void Reader::appendByte(unsigned char b)
{
    const int cp = currentCodePage();
    if (!m_bytes.isEmpty() && cp != m_bytesCp)
        flushBytes();
    m_bytesCp = cp;
    m_bytes.append(char(b));
    m_expectTrail = !m_expectTrail && Cp::isLeadByte(cp, b);
}

void Reader::flushBytes()
{
    m_expectTrail = false;
    if (m_bytes.isEmpty())
        return;
    QString text;
    m_decoder.decode(m_bytesCp, m_bytes, text);
    m_bytes.clear();
    put(text);
}

void Reader::unicodeChar(std::int64_t value)
{
    flushBytes();
    m_ucSkip = m_st.uc;
    if (value < 0)
        value += 65536;
    char32_t c = (value < 0 || value > 0x10FFFF) ? 0xFFFD : char32_t(value);
    // A symbol font's private-use characters are its bytes at U+F000.
    if (c >= 0xF020 && c <= 0xF0FF && codePageOfFont(currentKey().font) == Cp::SymbolFace)
        c = Cp::fromSymbol(static_cast<unsigned char>(c - 0xF000));

    if (QChar::isHighSurrogate(c)) {
        if (m_pendingHigh)
            route(u"\uFFFD");
        m_pendingHigh = char16_t(c);
        return;
    }
    if (QChar::isLowSurrogate(c)) {
        if (m_pendingHigh) {
            const char16_t pair[2] = {m_pendingHigh, char16_t(c)};
            m_pendingHigh = 0;
            route(QStringView(pair, 2));
        } else {
            putChar(u'\uFFFD');
        }
        return;
    }
    if (c > 0xFFFF) {
        const char16_t pair[2] = {QChar::highSurrogate(c), QChar::lowSurrogate(c)};
        put(QStringView(pair, 2));
        return;
    }
    putChar(char16_t(c));
}

// Text from any source, before it is routed: paragraph breaks in disguise end
// the paragraph, and characters the document keeps for itself are dropped.
void Reader::put(QStringView text)
{
    if (m_pendingHigh) {
        m_pendingHigh = 0;
        route(u"\uFFFD");
    }
    m_lastWasCell = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool isBreak = c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
        const bool isDropped = (c < 0x20 && c != u'\t') || c == 0x7F || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC;
        if (!isBreak && !isDropped)
            continue;
        if (i > start)
            route(text.sliced(start, i - start));
        start = i + 1;
        if (isBreak && (c != u'\n' || i == 0 || text[i - 1] != u'\r'))
            paragraphBreak();
    }
    if (start < text.size())
        route(text.sliced(start));
}

void Reader::route(QStringView text)
{
    switch (m_st.dest) {
    case Dest::Text:
        if (m_st.ch.hidden)
            return;
        {
            const RunKey key = currentKey();
            if (m_runs.empty() || !(m_runs.back().key == key))
                m_runs.push_back({key, QString()});
            m_runs.back().text.append(text);
        }
        break;
    case Dest::Capture: {
        const RunKey key = currentKey();
        if (m_capture.empty() || !(m_capture.back().key == key))
            m_capture.push_back({key, QString()});
        m_capture.back().text.append(text);
        break;
    }
    case Dest::FontTable: {
        auto it = m_fonts.find(m_fontEntry);
        if (it != m_fonts.end() && !it->second.nameDone)
            it->second.name.append(text);
        break;
    }
    default: break;
    }
}

void Reader::keyword(Keyword keyword, bool hasParam, int param)
{
    const Kw kw = keyword.kw;
    const bool star = std::exchange(m_star, false);
    if (m_st.dest == Dest::Upr) {
        if (kw == Kw::Ud)
            m_st.dest = m_st.uprOuter;
        else
            skipGroup();
        return;
    }
    if (star) {
        // An ignorable destination: read only the ones this reader understands.
        if (kw == Kw::ListTable || kw == Kw::ListOverrideTable || kw == Kw::Pn || kw == Kw::Ud || kw == Kw::ListText ||
            kw == Kw::PnText || kw == Kw::FontTable || kw == Kw::ColorTable || kw == Kw::ShpInst || kw == Kw::ShpTxt ||
            kw == Kw::Footnote)
            destination(kw);
        else
            skipGroup();
        return;
    }
    switch (keywordGroup(kw)) {
    case KwGroup::Ignored: break;
    case KwGroup::Destination: destinationWord(kw); break;
    case KwGroup::Document: documentWord(kw, hasParam, param); break;
    case KwGroup::Character: characterWord(kw, hasParam, param); break;
    case KwGroup::Paragraph: paragraphWord(kw, param); break;
    case KwGroup::Tables: tableEntryWord(kw, param); break;
    case KwGroup::Text: textWord(keyword); break;
    case KwGroup::Notes: noteWord(keyword, param); break;
    }
}

void Reader::destinationWord(Kw kw)
{
    const Dest dest = m_st.dest;
    switch (kw) {
    case Kw::SkipDestination:
    case Kw::PnAffix: skipGroup(); break;
    case Kw::Ud: break;  // outside \upr its content is simply read
    case Kw::List:
        if (dest == Dest::ListTable) {
            m_lists.push_back({});
            m_st.dest = Dest::List;
        }
        break;
    case Kw::ListLevel:
        if (dest == Dest::List && !m_lists.empty()) {
            m_lists.back().levelNfc.push_back(0);
            m_st.dest = Dest::ListLevel;
        }
        break;
    case Kw::ListOverride:
        if (dest == Dest::ListOverrideTable) {
            m_overrideListId = 0;
            m_st.dest = Dest::ListOverride;
        }
        break;
    default: destination(kw); break;
    }
}

void Reader::documentWord(Kw kw, bool hasParam, int param)
{
    switch (kw) {
    case Kw::Ansi: setDocumentCodePage(Cp::Windows1252); break;
    case Kw::Mac: setDocumentCodePage(10000); break;
    case Kw::Pc: setDocumentCodePage(437); break;
    case Kw::Pca: setDocumentCodePage(850); break;
    case Kw::AnsiCpg:
        if (hasParam && m_decoder.supports(param))
            setDocumentCodePage(param);
        break;
    case Kw::Deff: m_deff = param; break;
    case Kw::Uc: m_st.uc = std::clamp(param, 0, kMaxSkipCount); break;
    default: break;  // \u and \bin are handled while lexing
    }
}

void Reader::characterWord(Kw kw, bool hasParam, int param)
{
    const bool on = !hasParam || param != 0;
    CharState& ch = m_st.ch;
    switch (kw) {
    case Kw::Plain: ch = CharState{}; break;
    case Kw::F:
        if (m_st.dest == Dest::FontTable) {
            m_fontEntry = param;
            m_fonts[param] = FontEntry{};
        } else {
            ch.font = param;
            if (ch.doubleByte)
                ch.doubleByteFont = param;
        }
        break;
    case Kw::Fs:
        ch.halfPoints = param <= 0 ? kDefaultHalfPoints : std::min(param, kMaxHalfPoints);
        if (ch.doubleByte)
            ch.doubleByteHalfPoints = ch.halfPoints;
        break;
    case Kw::Af:
        if (ch.doubleByte)
            ch.doubleByteFont = param;
        break;
    case Kw::Afs:
        if (ch.doubleByte)
            ch.doubleByteHalfPoints = param <= 0 ? 0 : std::min(param, kMaxHalfPoints);
        break;
    case Kw::Ab:
        if (ch.doubleByte)
            ch.doubleByteBold = on;
        break;
    case Kw::Ai:
        if (ch.doubleByte)
            ch.doubleByteItalic = on;
        break;
    case Kw::Loch:
    case Kw::Hich: ch.doubleByte = false; break;
    case Kw::Dbch: ch.doubleByte = true; break;
    case Kw::Cf: ch.colour = std::max(param, 0); break;
    case Kw::B: ch.bold = on; break;
    case Kw::I: ch.italic = on; break;
    case Kw::Ul: ch.underline = on; break;
    case Kw::UlNone: ch.underline = false; break;
    case Kw::Strike: ch.strike = on; break;
    case Kw::V: ch.hidden = on; break;
    default: break;
    }
}

void Reader::paragraphWord(Kw kw, int param)
{
    ParaState& para = m_st.para;
    const Dest dest = m_st.dest;
    switch (kw) {
    case Kw::Pard: para = ParaState{}; break;
    case Kw::Ql:
    case Kw::Qj: para.align = Align::Left; break;
    case Kw::Qc: para.align = Align::Centre; break;
    case Kw::Qr: para.align = Align::Right; break;
    case Kw::Fi: para.firstIndent = param; break;
    case Kw::Ls:
        if (dest == Dest::ListOverride)
            m_lsToListId.insert(param, m_overrideListId);
        else if (dest != Dest::Pn)
            para.ls = std::max(param, 0);
        break;
    case Kw::Ilvl:
        if (dest != Dest::Pn)
            para.ilvl = std::clamp(param, 0, 8);
        break;
    case Kw::PnLvlBlt:
        if (dest == Dest::Pn)
            para.pn = Numbering::Bullet;
        break;
    case Kw::PnLvlBody:
        if (dest == Dest::Pn)
            para.pn = Numbering::Numbered;
        break;
    case Kw::PnLvlCont:
        if (dest == Dest::Pn)
            para.pn = Numbering::None;
        break;
    default: break;
    }
}

void Reader::tableEntryWord(Kw kw, int param)
{
    const Dest dest = m_st.dest;
    switch (kw) {
    case Kw::FCharset:
        if (dest == Dest::FontTable && m_fonts.count(m_fontEntry))
            m_fonts[m_fontEntry].charset = param;
        break;
    case Kw::Cpg:
        if (dest == Dest::FontTable && m_fonts.count(m_fontEntry))
            m_fonts[m_fontEntry].cpg = param;
        break;
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
        if (dest == Dest::ColorTable) {
            (kw == Kw::Red ? m_red : kw == Kw::Green ? m_green : m_blue) = std::clamp(param, 0, 255);
            m_colourGiven = true;
        }
        break;
    case Kw::ListId:
        if (dest == Dest::List && !m_lists.empty())
            m_lists.back().id = param;
        else if (dest == Dest::ListOverride)
            m_overrideListId = param;
        break;
    case Kw::LevelNfc:
        if (dest == Dest::ListLevel && !m_lists.empty() && !m_lists.back().levelNfc.empty())
            m_lists.back().levelNfc.back() = param;
        break;
    default: break;
    }
}

void Reader::textWord(Keyword keyword)
{
    switch (keyword.kw) {
    case Kw::Par:
    case Kw::Line:
    case Kw::Sect: paragraphBreak(); break;
    case Kw::Page:
        if (!m_runs.empty())
            paragraphBreak();
        break;
    case Kw::Tab: putChar(u'\t'); break;
    case Kw::Cell:
        putChar(u'\t');
        m_lastWasCell = true;
        break;
    case Kw::Row:
        if (m_lastWasCell && !m_runs.empty() && m_runs.back().text.endsWith(u'\t'))
            m_runs.back().text.chop(1);
        paragraphBreak();
        break;
    case Kw::Symbol: putChar(keyword.value); break;
    default: break;
    }
}

void Reader::noteWord(Keyword keyword, int param)
{
    switch (keyword.kw) {
    case Kw::Chftn: noteMarkHere(); break;
    case Kw::Chpgn: putChar(u'1'); break;  // no pages here: the first
    case Kw::FtnAlt: break;                // read with the note's start
    case Kw::FtnStart: m_footnoteStart = std::clamp(param, 1, 9999); break;
    case Kw::AftnStart: m_endnoteStart = std::clamp(param, 1, 9999); break;
    case Kw::FootnoteStyle: m_footnoteStyle = NoteStyle(keyword.value); break;
    case Kw::EndnoteStyle: m_endnoteStyle = NoteStyle(keyword.value); break;
    default: break;
    }
}

// An automatic note mark (\chftn) in the text: the next footnote's number,
// until the note that follows turns out to be an endnote.
void Reader::noteMarkHere()
{
    if (m_st.dest != Dest::Text || m_st.ch.hidden)
        return;
    const QString mark = noteMark(m_footnoteStyle, m_footnoteStart + m_footnotes);
    ++m_footnotes;
    route(mark);
    m_pendingMark = PendingMark{m_runs.size() - 1, m_runs.back().text.size() - mark.size(), mark.size()};
}

// A note's body is not shown; only whether it is an endnote (\ftnalt at its
// start) matters, for the mark just before it.
void Reader::noteBody()
{
    if (nextWordIs("ftnalt") && m_pendingMark && m_pendingMark->run < m_runs.size()) {
        const QString mark = noteMark(m_endnoteStyle, m_endnoteStart + m_endnotes);
        ++m_endnotes;
        --m_footnotes;
        m_runs[m_pendingMark->run].text.replace(m_pendingMark->at, m_pendingMark->length, mark);
    }
    m_pendingMark.reset();
    skipGroup();
}

bool Reader::nextWordIs(std::string_view word) const
{
    qsizetype at = m_pos;
    while (at < m_end && (m_data[at] == ' ' || m_data[at] == '\r' || m_data[at] == '\n'))
        ++at;
    if (at >= m_end || m_data[at] != '\\')
        return false;
    ++at;
    const auto size = qsizetype(word.size());
    return m_end - at >= size && std::string_view(m_data + at, word.size()) == word &&
           (at + size >= m_end || !isLetter(m_data[at + size]));
}

void Reader::destination(Kw kw)
{
    switch (kw) {
    case Kw::FontTable:
        m_st.dest = Dest::FontTable;
        m_fontEntry = -1;
        break;
    case Kw::ColorTable:
        m_st.dest = Dest::ColorTable;
        m_colours.clear();
        m_colourGiven = false;
        m_red = m_green = m_blue = 0;
        break;
    case Kw::ListTable: m_st.dest = Dest::ListTable; break;
    case Kw::ListOverrideTable: m_st.dest = Dest::ListOverrideTable; break;
    case Kw::ListText:
    case Kw::PnText:
        if (m_st.dest == Dest::Text) {
            m_st.dest = Dest::Capture;
            m_capture.clear();
        } else {
            skipGroup();
        }
        break;
    case Kw::Pn:
        if (m_st.dest == Dest::Text) {
            m_st.dest = Dest::Pn;
            m_st.para.pn = Numbering::Numbered;
        } else {
            skipGroup();
        }
        break;
    case Kw::Upr:
        m_st.uprOuter = m_st.dest;
        m_st.dest = Dest::Upr;
        break;
    case Kw::ShpInst:
        // A shape's properties; of its content only the text is read.
        if (m_st.dest != Dest::Text)
            skipGroup();
        break;
    case Kw::ShpTxt:
        // The text of a shape or text box: paragraphs of their own where the
        // shape is anchored.
        if (m_st.dest == Dest::Text) {
            if (!m_runs.empty())
                commitParagraph();
            m_st.shapeText = true;
        } else {
            skipGroup();
        }
        break;
    case Kw::Footnote: noteBody(); break;
    default: break;
    }
}

void Reader::skipBinary(std::int64_t count)
{
    m_pos += std::min<std::int64_t>(count, m_end - m_pos);
}

// Skips the rest of the current group, nested groups and binary data included,
// and closes it.
void Reader::skipGroup()
{
    flushBytes();
    m_ucSkip = 0;
    std::size_t depth = 0;
    while (m_pos < m_end) {
        const char c = m_data[m_pos++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0) {
                closeGroup();
                return;
            }
            --depth;
        } else if (c == '\\' && m_pos < m_end) {
            if (!isLetter(m_data[m_pos])) {
                ++m_pos;
                continue;
            }
            const ControlWord w = readControlWord();
            if (w.hasParam && w.value > 0 && w.word == "bin")
                skipBinary(w.value);
        }
    }
}

void Reader::paragraphBreak()
{
    flushBytes();
    if (m_pendingHigh) {
        m_pendingHigh = 0;
        route(u"\uFFFD");
    }
    if (m_st.dest != Dest::Text)
        return;
    if (std::exchange(m_shapeEnded, false) && m_runs.empty())
        return;
    commitParagraph();
}

RunKey Reader::currentKey() const
{
    const CharState& ch = m_st.ch;
    RunKey key;
    key.font = ch.font < 0 ? m_deff : ch.font;
    key.halfPoints = ch.halfPoints;
    if (ch.doubleByte) {
        if (ch.doubleByteFont >= 0)
            key.font = ch.doubleByteFont;
        if (ch.doubleByteHalfPoints > 0)
            key.halfPoints = ch.doubleByteHalfPoints;
    }
    key.colour = ch.colour;
    const bool bold = ch.doubleByte && ch.doubleByteBold >= 0 ? ch.doubleByteBold != 0 : ch.bold;
    const bool italic = ch.doubleByte && ch.doubleByteItalic >= 0 ? ch.doubleByteItalic != 0 : ch.italic;
    key.styles = std::uint8_t((bold ? Bold : 0) | (italic ? Italic : 0) | (ch.underline ? Underline : 0) |
                              (ch.strike ? Strike : 0));
    return key;
}

const QTextCharFormat& Reader::format(const RunKey& key)
{
    auto it = m_formats.find(key);
    if (it != m_formats.end())
        return *it;
    QTextCharFormat f;
    auto font = m_fonts.find(key.font);
    if (font != m_fonts.end()) {
        const QString face = font->second.name.trimmed();
        if (!face.isEmpty())
            f.setFontFamilies({face});
    }
    f.setFontPointSize(key.halfPoints / 2.0);
    // Colour N is entry N of the table (0 when none is given); empty and
    // missing entries are the default text colour.
    if (std::size_t(key.colour) < m_colours.size() && m_colours[std::size_t(key.colour)])
        f.setForeground(QColor::fromRgb(*m_colours[std::size_t(key.colour)]));
    if (key.styles & Bold)
        f.setFontWeight(QFont::Bold);
    if (key.styles & Italic)
        f.setFontItalic(true);
    if (key.styles & Underline)
        f.setFontUnderline(true);
    if (key.styles & Strike)
        f.setFontStrikeOut(true);
    return *m_formats.insert(key, f);
}

int Reader::codePageOfFont(int font)
{
    if (m_cpCache.first == font)
        return m_cpCache.second;
    int cp = m_ansiCp;
    auto it = m_fonts.find(font);
    if (it != m_fonts.end()) {
        const FontEntry& e = it->second;
        int fromFont = e.cpg > 0 ? e.cpg : Cp::forCharset(e.charset);
        if (fromFont == Cp::SymbolFace && e.name.trimmed().compare(u"Symbol", Qt::CaseInsensitive) != 0)
            fromFont = Cp::PrivateSymbols;
        if (fromFont != 0 && m_decoder.supports(fromFont))
            cp = fromFont;
    }
    // Font names are still growing while the table is read: cache only outside it.
    if (m_st.dest != Dest::FontTable)
        m_cpCache = {font, cp};
    return cp;
}

int Reader::currentCodePage()
{
    if (m_st.dest == Dest::FontTable) {
        auto it = m_fonts.find(m_fontEntry);
        if (it == m_fonts.end())
            return m_ansiCp;
        const int cp = it->second.cpg > 0 ? it->second.cpg : Cp::forCharset(it->second.charset);
        // A symbol font's own name is written in ANSI.
        return cp != 0 && cp != Cp::SymbolFace && m_decoder.supports(cp) ? cp : m_ansiCp;
    }
    return codePageOfFont(currentKey().font);
}

Numbering Reader::numberingOf(const ParaState& p) const
{
    if (p.ls <= 0)
        return p.pn;
    // A list paragraph whose list is missing is most likely a bullet.
    const int listId = m_lsToListId.value(p.ls, std::numeric_limits<int>::min());
    auto list = std::find_if(m_lists.begin(), m_lists.end(), [&](const ListDef& l) { return l.id == listId; });
    if (listId == std::numeric_limits<int>::min() || list == m_lists.end() || list->levelNfc.empty())
        return Numbering::Bullet;
    const int nfc = list->levelNfc[std::min<std::size_t>(std::size_t(p.ilvl), list->levelNfc.size() - 1)];
    if (nfc == kNfcBullet)
        return Numbering::Bullet;
    return nfc == kNfcNone ? Numbering::None : Numbering::Numbered;
}

void Reader::commitParagraph()
{
    const ParaState& p = m_st.para;
    const Numbering numbering = numberingOf(p);

    QTextBlockFormat block;
    block.setAlignment(p.align == Align::Centre  ? Qt::AlignHCenter
                       : p.align == Align::Right ? Qt::AlignRight
                                                 : Qt::AlignLeft);
    if (numbering == Numbering::Bullet) {
        const qreal hanging =
            p.firstIndent < 0 ? std::min(-p.firstIndent / 20.0, kMaxHangingIndent) : DefaultHangingIndent;
        block.setProperty(HangingIndentProperty, hanging);
    }
    Paragraph paragraph{block, format(currentKey()), numbering == Numbering::Bullet, m_pieces.size(), 0};
    // A number that the document cannot hold as numbering stays as the text it showed.
    if (numbering == Numbering::Numbered)
        addPieces(m_capture);
    addPieces(m_runs);
    paragraph.pieceCount = m_pieces.size() - paragraph.firstPiece;
    m_paragraphs.push_back(std::move(paragraph));
    m_runs.clear();
    m_capture.clear();
    m_lastWasCell = false;
    m_pendingMark.reset();
    m_shapeEnded = false;
}

void Reader::finish()
{
    flushBytes();
    m_pendingHigh = 0;
    m_st.dest = Dest::Text;
    // Text after the last paragraph mark is a last paragraph of its own; a
    // document that ends with a paragraph mark has no empty paragraph after it.
    if (!m_runs.empty() || (numberingOf(m_st.para) == Numbering::Numbered && !m_capture.empty()))
        commitParagraph();
}

void Reader::addPieces(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.text.isEmpty())
            continue;
        m_pieces.push_back({format(run.key), m_text.size(), run.text.size()});
        m_text.append(run.text);
        m_textLength += run.text.size();
    }
}

void Reader::insertAt(QTextCursor& cursor) const
{
    QTextList* list = nullptr;
    bool first = true;
    const QStringView text(m_text);
    for (const Paragraph& p : m_paragraphs) {
        if (first) {
            cursor.setBlockFormat(p.block);
            cursor.setBlockCharFormat(p.mark);
            first = false;
        } else {
            cursor.insertBlock(p.block, p.mark);
        }
        for (std::size_t i = p.firstPiece; i < p.firstPiece + p.pieceCount; ++i) {
            const Piece& piece = m_pieces[i];
            cursor.insertText(text.sliced(piece.start, piece.length).toString(), piece.format);
        }
        if (p.bullet) {
            if (list) {
                list->add(cursor.block());
            } else {
                QTextListFormat style;
                style.setStyle(QTextListFormat::ListDisc);
                list = cursor.createList(style);
            }
        } else {
            list = nullptr;
        }
    }
}

}  // namespace

bool isRtf(QByteArrayView data)
{
    return data.startsWith(QByteArrayView("{\\rtf"));
}

struct Content::Data {
    explicit Data(QByteArrayView data) : reader(data) { reader.run(); }
    Reader reader;
};

Content::Content(QByteArrayView data) : d(std::make_unique<Data>(data)) {}

Content::~Content() = default;

qint64 Content::editorLength() const
{
    return d->reader.editorLength();
}

void Content::insertAt(QTextCursor& cursor) const
{
    d->reader.insertAt(cursor);
}

void read(QByteArrayView data, QTextDocument& document)
{
    const Content content(data);
    // One edit block from an empty document: the document sees a single change
    // that brings in all of its text, and lays it out lazily, as it does for
    // setPlainText, instead of at once.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    document.clear();
    content.insertAt(cursor);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

}  // namespace Rtf
