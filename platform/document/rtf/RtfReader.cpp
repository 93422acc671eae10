// The tolerant RTF reader: one pass over the bytes, a stack of group states,
// and a paragraph buffer that is committed at each paragraph end (the
// properties that apply to a paragraph are the ones in force at its end) into
// the container it belongs to: the body, or the cell of a table being read.
//
// What the editor does not show is kept as the RTF it was read from: groups
// the text cannot hold become pieces at their place, a field keeps its RTF up
// to its result around the text of the result, and what comes before the
// first paragraph (and after a section break) is kept whole for the document
// or the paragraph. The header's tables keep their numbers, so that what is
// kept can go on referring to them.

#include "platform/document/rtf/Rtf.h"
#include "platform/document/rtf/RtfCodePages.h"
#include "platform/document/rtf/RtfKeywords.h"
#include "platform/document/rtf/RtfModel.h"
#include "platform/document/rtf/RtfPictures.h"
#include "platform/document/text/Text.h"

#include <QAtomicInteger>
#include <QHash>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr int kMaxTableDepth = 8;
constexpr int kMaxColumns = 63;
constexpr qint64 kMaxGridCells = 1 << 18;  // a table beyond this goes on in another
constexpr int kBoundaryTolerance = 20;     // twips: cell edges closer than this are one
constexpr int kMaxStyleDepth = 16;
constexpr int kTwipsPerPixel = 15;

enum class Dest : std::uint8_t {
    Text,
    Ignored,  // inside a field or an object, outside its result
    FontTable,
    ColorTable,
    Stylesheet,
    StyleEntry,
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    Capture,  // the shown number or bullet of a list paragraph
    Pn,       // old-style paragraph numbering
    PnAffix,  // the text before or after an old-style number
    Upr,      // the ANSI half of a pair whose Unicode half (\ud) is read instead
};

// Which attributes a style sets.
enum CharBit : std::uint32_t {
    FontBit = 1,
    SizeBit = 2,
    ColourBit = 4,
    BackgroundBit = 8,
    BoldBit = 16,
    ItalicBit = 32,
    UnderlineBit = 64,
    StrikeBit = 128,
    ScriptBit = 256,
    CapsBit = 512,
    HiddenBit = 1024,
};
enum ParaBit : std::uint32_t { AlignBit = 1, ListBit = 2, IndentBit = 4 };

enum class Numbering : std::uint8_t { None, Bullet, Numbered };
enum class Align : std::uint8_t { Left, Centre, Right, Justify };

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
    // Right-to-left scripts are shown with the font and size given by \af
    // and \afs after \rtlch.
    bool associatedRtl = false;
    int rtlFont = -1;
    int rtlHalfPoints = 0;
    int colour = -1;  // -1: the automatic colour
    int background = -1;
    bool highlight = false;
    int underlineColour = -1;
    bool bold = false;
    bool italic = false;
    UnderlineKind underline = UnderlineKind::None;
    bool strike = false;
    bool hidden = false;
    std::int8_t script = 0;   // 1 superscript, -1 subscript
    std::uint8_t caps = 0;    // 1 all capitals, 2 small capitals
    std::uint32_t given = 0;  // CharBits a style definition gives
};

struct ParaState {
    Align align = Align::Left;
    Numbering pn = Numbering::None;
    PnKind pnKind = PnKind::Decimal;
    int pnLevel = 0;
    int pnStart = 1;
    QString pnBefore;
    QString pnAfter;
    int ls = 0;
    bool lsGiven = false;
    int ilvl = 0;
    int firstIndent = 0;  // twips; negative for a hanging indent
    bool inTable = false;
    int itap = 1;
    int style = -1;
    bool pageBreakBefore = false;
    std::uint32_t given = 0;  // ParaBits a style definition gives
};

// How much text the reader has given the document: a group that showed some
// before the word that makes it a kept destination keeps only what follows.
struct ShownMark {
    std::size_t paragraphs = 0;
    std::size_t runs = 0;
    qsizetype lastRun = 0;
    std::size_t kept = 0;  // pieces and kept RTF, also those joined to one before
    bool operator==(const ShownMark&) const = default;
};

struct State {
    CharState ch;
    ParaState para;
    int uc = 1;
    Dest dest = Dest::Text;
    Dest uprOuter = Dest::Text;
    qsizetype groupStart = 0;    // of this group's brace
    ShownMark shownAtStart;      // what the document held when it opened
    qsizetype contentStart = 0;  // after the word that opened a kept table
    int wrapper = -1;            // the innermost field or object result the text is in
    int owner = -1;              // the field or object this group is
    int fontEntry = -1;          // the font this group of the font table defines
    bool nestProps = false;      // inside the properties of a nested table row
    bool pnAfterText = true;     // in an old-style number's text: after the number
    int styleNumber = 0;         // in a stylesheet entry
    int basedOn = -1;
    bool charStyle = false;
    bool otherStyle = false;
};

// The attributes a run of text is shown with; runs with equal keys merge.
enum Style : std::uint16_t {
    Bold = 1,
    Italic = 2,
    Strike = 4,
    Super = 8,
    Sub = 16,
    AllCaps = 32,
    SmallCaps = 64,
    Highlighted = 128,
};

struct RunKey {
    int font = -1;
    int halfPoints = kDefaultHalfPoints;
    // The face and size of the text around, when a script's own are shown.
    int westernFont = -1;
    int westernHalfPoints = 0;
    int colour = -1;
    int background = -1;
    int underlineColour = -1;
    int wrapper = -1;
    std::uint16_t styles = 0;
    UnderlineKind underline = UnderlineKind::None;
    friend bool operator==(const RunKey&, const RunKey&) = default;
};

size_t qHash(const RunKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.halfPoints, k.westernFont, k.westernHalfPoints, k.colour, k.background,
                      k.underlineColour, k.wrapper, k.styles, int(k.underline));
}

struct Run {
    RunKey key;
    QString text;
    int object = -1;   // into Reader::m_objects: the run is one object
    bool rtl = false;  // right-to-left text in its script's own face
};

// An object of the paragraph being read: a picture, or a piece of kept RTF.
struct PendingObject {
    bool picture = false;
    RunKey key;
    PieceKind kind = PieceKind::Other;
    QByteArray raw;
    QString mark;
    QString text;
    int pictureIndex = -1;
    QSizeF size;
    // Hidden text, while more of it may follow.
    bool hiddenOpen = false;
    QString hidden;
};

struct FontEntry {
    QString name;
    int charset = 1;  // DEFAULT: the document's code page
    int cpg = 0;
    bool nameDone = false;
    QByteArray raw;  // the entry's group, when it had one
};

struct ListLevel {
    int nfc = 0;
    int start = 1;
    QString text;  // \leveltext: its length, then characters and level placeholders (0 to 8)
    bool textDone = false;
};

struct ListDef {
    int id = 0;
    std::vector<ListLevel> levels;
};

struct StyleDef {
    bool charStyle = false;
    int basedOn = -1;
    CharState ch;
    ParaState para;
};

constexpr int kNfcBullet = 23;
constexpr int kNfcNone = 255;

// A field or an object being read, and the wrapper its result gives its text.
struct Owner {
    bool object = false;
    qsizetype start = 0;
    bool ownBrace = false;
    qsizetype instructionEnd = -1;
    QString instruction;
    int wrapper = -1;
};

struct Wrapper {
    int id = 0;
    int parent = -1;
    QByteArray prefix;
    QString href;
    bool used = false;
};

// Borders and cells of table rows.
struct Border {
    BorderKind kind = BorderKind::None;
    int width = 0;  // twips
    int colour = -1;
    bool given = false;
};

enum Side { Top, Left, Bottom, Right };

struct CellDef {
    int right = 0;
    bool mergeFirst = false;
    bool merged = false;
    bool vmergeFirst = false;
    bool vmerged = false;
    std::array<Border, 4> borders{};
    int shading = -1;
    int valign = 0;  // 0 top, 1 centre, 2 bottom
    // Cell margins in twips, left, top, bottom, right, or -1; each holds only
    // when its unit word says twips.
    std::array<int, 4> padding{-1, -1, -1, -1};
    std::array<bool, 4> paddingInTwips{};
};

struct RowDef {
    std::vector<CellDef> cells;
    CellDef pending;
    int left = 0;
    int gap = -1;
    int align = 0;                    // 0 left, 1 centre, 2 right
    std::array<Border, 6> borders{};  // top, left, bottom, right, inner horizontal, inner vertical
};

struct CellBuild {
    std::vector<Model::Item> items;
};

struct RowBuild {
    std::vector<CellBuild> cells;
    RowDef def;
};

struct TableBuild {
    std::vector<RowBuild> rows;
    std::vector<CellBuild> cells;  // of the row being read
    CellBuild cell;
};

// Where what the editor does not show goes, as its RTF: the header's words,
// the document's preamble, the section break of the last paragraph.
enum class Keep : std::uint8_t { Header, Prologue, Section, None };

// How a paragraph is numbered.
struct NumberingInfo {
    Numbering kind = Numbering::None;
    bool held = true;  // the document can hold it as a list
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    int level = 0;
    int ls = -1;  // the list override, -1 for old-style numbering
    int start = 1;
    QString prefix;
    QString suffix = QStringLiteral(".");
};

// How footnote and endnote marks are numbered, as text.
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

// Characters of the scripts written from right to left.
bool isRightToLeft(char16_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

PieceKind strongerKind(PieceKind a, PieceKind b)
{
    const auto rank = [](PieceKind k) { return k == PieceKind::Other ? 0 : k == PieceKind::Hidden ? 1 : 2; };
    return rank(b) > rank(a) ? b : a;
}

// Text as RTF for a piece made here: ASCII as it is, anything else as \uN.
void appendEscaped(QStringView text, QByteArray& out)
{
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c >= 0x80) {
            out += "\\u" + QByteArray::number(c > 0x7FFF ? int(c) - 0x10000 : int(c)) + '?';
        }
    }
}

// The value of the first \word<number> in a stretch of RTF.
// Whether RTF holds a \uN character (for which \uc counts the bytes after).
bool hasUnicodeEscape(QByteArrayView rtf)
{
    for (qsizetype at = rtf.indexOf("\\u"); at >= 0 && at + 2 < rtf.size(); at = rtf.indexOf("\\u", at + 2)) {
        const char next = rtf[at + 2];
        if (isDigit(next) || next == '-')
            return true;
    }
    return false;
}

std::optional<int> wordValue(QByteArrayView rtf, QByteArrayView word)
{
    const QByteArray needle = '\\' + word.toByteArray();
    for (qsizetype at = rtf.indexOf(needle); at >= 0; at = rtf.indexOf(needle, at + 1)) {
        qsizetype i = at + needle.size();
        bool negative = false;
        if (i < rtf.size() && rtf[i] == '-') {
            negative = true;
            ++i;
        }
        if (i >= rtf.size() || !isDigit(rtf[i]))
            continue;
        std::int64_t value = 0;
        while (i < rtf.size() && isDigit(rtf[i]))
            value = std::min<std::int64_t>(value * 10 + (rtf[i++] - '0'), kMaxParameter);
        return int(negative ? -value : value);
    }
    return std::nullopt;
}

QTextFrameFormat::BorderStyle qtBorderStyle(BorderKind kind)
{
    switch (kind) {
    case BorderKind::None: return QTextFrameFormat::BorderStyle_None;
    case BorderKind::Double:
    case BorderKind::Triple: return QTextFrameFormat::BorderStyle_Double;
    case BorderKind::Dotted: return QTextFrameFormat::BorderStyle_Dotted;
    case BorderKind::Dashed:
    case BorderKind::SmallDash: return QTextFrameFormat::BorderStyle_Dashed;
    case BorderKind::DotDash: return QTextFrameFormat::BorderStyle_DotDash;
    case BorderKind::DotDotDash: return QTextFrameFormat::BorderStyle_DotDotDash;
    case BorderKind::Inset: return QTextFrameFormat::BorderStyle_Inset;
    case BorderKind::Outset: return QTextFrameFormat::BorderStyle_Outset;
    case BorderKind::Emboss: return QTextFrameFormat::BorderStyle_Ridge;
    case BorderKind::Engrave: return QTextFrameFormat::BorderStyle_Groove;
    default: return QTextFrameFormat::BorderStyle_Solid;
    }
}

QTextCharFormat::UnderlineStyle qtUnderline(UnderlineKind kind)
{
    switch (kind) {
    case UnderlineKind::None: return QTextCharFormat::NoUnderline;
    case UnderlineKind::Dotted:
    case UnderlineKind::ThickDotted: return QTextCharFormat::DotLine;
    case UnderlineKind::Dash:
    case UnderlineKind::ThickDash:
    case UnderlineKind::LongDash:
    case UnderlineKind::ThickLongDash: return QTextCharFormat::DashUnderline;
    case UnderlineKind::DashDot:
    case UnderlineKind::ThickDashDot: return QTextCharFormat::DashDotLine;
    case UnderlineKind::DashDotDot:
    case UnderlineKind::ThickDashDotDot: return QTextCharFormat::DashDotDotLine;
    case UnderlineKind::Wave:
    case UnderlineKind::HeavyWave:
    case UnderlineKind::DoubleWave: return QTextCharFormat::WaveUnderline;
    default: return QTextCharFormat::SingleUnderline;
    }
}

// The RTF word of an underline kind that no Qt style stands for alone.
const char* underlineWord(UnderlineKind kind)
{
    switch (kind) {
    case UnderlineKind::Words: return "ulw";
    case UnderlineKind::Double: return "uldb";
    case UnderlineKind::Thick: return "ulth";
    case UnderlineKind::ThickDotted: return "ulthd";
    case UnderlineKind::ThickDash: return "ulthdash";
    case UnderlineKind::ThickDashDot: return "ulthdashd";
    case UnderlineKind::ThickDashDotDot: return "ulthdashdd";
    case UnderlineKind::LongDash: return "ulldash";
    case UnderlineKind::ThickLongDash: return "ulthldash";
    case UnderlineKind::HeavyWave: return "ulhwave";
    case UnderlineKind::DoubleWave: return "uldbwave";
    default: return nullptr;
    }
}

// Names of the pictures read, unique in the program's run.
QString newPictureName()
{
    static QAtomicInteger<quint64> next = 0;
    return QStringLiteral("rtf-picture:%1").arg(next.fetchAndAddRelaxed(1) + 1);
}

// A field's instruction split into its words; quoted words keep their
// spaces, and a doubled backslash in them is one.
QStringList instructionWords(const QString& instruction)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < instruction.size(); ++i) {
        const QChar c = instruction[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < instruction.size() && instruction[i + 1] == u'\\') {
                word += c;
                ++i;
            } else {
                word += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// The target of a HYPERLINK field: its address, with "#" and the bookmark
// for \l; empty for any other field.
QString hyperlinkTarget(const QString& instruction)
{
    const QStringList words = instructionWords(instruction);
    if (words.isEmpty() || words.first().compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString address;
    QString bookmark;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w.startsWith(u'\\') && w.size() == 2) {
            const QChar option = w[1].toLower();
            if (option == u'l' && i + 1 < words.size())
                bookmark = words[++i];
            else if ((option == u'o' || option == u't') && i + 1 < words.size())
                ++i;  // a tool tip, a target frame
            continue;
        }
        if (address.isEmpty())
            address = w;
    }
    if (!bookmark.isEmpty())
        address += u'#' + bookmark;
    return address;
}

class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data.data()), m_end(data.size()) {}

    // Reads the whole stream, not yet into a document.
    void run();
    const Model::Content& content() const { return m_content; }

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
    // Skips the rest of the current group, nested groups and binary data
    // included, and closes it; returns how many braces the stream left open.
    int skipGroup();
    // The current group whole, from its brace, skipped; closed when the stream ends first.
    QByteArray captureGroup();
    ShownMark shownMark() const;
    // Where a kept group begins, and whether it needs a brace of its own:
    // from the current word on when the group showed text before it.
    std::pair<qsizetype, bool> keptStart() const;
    void skipBinary(std::int64_t count);
    bool nextWordIs(std::string_view word) const;

    // --- what the tokens do ---------------------------------------------
    void keyword(Keyword keyword, bool hasParam, int param);
    // The words of each group.
    void destinationWord(Kw kw, bool star, char16_t value);
    void documentWord(Kw kw, bool hasParam, int param);
    void characterWord(Kw kw, bool hasParam, int param, char16_t value);
    void paragraphWord(Kw kw, bool hasParam, int param, char16_t value);
    void tableEntryWord(Kw kw, int param);
    void rowWord(Kw kw, int param, char16_t value);
    void textWord(Keyword keyword);
    void noteWord(Keyword keyword, int param);
    // A destination this reader understands.
    void destination(Kw kw);
    // A destination the editor does not show: kept where it is, or skipped.
    void keptDestination();
    void endDestination(const State& closed);
    void textByte(unsigned char b);
    void hexByte(unsigned char b);
    void appendByte(unsigned char b);
    void putAsciiByte(unsigned char b);
    void flushBytes();
    void unicodeChar(std::int64_t value);
    void put(QStringView text);
    void putChar(char16_t c) { put(QStringView(&c, 1)); }
    void route(QStringView text);
    void appendText(QStringView text);
    void appendAscii(const char* text, qsizetype size);
    void appendRun(const RunKey& key, QStringView text);
    void levelTextChar(char16_t c);

    // --- kept RTF, pieces and objects -------------------------------------
    bool keeping() const { return m_keep != Keep::None; }
    void keepRaw(QByteArrayView raw);
    void keepWord();
    void bodyBegins();
    void addPiece(QByteArray raw, PieceKind kind, const QString& mark = {}, const QString& text = {});
    PendingObject* lastPiece();
    void hiddenText(QStringView text);
    void picture(const QByteArray& raw, QByteArrayView pict);
    void picture(const QByteArray& raw, Pictures::Picture decoded, QSizeF size);
    void shape(const QByteArray& raw);
    void noteMarkHere();
    void noteBody();
    void startOwner(bool object);
    void markUsed(int wrapper);
    void openResult();
    void endOwner(int index);
    void symbolField(const Owner& owner);
    QString textOf(QByteArrayView rtf);
    QByteArray sourceWords(const RunKey& key) const;

    // --- styles -------------------------------------------------------------
    void applyStyle(int number, bool charStyle);

    // --- paragraphs, tables and the document --------------------------------
    void paragraphBreak();
    void commitParagraph(int level = -1, bool lineBreak = false);
    int tableLevel(const ParaState& p) const;
    std::vector<Model::Item>& container(int level);
    void ensureDepth(int level);
    void closeTable();
    void endCell(int level);
    void endRow(int level);
    void buildTable(TableBuild& table);
    bool hasContent(const std::vector<Model::Item>& items) const;
    QTextTableCellFormat cellFormat(const CellDef& def, const RowDef& row, bool first, bool last) const;
    RowDef& rowDef(int level);
    Border* borderTarget();
    void finish();
    NumberingInfo numberingOf(const ParaState& p) const;
    int listFor(const NumberingInfo& numbering);
    // The format of a paragraph at table level `level` (0: not in a table).
    QTextBlockFormat blockFormat(const ParaState& p, const NumberingInfo& numbering, int level);
    RunKey currentKey() const;
    const QTextCharFormat& format(const RunKey& key);
    QTextCharFormat objectFormat(PendingObject& object);
    std::optional<QColor> colour(int index) const;
    int codePageOfFont(int font);
    void setDocumentCodePage(int codePage)
    {
        m_ansiCp = codePage;
        m_cpCache.first = std::numeric_limits<int>::min();
    }
    int currentCodePage();
    void addPieces(const std::vector<Run>& runs);
    void setDocumentProperties();

    const char* m_data;
    qsizetype m_pos = 0;
    qsizetype m_end;
    bool m_done = false;

    State m_st;
    std::vector<State> m_saved;
    std::size_t m_overflow = 0;
    bool m_star = false;
    bool m_starAtStart = false;
    int m_groupTokens = 0;  // tokens since the current group opened
    qsizetype m_tokenStart = 0;
    qsizetype m_binaryCut = -1;  // where a \bin begins whose data the input does not hold
    int m_ucSkip = 0;

    // document-wide settings and tables
    int m_ansiCp = Cp::Windows1252;
    int m_deff = 0;
    std::map<int, FontEntry> m_fonts;
    int m_fontEntry = -1;
    std::vector<std::optional<QRgb>> m_colours;
    bool m_colourTableRead = false;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourGiven = false;
    std::vector<ListDef> m_lists;
    int m_overrideListId = 0;
    QHash<int, int> m_lsToListId;
    std::map<int, StyleDef> m_paragraphStyles;
    std::map<int, StyleDef> m_charStyles;

    // what is kept as RTF
    Keep m_keep = Keep::Header;
    // The header's tables come before the text: any later one (two streams
    // run together) is kept where it is, so that what the text means does
    // not change after it was read.
    bool m_bodyStarted = false;
    std::size_t m_keepDepth = 1;
    int m_sectionParagraph = -1;
    std::size_t m_kept = 0;  // how many times RTF was kept or a piece added
    QByteArray m_headerWords;
    QByteArray m_preamble;
    QByteArray m_stylesheet;
    QByteArray m_listTable;
    QByteArray m_overrideTable;
    QByteArray m_trailer;
    bool m_rtf = false;  // the stream had an \rtf header

    // footnote and endnote marks: the text shows the mark, the note is kept
    NoteStyle m_footnoteStyle = NoteStyle::Arabic;
    NoteStyle m_endnoteStyle = NoteStyle::LowerRoman;
    int m_footnoteStart = 1;
    int m_endnoteStart = 1;
    int m_footnotes = 0;
    int m_endnotes = 0;
    bool m_markPending = false;  // the last piece is a note mark whose note has not come yet

    // fields and objects
    std::vector<Owner> m_owners;
    std::vector<Wrapper> m_wrappers;
    int m_nextWrapperId = 1;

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
    std::vector<PendingObject> m_objects;
    std::vector<int> m_lineParts;  // paragraphs a \line split the current one into
    bool m_pageBreakPending = false;

    // tables being read, the innermost last, and their rows' definitions by level
    std::vector<TableBuild> m_open;
    std::vector<RowDef> m_rowDefs;
    int m_defLevel = 1;
    int m_borderSide = -1;  // the border that \brdr... words describe: a Side, or 4 + a row border
    bool m_borderOfRow = false;

    // lists: the list of each (override, level) whose numbering goes on
    std::map<std::pair<int, int>, int> m_activeLists;
    int m_previousList = -1;
    NumberingInfo m_previousNumbering;

    Model::Content m_content;
    QHash<RunKey, QTextCharFormat> m_formats;
    QHash<quint64, QTextBlockFormat> m_blockFormats;
};

void Reader::run()
{
    m_runs.reserve(16);
    m_rtf = isRtf(QByteArrayView(m_data, m_end));
    if (!m_rtf)
        m_keep = Keep::None;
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
    if (m_keep == Keep::Header && m_saved.size() == 1)
        m_keep = Keep::Prologue;
    m_groupTokens = 0;
    if (m_saved.size() < kMaxSavedGroups)
        m_saved.push_back(m_st);
    else
        ++m_overflow;
    m_st.groupStart = m_pos - 1;
    m_st.shownAtStart = shownMark();
    m_st.owner = -1;
    m_st.fontEntry = -1;
    if (m_st.dest == Dest::Stylesheet) {
        // An entry: a paragraph style unless its first words say otherwise.
        m_st.dest = Dest::StyleEntry;
        m_st.ch = CharState{};
        m_st.para = ParaState{};
        m_st.styleNumber = 0;
        m_st.basedOn = -1;
        m_st.charStyle = false;
        m_st.otherStyle = false;
    }
}

void Reader::closeGroup()
{
    flushBytes();
    m_star = false;
    m_ucSkip = 0;
    m_groupTokens = 1;  // what follows a group is not at the start of the one around it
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
    const State closed = m_st;
    m_st = m_saved.back();
    m_saved.pop_back();
    endDestination(closed);
}

void Reader::endDestination(const State& closed)
{
    if (closed.fontEntry >= 0 && closed.dest == Dest::FontTable) {
        auto it = m_fonts.find(closed.fontEntry);
        // The entry is written back as it came when its group is the font's own.
        const QByteArrayView group(m_data + closed.groupStart, m_pos - closed.groupStart);
        const QByteArray word = "{\\f" + QByteArray::number(closed.fontEntry);
        if (it != m_fonts.end() && m_st.dest == Dest::FontTable && group.startsWith(word) &&
            !std::isdigit(static_cast<unsigned char>(group[word.size()]))) {
            it->second.raw = group.toByteArray();
            it->second.nameDone = true;  // what follows its group is no part of it
        }
    }
    if (closed.owner >= 0 && closed.owner != m_st.owner)
        endOwner(closed.owner);
    if (closed.dest == m_st.dest)
        return;
    switch (closed.dest) {
    case Dest::FontTable:
        m_fontEntry = -1;
        m_formats.clear();
        m_cpCache.first = std::numeric_limits<int>::min();
        break;
    case Dest::ColorTable: m_formats.clear(); break;
    case Dest::Stylesheet:
        // From its word on: what came before the word in its group is no part of it.
        {
            const QByteArrayView content(m_data + closed.contentStart, m_pos - closed.contentStart);
            const bool delimited = content.startsWith('{') || content.startsWith('\\') || content.startsWith('}');
            m_stylesheet = (delimited ? "{\\stylesheet" : "{\\stylesheet ") + content.toByteArray();
            break;
        }
    case Dest::StyleEntry:
        if (m_st.dest == Dest::Stylesheet && !closed.otherStyle) {
            StyleDef style{closed.charStyle, closed.basedOn, closed.ch, closed.para};
            (closed.charStyle ? m_charStyles : m_paragraphStyles)[closed.styleNumber] = style;
        }
        break;
    case Dest::ListTable:
        if (m_st.dest != Dest::ListTable)
            m_listTable = QByteArray(m_data + closed.contentStart, m_pos - 1 - closed.contentStart);
        break;
    case Dest::ListOverrideTable:
        if (m_st.dest != Dest::ListOverrideTable)
            m_overrideTable = QByteArray(m_data + closed.contentStart, m_pos - 1 - closed.contentStart);
        break;
    case Dest::Pn:
        m_st.para.pn = closed.para.pn;
        m_st.para.pnKind = closed.para.pnKind;
        m_st.para.pnLevel = closed.para.pnLevel;
        m_st.para.pnStart = closed.para.pnStart;
        m_st.para.pnBefore = closed.para.pnBefore;
        m_st.para.pnAfter = closed.para.pnAfter;
        break;
    case Dest::PnAffix:
        if (m_st.dest == Dest::Pn)
            m_st.para = closed.para;
        break;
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
    m_tokenStart = m_pos - 1;
    const auto [word, hasParam, value] = readControlWord();
    ++m_groupTokens;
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
    if (m_keep == Keep::Header && m_saved.size() == 1 && word == "rtf") {
        m_star = false;
        return;
    }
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
        ++m_groupTokens;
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
        ++m_groupTokens;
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
        m_starAtStart = m_groupTokens == 0;
        ++m_groupTokens;
        return;
    }
    ++m_groupTokens;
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
    ++m_groupTokens;
    // The common case, plain ASCII in the body: straight into the run.
    if (m_ucSkip == 0 && !m_expectTrail && m_st.dest == Dest::Text && !m_st.ch.hidden &&
        !isSymbolPage(currentCodePage())) {
        const qsizetype start = m_pos;
        while (m_pos < m_end) {
            const auto b = static_cast<unsigned char>(m_data[m_pos]);
            if (b < 0x20 || b >= 0x7F || b == '\\' || b == '{' || b == '}')
                break;
            ++m_pos;
        }
        if (m_pos > start) {
            flushBytes();
            if (m_pendingHigh) {
                m_pendingHigh = 0;
                route(u"\uFFFD");
            }
            bodyBegins();
            appendAscii(m_data + start, m_pos - start);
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
    if (m_st.dest == Dest::LevelText) {
        levelTextChar(char16_t(b));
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
    if (m_st.dest == Dest::LevelText && !m_expectTrail) {
        levelTextChar(char16_t(b));  // its placeholders are bytes below 0x20
        return;
    }
    // An escaped byte is always text: an escaped ';' does not end a table entry,
    // and escaped control bytes are dropped like literal ones.
    if (b >= 0x80 || m_expectTrail || (b >= 0x20 && isSymbolPage(currentCodePage()))) {
        appendByte(b);
        return;
    }
    putAsciiByte(b);
}

void Reader::levelTextChar(char16_t c)
{
    if (m_lists.empty() || m_lists.back().levels.empty())
        return;
    ListLevel& level = m_lists.back().levels.back();
    if (level.textDone)
        return;
    if (c == u';' && !level.text.isEmpty() && level.text.size() > level.text.at(0).unicode()) {
        level.textDone = true;
        return;
    }
    if (level.text.size() < 64)
        level.text.append(QChar(c));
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
    ++m_groupTokens;
    if (value < 0)
        value += 65536;
    char32_t c = (value < 0 || value > 0x10FFFF) ? 0xFFFD : char32_t(value);
    // A symbol font's private-use characters are its bytes at U+F000.
    if (c >= 0xF020 && c <= 0xF0FF && codePageOfFont(currentKey().font) == Cp::SymbolFace)
        c = Cp::fromSymbol(static_cast<unsigned char>(c - 0xF000));
    if (m_st.dest == Dest::LevelText) {
        if (c <= 0xFFFF)
            levelTextChar(char16_t(c));
        return;
    }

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
    case Dest::Text: {
        bodyBegins();
        if (m_st.ch.hidden) {
            hiddenText(text);
            return;
        }
        appendText(text);
        break;
    }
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
    case Dest::PnAffix: (m_st.pnAfterText ? m_st.para.pnAfter : m_st.para.pnBefore).append(text); break;
    case Dest::LevelText:
        for (QChar c : text)
            levelTextChar(c.unicode());
        break;
    default: break;
    }
}

// Text in the body: right-to-left characters take their script's face and
// size; characters of neither direction go with the run before them.
void Reader::appendText(QStringView text)
{
    const RunKey key = currentKey();
    const bool rtlProperties = m_st.ch.rtlFont >= 0 || m_st.ch.rtlHalfPoints > 0;
    bool inRtl = rtlProperties && !m_runs.empty() && m_runs.back().object < 0 && m_runs.back().rtl;
    // Most text has no right-to-left character, and follows no such text.
    if (!inRtl && (!rtlProperties ||
                   std::none_of(text.begin(), text.end(), [](QChar c) { return isRightToLeft(c.unicode()); }))) {
        appendRun(key, text);
        return;
    }
    RunKey rtl = key;
    rtl.westernFont = key.westernFont >= 0 ? key.westernFont : key.font;
    rtl.westernHalfPoints = key.westernHalfPoints > 0 ? key.westernHalfPoints : key.halfPoints;
    if (m_st.ch.rtlFont >= 0)
        rtl.font = m_st.ch.rtlFont;
    if (m_st.ch.rtlHalfPoints > 0)
        rtl.halfPoints = m_st.ch.rtlHalfPoints;
    if (rtl.westernFont == rtl.font)
        rtl.westernFont = -1;
    if (rtl.westernHalfPoints == rtl.halfPoints)
        rtl.westernHalfPoints = 0;
    inRtl = inRtl && m_runs.back().key == rtl;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char16_t c = i < text.size() ? text[i].unicode() : 0;
        const bool strongRtl = i < text.size() && isRightToLeft(c);
        const bool strongLtr = i < text.size() && !strongRtl && QChar::isLetterOrNumber(c);
        if (i == text.size() || (strongRtl && !inRtl) || (strongLtr && inRtl)) {
            if (i > start) {
                appendRun(inRtl ? rtl : key, text.sliced(start, i - start));
                m_runs.back().rtl = inRtl;
            }
            start = i;
            inRtl = strongRtl || (!strongLtr && inRtl);
        }
    }
}

// Plain ASCII in the body, as it comes straight from the stream.
void Reader::appendAscii(const char* text, qsizetype size)
{
    const bool rtlProperties = m_st.ch.rtlFont >= 0 || m_st.ch.rtlHalfPoints > 0;
    if (rtlProperties && !m_runs.empty() && m_runs.back().object < 0 && m_runs.back().rtl) {
        appendText(QString::fromLatin1(text, size));
        return;
    }
    const RunKey key = currentKey();
    if (m_runs.empty() || m_runs.back().object >= 0 || !(m_runs.back().key == key))
        m_runs.push_back({key, QString()});
    m_runs.back().text.append(QLatin1StringView(text, size));
    markUsed(key.wrapper);
    m_markPending = false;
}

void Reader::appendRun(const RunKey& key, QStringView text)
{
    if (m_runs.empty() || m_runs.back().object >= 0 || !(m_runs.back().key == key))
        m_runs.push_back({key, QString()});
    m_runs.back().text.append(text);
    markUsed(key.wrapper);
    m_markPending = false;
}

void Reader::keyword(Keyword keyword, bool hasParam, int param)
{
    const Kw kw = keyword.kw;
    // A star stands for an ignorable destination only at the start of a group;
    // elsewhere it is no more than noise before an ordinary word.
    const bool star = std::exchange(m_star, false) && m_starAtStart;
    if (m_st.dest == Dest::Upr) {
        if (kw == Kw::Ud)
            m_st.dest = m_st.uprOuter;
        else
            skipGroup();
        return;
    }
    // A destination needs a group of its own: in the document's group its word
    // is noise, and what follows it is still the document.
    if (m_saved.size() <= 1 && (star || keywordGroup(kw) == KwGroup::Destination))
        return;
    if (m_st.dest == Dest::StyleEntry && m_groupTokens <= 2) {
        // The first word of a stylesheet entry says what it defines.
        if (star && kw == Kw::Cs) {
            m_st.charStyle = true;
            m_st.styleNumber = param;
            return;
        }
        if (star && kw == Kw::OtherStyleEntry) {
            m_st.otherStyle = true;
            return;
        }
        if (kw == Kw::S) {
            m_st.styleNumber = param;
            return;
        }
    }
    if (star) {
        // An ignorable destination: read only the ones this reader understands.
        switch (kw) {
        case Kw::ListTable:
        case Kw::ListOverrideTable:
        case Kw::Pn:
        case Kw::Ud:
        case Kw::ListText:
        case Kw::PnText:
        case Kw::FontTable:
        case Kw::ColorTable:
        case Kw::Stylesheet:
        case Kw::Shp:
        case Kw::ShpInst:
        case Kw::ShpTxt:
        case Kw::ShpPict:
        case Kw::Footnote:
        case Kw::Annotation:
        case Kw::FldInst:
        case Kw::NestTableProps: destinationWord(kw, true, keyword.value); break;
        default: keptDestination(); break;
        }
        return;
    }
    if (keeping() && m_saved.size() == m_keepDepth && m_st.dest == Dest::Text) {
        switch (keywordGroup(kw)) {
        case KwGroup::Ignored:
        case KwGroup::Notes:
            if (kw != Kw::Chftn && kw != Kw::Chatn && kw != Kw::Chpgn)
                keepWord();
            break;
        case KwGroup::Document:
            if (m_keep == Keep::Header && kw != Kw::Uc)
                keepWord();
            break;
        default: break;
        }
    }
    switch (keywordGroup(kw)) {
    case KwGroup::Ignored: break;
    case KwGroup::Destination: destinationWord(kw, false, keyword.value); break;
    case KwGroup::Document: documentWord(kw, hasParam, param); break;
    case KwGroup::Character: characterWord(kw, hasParam, param, keyword.value); break;
    case KwGroup::Paragraph: paragraphWord(kw, hasParam, param, keyword.value); break;
    case KwGroup::Tables: tableEntryWord(kw, param); break;
    case KwGroup::Rows: rowWord(kw, param, keyword.value); break;
    case KwGroup::Text: textWord(keyword); break;
    case KwGroup::Notes: noteWord(keyword, param); break;
    }
}

void Reader::destinationWord(Kw kw, bool star, char16_t value)
{
    const Dest dest = m_st.dest;
    const bool headerTable = kw == Kw::FontTable || kw == Kw::ColorTable || kw == Kw::Stylesheet ||
                             kw == Kw::ListTable || kw == Kw::ListOverrideTable;
    if (headerTable && m_bodyStarted) {
        keptDestination();
        return;
    }
    // The document's tables are the ones in its own text; one inside another
    // table, a style or a list is what that one keeps, no table.
    if (headerTable && dest != Dest::Text && dest != Dest::Ignored) {
        skipGroup();
        return;
    }
    switch (kw) {
    case Kw::SkipDestination: keptDestination(); break;
    case Kw::PnAffix:
        if (dest == Dest::Pn) {
            m_st.dest = Dest::PnAffix;
            m_st.pnAfterText = value == 0;
            (m_st.pnAfterText ? m_st.para.pnAfter : m_st.para.pnBefore).clear();
        } else {
            skipGroup();
        }
        break;
    case Kw::Ud: break;  // outside \upr its content is simply read
    case Kw::List:
        if (dest == Dest::ListTable) {
            m_lists.push_back({});
            m_st.dest = Dest::List;
        }
        break;
    case Kw::ListLevel:
        if (dest == Dest::List && !m_lists.empty()) {
            if (m_lists.back().levels.size() < 9)
                m_lists.back().levels.push_back({});
            m_st.dest = Dest::ListLevel;
        }
        break;
    case Kw::LevelText:
        if (dest == Dest::ListLevel && !m_lists.empty() && !m_lists.back().levels.empty()) {
            m_st.dest = Dest::LevelText;
            m_lists.back().levels.back().text.clear();
        } else {
            skipGroup();
        }
        break;
    case Kw::ListOverride:
        if (dest == Dest::ListOverrideTable) {
            m_overrideListId = 0;
            m_st.dest = Dest::ListOverride;
        }
        break;
    case Kw::Field:
        if (dest == Dest::Text)
            startOwner(false);
        else
            skipGroup();
        break;
    case Kw::Object:
        if (dest == Dest::Text)
            startOwner(true);
        else
            skipGroup();
        break;
    case Kw::FldInst:
        if (m_st.owner < 0 && !m_saved.empty() && m_saved.back().owner >= 0 && dest == Dest::Ignored) {
            Owner& owner = m_owners[std::size_t(m_saved.back().owner)];
            const QByteArray raw = captureGroup();
            owner.instruction = textOf(raw).trimmed();
            owner.instructionEnd = m_pos;
        } else {
            skipGroup();
        }
        break;
    case Kw::FldRslt:
    case Kw::ObjResult:
        if (dest == Dest::Ignored && !m_saved.empty() && m_saved.back().owner >= 0)
            openResult();
        else if (dest != Dest::Text)
            skipGroup();
        break;
    case Kw::Pict:
        if (dest == Dest::Text) {
            bodyBegins();
            const QByteArray raw = captureGroup();
            picture(raw, raw);
        } else {
            skipGroup();
        }
        break;
    case Kw::ShpPict:
        if (dest == Dest::Text) {
            bodyBegins();
            const QByteArray raw = captureGroup();
            picture(raw, Pictures::findPict(raw));
        } else {
            skipGroup();
        }
        break;
    case Kw::NonShpPict:
        // The same picture for readers that know no \shppict: it goes with it.
        if (dest == Dest::Text && !keeping() && !m_runs.empty() && m_runs.back().object >= 0 &&
            m_objects[std::size_t(m_runs.back().object)].picture) {
            m_objects[std::size_t(m_runs.back().object)].raw += captureGroup();
        } else {
            keptDestination();
        }
        break;
    case Kw::Shp:
    case Kw::ShpInst:
    case Kw::ShpTxt:
        if (dest == Dest::Text) {
            bodyBegins();
            shape(captureGroup());
        } else {
            skipGroup();
        }
        break;
    case Kw::NestTableProps:
        if (dest == Dest::Text)
            m_st.nestProps = true;
        else
            skipGroup();
        break;
    case Kw::NoNestTables:
    case Kw::CharStyleEntry:
    case Kw::OtherStyleEntry: skipGroup(); break;
    case Kw::Stylesheet:
        m_st.dest = Dest::Stylesheet;
        m_st.contentStart = m_pos;
        m_paragraphStyles.clear();
        m_charStyles.clear();
        break;
    default:
        (void)star;
        destination(kw);
        break;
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

void Reader::characterWord(Kw kw, bool hasParam, int param, char16_t value)
{
    const bool on = !hasParam || param != 0;
    CharState& ch = m_st.ch;
    switch (kw) {
    case Kw::Plain: {
        const std::uint32_t given = ch.given;
        ch = CharState{};
        ch.given = given;
        break;
    }
    case Kw::F:
        if (m_st.dest == Dest::FontTable) {
            // Inside a font's entry (this group's, or one around): no font
            // of its own, nor that font again.
            if (m_st.fontEntry >= 0 ||
                std::any_of(m_saved.begin(), m_saved.end(), [](const State& s) { return s.fontEntry >= 0; }))
                break;
            m_fontEntry = param;
            m_fonts[param] = FontEntry{};
            if (!m_saved.empty() && m_saved.back().dest == Dest::FontTable)
                m_st.fontEntry = param;
        } else {
            ch.font = param;
            ch.given |= FontBit;
            if (ch.doubleByte)
                ch.doubleByteFont = param;
        }
        break;
    case Kw::Fs:
        ch.halfPoints = param <= 0 ? kDefaultHalfPoints : std::min(param, kMaxHalfPoints);
        ch.given |= SizeBit;
        if (ch.doubleByte)
            ch.doubleByteHalfPoints = ch.halfPoints;
        break;
    case Kw::Af:
        if (ch.associatedRtl)
            ch.rtlFont = param;
        else if (ch.doubleByte)
            ch.doubleByteFont = param;
        break;
    case Kw::Afs:
        if (ch.associatedRtl)
            ch.rtlHalfPoints = param <= 0 ? 0 : std::min(param, kMaxHalfPoints);
        else if (ch.doubleByte)
            ch.doubleByteHalfPoints = param <= 0 ? 0 : std::min(param, kMaxHalfPoints);
        break;
    case Kw::Ab:
        if (ch.doubleByte && !ch.associatedRtl)
            ch.doubleByteBold = on;
        break;
    case Kw::Ai:
        if (ch.doubleByte && !ch.associatedRtl)
            ch.doubleByteItalic = on;
        break;
    case Kw::Loch:
    case Kw::Hich: ch.doubleByte = false; break;
    case Kw::Dbch: ch.doubleByte = true; break;
    case Kw::Rtlch: ch.associatedRtl = true; break;
    case Kw::Ltrch: ch.associatedRtl = false; break;
    case Kw::Cf:
        ch.colour = std::max(param, 0);
        ch.given |= ColourBit;
        break;
    case Kw::Cb:
    case Kw::ChCbPat:
    case Kw::Highlight:
        // Colour 0 of a background is none.
        ch.background = param > 0 ? param : -1;
        ch.highlight = kw == Kw::Highlight && param > 0;
        ch.given |= BackgroundBit;
        break;
    case Kw::Ulc: ch.underlineColour = param > 0 ? param : -1; break;
    case Kw::B:
        ch.bold = on;
        ch.given |= BoldBit;
        break;
    case Kw::I:
        ch.italic = on;
        ch.given |= ItalicBit;
        break;
    case Kw::Ul:
        ch.underline = on ? UnderlineKind(value) : UnderlineKind::None;
        ch.given |= UnderlineBit;
        break;
    case Kw::UlNone:
        ch.underline = UnderlineKind::None;
        ch.given |= UnderlineBit;
        break;
    case Kw::Strike:
        ch.strike = on;
        ch.given |= StrikeBit;
        break;
    case Kw::V:
        ch.hidden = on;
        ch.given |= HiddenBit;
        break;
    case Kw::Super:
    case Kw::Sub:
        ch.script = !on ? 0 : kw == Kw::Super ? 1 : -1;
        ch.given |= ScriptBit;
        break;
    case Kw::NoSuperSub:
        ch.script = 0;
        ch.given |= ScriptBit;
        break;
    case Kw::Caps:
    case Kw::Scaps:
        ch.caps = !on ? 0 : kw == Kw::Caps ? 1 : 2;
        ch.given |= CapsBit;
        break;
    case Kw::Cs:
        if (m_st.dest == Dest::Text)
            applyStyle(param, true);
        break;
    default: break;
    }
}

void Reader::paragraphWord(Kw kw, bool hasParam, int param, char16_t value)
{
    ParaState& para = m_st.para;
    const Dest dest = m_st.dest;
    switch (kw) {
    case Kw::Pard: {
        if (dest == Dest::Text)
            bodyBegins();
        const std::uint32_t given = para.given;
        para = ParaState{};
        para.given = given;
        break;
    }
    case Kw::S:
        if (dest == Dest::Text)
            applyStyle(param, false);
        break;
    case Kw::SBasedOn:
        if (dest == Dest::StyleEntry)
            m_st.basedOn = param;
        break;
    case Kw::Ql: para.align = Align::Left, para.given |= AlignBit; break;
    case Kw::Qj: para.align = Align::Justify, para.given |= AlignBit; break;
    case Kw::Qc: para.align = Align::Centre, para.given |= AlignBit; break;
    case Kw::Qr: para.align = Align::Right, para.given |= AlignBit; break;
    case Kw::Fi: para.firstIndent = param, para.given |= IndentBit; break;
    case Kw::Ls:
        if (dest == Dest::ListOverride) {
            m_lsToListId.insert(param, m_overrideListId);
        } else if (dest != Dest::Pn) {
            para.ls = std::max(param, 0);
            para.lsGiven = true;
            para.given |= ListBit;
        }
        break;
    case Kw::Ilvl:
        if (dest != Dest::Pn) {
            para.ilvl = std::clamp(param, 0, 8);
            para.given |= ListBit;
        }
        break;
    case Kw::InTable:
        if (dest == Dest::Text)
            bodyBegins();
        para.inTable = true;
        break;
    case Kw::Itap: para.itap = std::clamp(param, 0, kMaxTableDepth); break;
    case Kw::PageBreakBefore: para.pageBreakBefore = !hasParam || param != 0; break;
    case Kw::PnLvlBlt:
        if (dest == Dest::Pn)
            para.pn = Numbering::Bullet;
        break;
    case Kw::PnLvlBody:
        if (dest == Dest::Pn) {
            para.pn = Numbering::Numbered;
            para.pnLevel = 0;
        }
        break;
    case Kw::PnLvl:
        if (dest == Dest::Pn) {
            para.pn = Numbering::Numbered;
            para.pnLevel = std::clamp(param - 1, 0, 8);
        }
        break;
    case Kw::PnLvlCont:
        if (dest == Dest::Pn)
            para.pn = Numbering::None;
        break;
    case Kw::PnStyle:
        if (dest == Dest::Pn)
            para.pnKind = PnKind(value);
        break;
    case Kw::PnStart:
        if (dest == Dest::Pn)
            para.pnStart = std::clamp(param, 0, 32767);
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
        if (dest == Dest::ListLevel && !m_lists.empty() && !m_lists.back().levels.empty())
            m_lists.back().levels.back().nfc = param;
        break;
    case Kw::LevelStartAt:
        if (dest == Dest::ListLevel && !m_lists.empty() && !m_lists.back().levels.empty())
            m_lists.back().levels.back().start = std::clamp(param, 0, 32767);
        break;
    default: break;
    }
}

RowDef& Reader::rowDef(int level)
{
    level = std::clamp(level, 1, kMaxTableDepth);
    if (m_rowDefs.size() < std::size_t(level))
        m_rowDefs.resize(std::size_t(level));
    return m_rowDefs[std::size_t(level - 1)];
}

Border* Reader::borderTarget()
{
    if (m_borderSide < 0)
        return nullptr;
    RowDef& def = rowDef(m_defLevel);
    if (m_borderOfRow)
        return &def.borders[std::size_t(m_borderSide)];
    return &def.pending.borders[std::size_t(m_borderSide)];
}

void Reader::rowWord(Kw kw, int param, char16_t value)
{
    if (m_st.dest != Dest::Text)
        return;
    bodyBegins();
    if (kw == Kw::Trowd) {
        m_defLevel = m_st.nestProps ? std::max(2, tableLevel(m_st.para)) : 1;
        rowDef(m_defLevel) = RowDef{};
        m_borderSide = -1;
        return;
    }
    RowDef& def = rowDef(m_defLevel);
    CellDef& cell = def.pending;
    switch (kw) {
    case Kw::Cellx:
        cell.right = param;
        if (def.cells.size() < std::size_t(kMaxColumns) * 4)
            def.cells.push_back(cell);
        cell = CellDef{};
        m_borderSide = -1;
        break;
    case Kw::ClMgf: cell.mergeFirst = true; break;
    case Kw::ClMrg: cell.merged = true; break;
    case Kw::ClVmgf: cell.vmergeFirst = true; break;
    case Kw::ClVmrg: cell.vmerged = true; break;
    case Kw::ClBorderTop:
    case Kw::ClBorderLeft:
    case Kw::ClBorderBottom:
    case Kw::ClBorderRight:
        m_borderOfRow = false;
        m_borderSide = kw == Kw::ClBorderTop      ? Top
                       : kw == Kw::ClBorderLeft   ? Left
                       : kw == Kw::ClBorderBottom ? Bottom
                                                  : Right;
        cell.borders[std::size_t(m_borderSide)] = Border{BorderKind::None, 0, -1, true};
        break;
    case Kw::TrBorderTop:
    case Kw::TrBorderLeft:
    case Kw::TrBorderBottom:
    case Kw::TrBorderRight:
    case Kw::TrBorderH:
    case Kw::TrBorderV:
        m_borderOfRow = true;
        m_borderSide = int(kw) - int(Kw::TrBorderTop);
        def.borders[std::size_t(m_borderSide)] = Border{BorderKind::None, 0, -1, true};
        break;
    case Kw::OtherBorder: m_borderSide = -1; break;
    case Kw::BorderStyle:
        if (Border* b = borderTarget())
            b->kind = BorderKind(value);
        break;
    case Kw::BorderWidth:
        if (Border* b = borderTarget())
            b->width = std::clamp(param, 0, 255);
        break;
    case Kw::BorderColour:
        if (Border* b = borderTarget())
            b->colour = param;
        break;
    case Kw::ClCbPat: cell.shading = param > 0 ? param : -1; break;
    case Kw::ClVertAlTop: cell.valign = 0; break;
    case Kw::ClVertAlCentre: cell.valign = 1; break;
    case Kw::ClVertAlBottom: cell.valign = 2; break;
    // Files give the left margin as \clpadt and the top one as \clpadl,
    // whatever the words' names say: the common writers all do, and read
    // them so.
    case Kw::ClPadT: cell.padding[0] = std::clamp(param, 0, 1440); break;
    case Kw::ClPadL: cell.padding[1] = std::clamp(param, 0, 1440); break;
    case Kw::ClPadB: cell.padding[2] = std::clamp(param, 0, 1440); break;
    case Kw::ClPadR: cell.padding[3] = std::clamp(param, 0, 1440); break;
    case Kw::ClPadFt: cell.paddingInTwips[0] = param == 3; break;
    case Kw::ClPadFl: cell.paddingInTwips[1] = param == 3; break;
    case Kw::ClPadFb: cell.paddingInTwips[2] = param == 3; break;
    case Kw::ClPadFr: cell.paddingInTwips[3] = param == 3; break;
    case Kw::TrGaph: def.gap = std::clamp(param, 0, 1440); break;
    case Kw::TrLeft: def.left = std::clamp(param, -31680, 31680); break;
    case Kw::TrQl: def.align = 0; break;
    case Kw::TrQc: def.align = 1; break;
    case Kw::TrQr: def.align = 2; break;
    default: break;
    }
}

void Reader::textWord(Keyword keyword)
{
    switch (keyword.kw) {
    case Kw::Par: paragraphBreak(); break;
    case Kw::Line:
        flushBytes();
        if (m_st.dest == Dest::Text && !keeping())
            commitParagraph(-1, true);
        break;
    case Kw::Sect:
        paragraphBreak();
        if (m_st.dest == Dest::Text && !m_content.paragraphs.empty() && tableLevel(m_st.para) == 0) {
            // The break and what the next section sets are the paragraph's end.
            m_sectionParagraph = int(m_content.paragraphs.size()) - 1;
            m_content.paragraphs.back().block.setProperty(TerminatorProperty, QByteArray("\\sect "));
            m_keep = Keep::Section;
            m_keepDepth = m_saved.size();
        }
        break;
    case Kw::Page:
        if (m_st.dest != Dest::Text)
            break;
        if (!m_runs.empty())
            paragraphBreak();
        if (tableLevel(m_st.para) == 0)
            m_pageBreakPending = true;
        break;
    case Kw::Column:
        if (!m_runs.empty())
            paragraphBreak();
        break;
    case Kw::Tab: putChar(u'\t'); break;
    case Kw::Cell:
    case Kw::NestCell: {
        if (m_st.dest != Dest::Text)
            break;
        bodyBegins();
        const int level = keyword.kw == Kw::Cell ? 1 : std::clamp(tableLevel(m_st.para), 2, kMaxTableDepth);
        commitParagraph(level);
        endCell(level);
        break;
    }
    case Kw::Row:
    case Kw::NestRow: {
        if (m_st.dest != Dest::Text)
            break;
        bodyBegins();
        const int level = keyword.kw == Kw::Row ? 1 : std::clamp(tableLevel(m_st.para), 2, kMaxTableDepth);
        if (!m_runs.empty()) {
            commitParagraph(level);
            endCell(level);
        }
        endRow(level);
        break;
    }
    case Kw::Symbol: putChar(keyword.value); break;
    default: break;
    }
}

void Reader::noteWord(Keyword keyword, int param)
{
    switch (keyword.kw) {
    case Kw::Chftn: noteMarkHere(); break;
    case Kw::Chatn:
        if (m_st.dest == Dest::Text && !m_st.ch.hidden)
            addPiece("\\chatn ", PieceKind::Comment);
        break;
    case Kw::Chpgn:
        // No pages here: the first, kept as the word.
        if (m_st.dest == Dest::Text && !m_st.ch.hidden)
            addPiece("\\chpgn ", PieceKind::Other, QStringLiteral("1"));
        break;
    case Kw::FtnAlt: break;  // read with the note's start
    case Kw::FtnStart: m_footnoteStart = std::clamp(param, 1, 9999); break;
    case Kw::AftnStart: m_endnoteStart = std::clamp(param, 1, 9999); break;
    case Kw::FootnoteStyle: m_footnoteStyle = NoteStyle(keyword.value); break;
    case Kw::EndnoteStyle: m_endnoteStyle = NoteStyle(keyword.value); break;
    default: break;
    }
}

void Reader::applyStyle(int number, bool charStyle)
{
    const auto& styles = charStyle ? m_charStyles : m_paragraphStyles;
    // The chain of styles it is based on, applied from the first.
    std::vector<const StyleDef*> chain;
    for (int at = number; at >= 0 && chain.size() < std::size_t(kMaxStyleDepth);) {
        auto it = styles.find(at);
        if (it == styles.end())
            break;
        chain.push_back(&it->second);
        if (it->second.basedOn == at)
            break;
        at = it->second.basedOn;
    }
    CharState& ch = m_st.ch;
    ParaState& para = m_st.para;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const CharState& s = (*it)->ch;
        if (s.given & FontBit)
            ch.font = s.font;
        if (s.given & SizeBit)
            ch.halfPoints = s.halfPoints;
        if (s.given & ColourBit)
            ch.colour = s.colour;
        if (s.given & BackgroundBit) {
            ch.background = s.background;
            ch.highlight = s.highlight;
        }
        if (s.given & BoldBit)
            ch.bold = s.bold;
        if (s.given & ItalicBit)
            ch.italic = s.italic;
        if (s.given & UnderlineBit)
            ch.underline = s.underline;
        if (s.given & StrikeBit)
            ch.strike = s.strike;
        if (s.given & ScriptBit)
            ch.script = s.script;
        if (s.given & CapsBit)
            ch.caps = s.caps;
        if (s.given & HiddenBit)
            ch.hidden = s.hidden;
        if (charStyle)
            continue;
        const ParaState& p = (*it)->para;
        if (p.given & AlignBit)
            para.align = p.align;
        if (p.given & ListBit) {
            para.ls = p.ls;
            para.lsGiven = p.lsGiven;
            para.ilvl = p.ilvl;
        }
        if (p.given & IndentBit)
            para.firstIndent = p.firstIndent;
    }
    if (!charStyle)
        para.style = number;
}

// An automatic note mark (\chftn) in the text: the next footnote's number,
// until the note that follows turns out to be an endnote.
void Reader::noteMarkHere()
{
    if (m_st.dest != Dest::Text || m_st.ch.hidden)
        return;
    const QString mark = noteMark(m_footnoteStyle, m_footnoteStart + m_footnotes);
    ++m_footnotes;
    addPiece("\\chftn ", PieceKind::Note, mark);
    m_markPending = !keeping();
}

// A note: kept with its mark, its text the mark's tool tip. An endnote
// (\ftnalt at its start) renumbers the mark just before it.
void Reader::noteBody()
{
    const bool endnote = nextWordIs("ftnalt");
    const bool forMark = m_markPending && !m_runs.empty() && m_runs.back().object >= 0;
    m_markPending = false;
    const QByteArray raw = captureGroup();
    if (m_st.dest != Dest::Text)
        return;
    if (keeping()) {
        keepRaw(raw);
        return;
    }
    if (forMark && endnote) {
        PendingObject& mark = m_objects[std::size_t(m_runs.back().object)];
        mark.mark = noteMark(m_endnoteStyle, m_endnoteStart + m_endnotes);
        ++m_endnotes;
        --m_footnotes;
    }
    addPiece(raw, PieceKind::Note, QString(), textOf(raw).trimmed());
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
        m_colourTableRead = true;
        m_colourGiven = false;
        m_red = m_green = m_blue = 0;
        break;
    case Kw::ListTable:
        // A second list table replaces the first, as it is the one kept.
        m_st.dest = Dest::ListTable;
        m_st.contentStart = m_pos;
        m_lists.clear();
        break;
    case Kw::ListOverrideTable:
        m_st.dest = Dest::ListOverrideTable;
        m_st.contentStart = m_pos;
        break;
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
            m_st.para.pnLevel = 0;
            m_st.para.pnKind = PnKind::Decimal;
            m_st.para.pnStart = 1;
            m_st.para.pnBefore.clear();
            m_st.para.pnAfter.clear();
        } else {
            skipGroup();
        }
        break;
    case Kw::Upr:
        m_st.uprOuter = m_st.dest;
        m_st.dest = Dest::Upr;
        break;
    case Kw::Footnote: noteBody(); break;
    case Kw::Annotation: {
        const QByteArray raw = captureGroup();
        if (m_st.dest == Dest::Text && !keeping())
            addPiece(raw, PieceKind::Comment, QString(), textOf(raw).trimmed());
        else if (m_st.dest == Dest::Text)
            keepRaw(raw);
        break;
    }
    default: break;
    }
}

void Reader::keptDestination()
{
    if (m_st.dest != Dest::Text) {
        skipGroup();
        return;
    }
    const QByteArray raw = captureGroup();
    if (keeping()) {
        keepRaw(raw);
        return;
    }
    QString text;
    if (raw.contains("\\atnauthor"))
        text = textOf(raw).trimmed() + u':';
    addPiece(raw, PieceKind::Other, QString(), text);
}

void Reader::skipBinary(std::int64_t count)
{
    m_pos += std::min<std::int64_t>(count, m_end - m_pos);
}

// How many bytes from `from` (at most `most`) are neither braces nor backslashes.
qsizetype ordinaryBytes(const char* from, qsizetype most)
{
    qsizetype n = 0;
#if defined(__SSE2__)
    // Sixteen at a time: the long stretches of a picture's hexadecimal data.
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; n + 16 <= most; n += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n));
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)), _mm_cmpeq_epi8(v, backslash));
        const unsigned mask = unsigned(_mm_movemask_epi8(special));
        if (mask)
            return n + std::countr_zero(mask);
    }
#endif
    for (; n < most && from[n] != '{' && from[n] != '}' && from[n] != '\\'; ++n) {
    }
    return n;
}

int Reader::skipGroup()
{
    flushBytes();
    m_ucSkip = 0;
    std::size_t depth = 0;
    while (m_pos < m_end) {
        m_pos += ordinaryBytes(m_data + m_pos, m_end - m_pos);
        if (m_pos >= m_end)
            break;
        const char c = m_data[m_pos++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0) {
                closeGroup();
                return 0;
            }
            --depth;
        } else if (c == '\\' && m_pos < m_end) {
            if (!isLetter(m_data[m_pos])) {
                ++m_pos;
                continue;
            }
            const qsizetype wordStart = m_pos - 1;
            const ControlWord w = readControlWord();
            if (w.hasParam && w.value > 0 && w.word == "bin") {
                if (w.value > m_end - m_pos)
                    m_binaryCut = wordStart;
                skipBinary(w.value);
            }
        }
    }
    return int(std::min<std::size_t>(depth + 1, 1 << 20));
}

QByteArray Reader::captureGroup()
{
    const auto [start, ownBrace] = keptStart();
    m_binaryCut = -1;
    const int open = skipGroup();
    // Binary data the input ends in goes with its \bin, which would
    // otherwise take the braces that close the group as its bytes.
    const qsizetype end = open > 0 && m_binaryCut >= start ? m_binaryCut : m_pos;
    QByteArray raw;
    raw.reserve(end - start + open + 1);
    if (ownBrace)
        raw += '{';
    raw.append(m_data + start, end - start);
    // A backslash the input ends on starts no word: left on, it would take
    // the brace that closes the group as its character.
    if (open > 0) {
        qsizetype backslashes = 0;
        while (backslashes < raw.size() && raw[raw.size() - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2)
            raw.chop(1);
    }
    raw.append(QByteArray(open, '}'));
    return raw;
}

ShownMark Reader::shownMark() const
{
    return {m_content.paragraphs.size(), m_runs.size(), m_runs.empty() ? 0 : m_runs.back().text.size(), m_kept};
}

std::pair<qsizetype, bool> Reader::keptStart() const
{
    // A group that is the result of a field or object around is that
    // result: what starts in it begins at its word, not at the group's brace.
    const bool result = !m_saved.empty() && m_st.wrapper != m_saved.back().wrapper;
    if (m_st.shownAtStart == shownMark() && !result)
        return {m_st.groupStart, false};
    return {m_tokenStart, true};
}

// What a stretch of RTF shows, roughly: its text with paragraphs as line
// ends, without the destinations inside it; for tool tips and instructions.
QString Reader::textOf(QByteArrayView rtf)
{
    QString out;
    QByteArray bytes;
    const auto flush = [&] {
        if (!bytes.isEmpty()) {
            m_decoder.decode(m_ansiCp, bytes, out);
            bytes.clear();
        }
    };
    int depth = 0;
    int skipFrom = -1;  // the depth of a group being skipped
    int skipChars = 0;
    int uc = 1;
    for (qsizetype i = 0; i < rtf.size() && out.size() < 4096; ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            if (skipFrom < 0 && depth > 1 && i + 2 < rtf.size() && rtf[i + 1] == '\\' && rtf[i + 2] == '*')
                skipFrom = depth;
            continue;
        }
        if (c == '}') {
            if (skipFrom == depth)
                skipFrom = -1;
            --depth;
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (c == '\\' && i + 1 < rtf.size()) {
            const char next = rtf[i + 1];
            if (!isLetter(next)) {
                ++i;
                if (skipFrom >= 0)
                    continue;
                if (next == '\'' && i + 2 < rtf.size()) {
                    const int hi = Text::hexDigitValue(rtf[i + 1]);
                    const int lo = Text::hexDigitValue(rtf[i + 2]);
                    i += 2;
                    if (skipChars > 0) {
                        --skipChars;
                        continue;
                    }
                    if (hi >= 0 && lo >= 0)
                        bytes.append(char(hi * 16 + lo));
                } else if (next == '\\' || next == '{' || next == '}') {
                    flush();
                    out += QChar::fromLatin1(next);
                } else if (next == '~') {
                    flush();
                    out += QChar(0x00A0);
                }
                continue;
            }
            qsizetype j = i + 1;
            while (j < rtf.size() && isLetter(rtf[j]))
                ++j;
            const std::string_view word(rtf.data() + i + 1, std::size_t(j - i - 1));
            bool negative = false;
            if (j < rtf.size() && rtf[j] == '-') {
                negative = true;
                ++j;
            }
            std::int64_t value = 0;
            bool hasValue = false;
            while (j < rtf.size() && isDigit(rtf[j])) {
                value = std::min<std::int64_t>(value * 10 + (rtf[j++] - '0'), kMaxParameter);
                hasValue = true;
            }
            if (j < rtf.size() && rtf[j] == ' ')
                ++j;
            i = j - 1;
            if (negative)
                value = -value;
            if (word == "bin" && value > 0) {
                i = std::min<qsizetype>(rtf.size(), j + qsizetype(value)) - 1;
                continue;
            }
            if (skipFrom >= 0)
                continue;
            const Keyword k = findKeyword(word);
            if (k.kw == Kw::SkipDestination || k.kw == Kw::FldInst || k.kw == Kw::Pict || k.kw == Kw::ShpInst) {
                if (depth > 1)
                    skipFrom = depth;
                continue;
            }
            flush();
            skipChars = 0;
            switch (k.kw) {
            case Kw::Par:
            case Kw::Line:
            case Kw::Cell:
            case Kw::NestCell:
            case Kw::Row:
            case Kw::Sect:
                if (!out.isEmpty() && !out.endsWith(u'\n'))
                    out += u'\n';
                break;
            case Kw::Tab: out += u' '; break;
            case Kw::Symbol: out += QChar(k.value); break;
            case Kw::Uc: uc = int(std::clamp<std::int64_t>(value, 0, kMaxSkipCount)); break;
            case Kw::U: {
                if (!hasValue)
                    break;
                const std::int64_t v = value < 0 ? value + 65536 : value;
                if (v > 0 && v <= 0xFFFF && !QChar::isSurrogate(char32_t(v)) && v >= 0x20)
                    out += QChar(char16_t(v));
                skipChars = uc;
                break;
            }
            default: break;
            }
            continue;
        }
        if (skipFrom >= 0)
            continue;
        if (skipChars > 0) {
            --skipChars;
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            bytes.append(c);
            continue;
        }
        flush();
        if (static_cast<unsigned char>(c) >= 0x20)
            out += QChar::fromLatin1(c);
    }
    flush();
    return out;
}

// --- kept RTF, pieces and objects ---------------------------------------------

void Reader::keepRaw(QByteArrayView raw)
{
    ++m_kept;
    QByteArray kept;
    // A skip count other than the writer's goes with what was written under
    // it, when that holds a character it counts for; a word alone in a group
    // would not be read as the section's or the document's.
    if (m_st.uc != 1 && hasUnicodeEscape(raw))
        kept = "{\\uc" + QByteArray::number(m_st.uc) + ' ' + raw.toByteArray() + '}';
    else
        kept = raw.toByteArray();
    switch (m_keep) {
    case Keep::Header:
    case Keep::Prologue: m_preamble += kept; break;
    case Keep::Section:
        if (m_sectionParagraph >= 0 && std::size_t(m_sectionParagraph) < m_content.paragraphs.size()) {
            QTextBlockFormat& block = m_content.paragraphs[std::size_t(m_sectionParagraph)].block;
            block.setProperty(TerminatorProperty, block.property(TerminatorProperty).toByteArray() + kept);
        }
        break;
    case Keep::None: break;
    }
}

void Reader::keepWord()
{
    const QByteArray word(m_data + m_tokenStart, m_pos - m_tokenStart);
    if (m_keep == Keep::Header)
        m_headerWords += word;
    else
        keepRaw(word);
}

// Text, a paragraph or a table: whatever comes before it belonged to the
// document or to the section.
void Reader::bodyBegins()
{
    m_bodyStarted = true;
    if (m_keep != Keep::None)
        m_keep = Keep::None;
}

PendingObject* Reader::lastPiece()
{
    if (m_runs.empty() || m_runs.back().object < 0)
        return nullptr;
    PendingObject& object = m_objects[std::size_t(m_runs.back().object)];
    return object.picture ? nullptr : &object;
}

void Reader::addPiece(QByteArray raw, PieceKind kind, const QString& mark, const QString& text)
{
    if (m_st.dest != Dest::Text)
        return;
    ++m_kept;
    if (keeping() && kind == PieceKind::Other && mark.isEmpty()) {
        keepRaw(raw);
        return;
    }
    bodyBegins();
    if (m_st.uc != 1 && raw.contains("\\u"))
        raw = "{\\uc" + QByteArray::number(m_st.uc) + ' ' + raw + '}';
    const RunKey key = currentKey();
    // Pieces with nothing shown between them are one: a comment's author,
    // mark and text, a note's mark and its text.
    PendingObject* last = lastPiece();
    if (last && last->key.wrapper == key.wrapper) {
        if (last->hiddenOpen) {
            last->hiddenOpen = false;
        }
        last->raw += raw;
        last->kind = strongerKind(last->kind, kind);
        last->mark += mark;
        if (!text.isEmpty())
            last->text = last->text.isEmpty() ? text : last->text + u' ' + text;
        return;
    }
    PendingObject object;
    object.key = key;
    object.kind = kind;
    object.raw = std::move(raw);
    object.mark = mark;
    object.text = text;
    m_objects.push_back(std::move(object));
    m_runs.push_back({key, QStringLiteral("\uFFFC"), int(m_objects.size()) - 1});
    markUsed(key.wrapper);
}

// Hidden text is kept as a piece: not shown, written back as it was.
void Reader::hiddenText(QStringView text)
{
    ++m_kept;
    const RunKey key = currentKey();
    PendingObject* last = lastPiece();
    // Hidden text in the same field results is one piece where its words
    // are alike, or its formats are (the face and size kept for the text
    // around are no part of an object's words): it is written in the words
    // of its piece, which read back as one where they are alike.
    const auto alike = [this](RunKey a, RunKey b) {
        a.westernFont = b.westernFont = -1;
        a.westernHalfPoints = b.westernHalfPoints = 0;
        return a == b || sourceWords(a) == sourceWords(b) || format(a) == format(b);
    };
    if (last && last->hiddenOpen && last->key.wrapper == key.wrapper && alike(last->key, key)) {
        last->hidden.append(text);
        return;
    }
    PendingObject object;
    object.key = key;
    object.kind = PieceKind::Hidden;
    object.hiddenOpen = true;
    object.hidden = text.toString();
    m_objects.push_back(std::move(object));
    m_runs.push_back({key, QStringLiteral("\uFFFC"), int(m_objects.size()) - 1});
    markUsed(key.wrapper);
    m_markPending = false;
}

// The character words of a run in the numbers of the stream's own tables.
QByteArray Reader::sourceWords(const RunKey& key) const
{
    QByteArray w = "\\plain";
    if (key.font >= 0)
        w += "\\f" + QByteArray::number(key.font);
    w += "\\fs" + QByteArray::number(key.halfPoints);
    if (key.colour >= 0)
        w += "\\cf" + QByteArray::number(key.colour);
    if (key.styles & Bold)
        w += "\\b";
    if (key.styles & Italic)
        w += "\\i";
    if (key.styles & Strike)
        w += "\\strike";
    if (key.underline != UnderlineKind::None)
        w += "\\ul";
    if (key.styles & Super)
        w += "\\super";
    if (key.styles & Sub)
        w += "\\sub";
    if (key.styles & AllCaps)
        w += "\\caps";
    if (key.styles & SmallCaps)
        w += "\\scaps";
    return w;
}

void Reader::picture(const QByteArray& raw, QByteArrayView pict)
{
    picture(raw, Pictures::read(pict), QSizeF());
}

void Reader::picture(const QByteArray& raw, Pictures::Picture decoded, QSizeF size)
{
    bodyBegins();
    if (decoded.resource.isNull()) {
        addPiece(raw, PieceKind::Other);
        return;
    }
    const RunKey key = currentKey();
    PendingObject object;
    object.picture = true;
    object.key = key;
    object.raw = m_st.uc != 1 && raw.contains("\\u") ? "{\\uc" + QByteArray::number(m_st.uc) + ' ' + raw + '}' : raw;
    object.size = size.isValid() && !size.isEmpty() ? size : decoded.size;
    object.pictureIndex = int(m_content.pictures.size());
    m_content.pictures.push_back({newPictureName(), std::move(decoded.resource)});
    m_objects.push_back(std::move(object));
    m_runs.push_back({key, QStringLiteral("\uFFFC"), int(m_objects.size()) - 1});
    markUsed(key.wrapper);
    m_markPending = false;
}

// A shape: its picture shown when it has one, a text box as its text, any
// other shape as a marker; the whole shape kept.
void Reader::shape(const QByteArray& raw)
{
    bodyBegins();
    QByteArrayView pict;
    const qsizetype pib = raw.indexOf("{\\sn pib}");
    if (pib >= 0)
        pict = Pictures::findPict(QByteArrayView(raw).sliced(pib));
    if (pict.isEmpty()) {
        const qsizetype result = raw.indexOf("\\shprslt");
        if (result >= 0)
            pict = Pictures::findPict(QByteArrayView(raw).sliced(result));
    }
    if (!pict.isEmpty()) {
        QSizeF size;
        // The shape's place comes first, before its properties and pictures.
        const QByteArrayView head = QByteArrayView(raw).first(std::min<qsizetype>(raw.size(), 1024));
        const auto left = wordValue(head, "shpleft");
        const auto right = wordValue(head, "shpright");
        const auto top = wordValue(head, "shptop");
        const auto bottom = wordValue(head, "shpbottom");
        if (left && right && top && bottom && *right > *left && *bottom > *top)
            size = QSizeF(std::min(4000.0, double(*right - *left) / kTwipsPerPixel),
                          std::min(4000.0, double(*bottom - *top) / kTwipsPerPixel));
        Pictures::Picture decoded = Pictures::read(pict);
        if (!decoded.resource.isNull()) {
            picture(raw, std::move(decoded), size);
            return;
        }
    }
    const qsizetype text = raw.indexOf("\\shptxt");
    if (text >= 0) {
        qsizetype brace = text;
        while (brace > 0 && raw[brace] != '{')
            --brace;
        const QString shown = textOf(QByteArrayView(raw).sliced(brace)).trimmed();
        addPiece(raw, PieceKind::TextBox, shown, shown);
        return;
    }
    addPiece(raw, PieceKind::Shape);
}

// Text in a field's result is also in the results of the fields around it,
// which then have a result too (and are not kept whole as pieces).
void Reader::markUsed(int wrapper)
{
    for (std::size_t depth = 0; wrapper >= 0 && depth < m_wrappers.size(); ++depth) {
        Wrapper& w = m_wrappers[std::size_t(wrapper)];
        if (w.used)
            return;
        w.used = true;
        wrapper = w.parent;
    }
}

void Reader::startOwner(bool object)
{
    bodyBegins();
    Owner owner;
    owner.object = object;
    std::tie(owner.start, owner.ownBrace) = keptStart();
    m_owners.push_back(std::move(owner));
    m_st.owner = int(m_owners.size()) - 1;
    m_st.dest = Dest::Ignored;
}

// The result of the field or object around: its text is read as text, in a
// wrapper that keeps the RTF before it.
void Reader::openResult()
{
    const int index = m_saved.back().owner;
    Owner& owner = m_owners[std::size_t(index)];
    if (owner.wrapper >= 0) {
        // A second result goes on the first: its RTF before it is no prefix.
        m_st.wrapper = owner.wrapper;
        m_st.dest = Dest::Text;
        return;
    }
    Wrapper wrapper;
    wrapper.id = m_nextWrapperId++;
    wrapper.parent = m_saved.back().wrapper;
    wrapper.prefix = QByteArray(m_data + owner.start, m_pos - owner.start);
    if (owner.ownBrace)
        wrapper.prefix.prepend('{');
    if (!wrapper.prefix.endsWith(' '))
        wrapper.prefix += ' ';
    if (!owner.object)
        wrapper.href = hyperlinkTarget(owner.instruction);
    m_wrappers.push_back(std::move(wrapper));
    owner.wrapper = int(m_wrappers.size()) - 1;
    m_st.wrapper = owner.wrapper;
    m_st.dest = Dest::Text;
}

void Reader::endOwner(int index)
{
    const Owner owner = m_owners[std::size_t(index)];
    if (owner.wrapper >= 0 && m_wrappers[std::size_t(owner.wrapper)].used)
        return;
    if (m_st.dest != Dest::Text)
        return;
    const QStringList words = instructionWords(owner.instruction);
    if (!owner.object && !words.isEmpty() && words.first().compare(u"SYMBOL", Qt::CaseInsensitive) == 0) {
        symbolField(owner);
        return;
    }
    // A field or object without a result is kept whole, where it was.
    QByteArray raw(m_data + owner.start, m_pos - owner.start);
    if (owner.ownBrace)
        raw.prepend('{');
    addPiece(std::move(raw), PieceKind::Other, QString(), owner.instruction);
}

// A SYMBOL field with nothing in its result shows its character.
void Reader::symbolField(const Owner& owner)
{
    const QStringList words = instructionWords(owner.instruction);
    if (words.size() < 2)
        return;
    bool ok = false;
    QString number = words[1];
    int code = number.startsWith(u"0x", Qt::CaseInsensitive) ? number.mid(2).toInt(&ok, 16) : number.toInt(&ok);
    if (!ok || code <= 0 || code > 0xFFFF)
        return;
    QString face;
    bool unicode = false;
    for (qsizetype i = 2; i < words.size(); ++i) {
        if (words[i].compare(u"\\f", Qt::CaseInsensitive) == 0 && i + 1 < words.size())
            face = words[++i];
        else if (words[i].compare(u"\\u", Qt::CaseInsensitive) == 0)
            unicode = true;
    }
    int font = -1;
    for (const auto& [n, entry] : m_fonts) {
        if (!face.isEmpty() && entry.name.trimmed().compare(face, Qt::CaseInsensitive) == 0) {
            font = n;
            break;
        }
    }
    char16_t c = char16_t(code);
    const bool symbolFace = face.compare(u"Symbol", Qt::CaseInsensitive) == 0;
    if (!unicode && symbolFace)
        c = Cp::fromSymbol(static_cast<unsigned char>(code >= 0xF000 ? code - 0xF000 : code));
    else if (!unicode && code < 0x100 && code >= 0x80)
        c = Text::fromWindows1252(static_cast<unsigned char>(code));
    if (c < 0x20 || QChar::isSurrogate(c) || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1 || c == 0x2028 || c == 0x2029)
        return;

    Wrapper wrapper;
    wrapper.id = m_nextWrapperId++;
    wrapper.parent = m_st.wrapper;
    if (owner.wrapper >= 0)
        wrapper.prefix = m_wrappers[std::size_t(owner.wrapper)].prefix;
    else if (owner.instructionEnd > owner.start)
        wrapper.prefix = (owner.ownBrace ? "{" : "") +
                         QByteArray(m_data + owner.start, owner.instructionEnd - owner.start) + "{\\fldrslt ";
    else
        return;
    m_wrappers.push_back(std::move(wrapper));
    RunKey key = currentKey();
    key.wrapper = int(m_wrappers.size()) - 1;
    if (font >= 0)
        key.font = font;
    appendRun(key, QStringView(&c, 1));
}

// --- paragraphs, lists and tables ----------------------------------------------

void Reader::paragraphBreak()
{
    flushBytes();
    if (m_pendingHigh) {
        m_pendingHigh = 0;
        route(u"\uFFFD");
    }
    if (m_st.dest != Dest::Text)
        return;
    bodyBegins();
    commitParagraph();
}

int Reader::tableLevel(const ParaState& p) const
{
    if (!p.inTable)
        return 0;
    return std::clamp(p.itap, 0, kMaxTableDepth);
}

RunKey Reader::currentKey() const
{
    const CharState& ch = m_st.ch;
    RunKey key;
    key.font = ch.font < 0 ? m_deff : ch.font;
    key.halfPoints = ch.halfPoints;
    if (ch.doubleByte) {
        const int western = key.font;
        if (ch.doubleByteFont >= 0)
            key.font = ch.doubleByteFont;
        if (ch.doubleByteHalfPoints > 0)
            key.halfPoints = ch.doubleByteHalfPoints;
        if (key.font != western)
            key.westernFont = western;
    }
    key.colour = ch.colour;
    key.background = ch.background;
    key.underlineColour = ch.underlineColour;
    key.wrapper = m_st.wrapper;
    key.underline = ch.underline;
    const bool bold = ch.doubleByte && ch.doubleByteBold >= 0 ? ch.doubleByteBold != 0 : ch.bold;
    const bool italic = ch.doubleByte && ch.doubleByteItalic >= 0 ? ch.doubleByteItalic != 0 : ch.italic;
    key.styles = std::uint16_t((bold ? Bold : 0) | (italic ? Italic : 0) | (ch.strike ? Strike : 0) |
                               (ch.script > 0 ? Super : 0) | (ch.script < 0 ? Sub : 0) | (ch.caps == 1 ? AllCaps : 0) |
                               (ch.caps == 2 ? SmallCaps : 0) | (ch.highlight ? Highlighted : 0));
    return key;
}

std::optional<QColor> Reader::colour(int index) const
{
    // Colour N is entry N of the table; empty and missing entries are the
    // automatic colour.
    if (index < 0 || std::size_t(index) >= m_colours.size() || !m_colours[std::size_t(index)])
        return std::nullopt;
    return QColor::fromRgb(*m_colours[std::size_t(index)]);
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
    if (key.westernFont >= 0) {
        auto western = m_fonts.find(key.westernFont);
        if (western != m_fonts.end() && !western->second.name.trimmed().isEmpty())
            f.setProperty(WesternFontProperty, western->second.name.trimmed());
    }
    if (key.westernHalfPoints > 0)
        f.setProperty(WesternSizeProperty, key.westernHalfPoints / 2.0);
    if (const auto c = colour(key.colour))
        f.setForeground(*c);
    if (const auto c = colour(key.background)) {
        f.setBackground(*c);
        if (key.styles & Highlighted)
            f.setProperty(HighlightProperty, true);
    }
    if (key.styles & Bold)
        f.setFontWeight(QFont::Bold);
    if (key.styles & Italic)
        f.setFontItalic(true);
    if (key.underline != UnderlineKind::None) {
        f.setUnderlineStyle(qtUnderline(key.underline));
        if (const char* word = underlineWord(key.underline))
            f.setProperty(UnderlineKindProperty, QByteArray(word));
        if (const auto c = colour(key.underlineColour))
            f.setUnderlineColor(*c);
    }
    if (key.styles & Strike)
        f.setFontStrikeOut(true);
    if (key.styles & Super)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (key.styles & Sub)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (key.styles & AllCaps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (key.styles & SmallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (key.wrapper >= 0) {
        // The fields around, outermost first.
        std::vector<const Wrapper*> chain;
        for (int at = key.wrapper; at >= 0 && chain.size() < 64; at = m_wrappers[std::size_t(at)].parent)
            chain.push_back(&m_wrappers[std::size_t(at)]);
        QVariantList fields;
        QString href;
        for (auto w = chain.rbegin(); w != chain.rend(); ++w) {
            fields << (*w)->id << (*w)->prefix;
            if (!(*w)->href.isEmpty())
                href = (*w)->href;
        }
        f.setProperty(FieldsProperty, fields);
        if (!href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(href);
        }
    }
    return *m_formats.insert(key, f);
}

QTextCharFormat Reader::objectFormat(PendingObject& object)
{
    if (object.picture) {
        QTextImageFormat image;
        image.merge(format(object.key));
        image.setName(m_content.pictures[std::size_t(object.pictureIndex)].name);
        image.setWidth(object.size.width());
        image.setHeight(object.size.height());
        image.setProperty(RawRtfProperty, object.raw);
        return image;
    }
    QTextCharFormat piece = format(object.key);
    QByteArray raw;
    if (!object.hidden.isEmpty()) {
        // In the words of the piece around, as it is written.
        raw = "{\\v ";
        appendEscaped(object.hidden, raw);
        raw += '}';
        if (object.text.isEmpty())
            object.text = object.hidden;
    }
    raw += object.raw;
    piece.setObjectType(PieceObjectType);
    piece.setProperty(RawRtfProperty, raw);
    piece.setProperty(PieceKindProperty, int(object.kind));
    if (!object.mark.isEmpty())
        piece.setProperty(PieceMarkProperty, object.mark);
    if (!object.text.isEmpty())
        piece.setProperty(PieceTextProperty, object.text);
    return piece;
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

NumberingInfo Reader::numberingOf(const ParaState& p) const
{
    NumberingInfo n;
    const auto fromNfc = [&n](int nfc) {
        switch (nfc) {
        case 0:
        case 22: n.style = QTextListFormat::ListDecimal; break;
        case 1: n.style = QTextListFormat::ListUpperRoman; break;
        case 2: n.style = QTextListFormat::ListLowerRoman; break;
        case 3: n.style = QTextListFormat::ListUpperAlpha; break;
        case 4: n.style = QTextListFormat::ListLowerAlpha; break;
        default: n.held = false; break;
        }
    };
    if (!p.lsGiven || (p.ls == 0 && !m_lsToListId.contains(0))) {
        n.kind = p.pn;
        n.level = p.pnLevel;
        if (p.pn == Numbering::Numbered) {
            switch (p.pnKind) {
            case PnKind::Decimal: n.style = QTextListFormat::ListDecimal; break;
            case PnKind::UpperLetter: n.style = QTextListFormat::ListUpperAlpha; break;
            case PnKind::LowerLetter: n.style = QTextListFormat::ListLowerAlpha; break;
            case PnKind::UpperRoman: n.style = QTextListFormat::ListUpperRoman; break;
            case PnKind::LowerRoman: n.style = QTextListFormat::ListLowerRoman; break;
            case PnKind::Words: n.held = false; break;
            }
            n.prefix = p.pnBefore;
            n.suffix = p.pnAfter;
            n.start = p.pnStart;
        }
        return n;
    }
    n.ls = p.ls;
    n.level = p.ilvl;
    // A list paragraph whose list is missing is most likely a bullet.
    const int listId = m_lsToListId.value(p.ls, std::numeric_limits<int>::min());
    auto list = std::find_if(m_lists.begin(), m_lists.end(), [&](const ListDef& l) { return l.id == listId; });
    if (listId == std::numeric_limits<int>::min() || list == m_lists.end() || list->levels.empty()) {
        n.kind = Numbering::Bullet;
        return n;
    }
    const ListLevel& level = list->levels[std::min<std::size_t>(std::size_t(p.ilvl), list->levels.size() - 1)];
    if (level.nfc == kNfcBullet) {
        n.kind = Numbering::Bullet;
        return n;
    }
    if (level.nfc == kNfcNone) {
        n.kind = Numbering::None;
        return n;
    }
    n.kind = Numbering::Numbered;
    n.start = level.start;
    fromNfc(level.nfc);
    // The text around this level's number: before it only when it is the
    // first number shown, after it up to the next.
    const QString& text = level.text;
    const qsizetype length = text.isEmpty() ? 0 : std::min<qsizetype>(text.at(0).unicode(), text.size() - 1);
    const QStringView shown = QStringView(text).mid(1, length);
    const auto placeholder = [](QChar c) { return c.unicode() < 9; };
    const qsizetype own = shown.indexOf(QChar(char16_t(p.ilvl)));
    if (own >= 0) {
        const qsizetype firstPlaceholder = std::find_if(shown.begin(), shown.end(), placeholder) - shown.begin();
        n.prefix = firstPlaceholder == own ? shown.left(own).toString() : QString();
        const qsizetype after = std::find_if(shown.begin() + own + 1, shown.end(), placeholder) - shown.begin();
        n.suffix = shown.mid(own + 1, after - own - 1).toString();
    }
    return n;
}

int Reader::listFor(const NumberingInfo& n)
{
    const auto same = [](const NumberingInfo& a, const NumberingInfo& b) {
        return a.kind == b.kind && a.ls == b.ls && a.level == b.level && a.style == b.style && a.prefix == b.prefix &&
               a.suffix == b.suffix;
    };
    if (n.kind == Numbering::None || !n.held) {
        m_previousList = -1;
        return -1;
    }
    const bool continues = m_previousList >= 0 && same(n, m_previousNumbering);
    int index = -1;
    if (n.kind == Numbering::Numbered && n.ls >= 0) {
        // A list's numbering goes on at its level until a higher level of it
        // comes, after which that level starts again.
        for (auto it = m_activeLists.begin(); it != m_activeLists.end();) {
            if (it->first.first == n.ls && it->first.second > n.level)
                it = m_activeLists.erase(it);
            else
                ++it;
        }
        auto active = m_activeLists.find({n.ls, n.level});
        if (active != m_activeLists.end() && m_content.lists[std::size_t(active->second)].style() == n.style)
            index = active->second;
    } else if (continues) {
        index = m_previousList;
    }
    if (index < 0) {
        QTextListFormat list;
        list.setStyle(n.kind == Numbering::Bullet ? QTextListFormat::ListDisc : n.style);
        list.setIndent(n.level + 1);
        if (n.kind == Numbering::Numbered) {
            list.setNumberPrefix(n.prefix);
            list.setNumberSuffix(n.suffix);
            if (n.start != 1)
                list.setProperty(ListStartProperty, n.start);
        }
        if (n.ls >= 0) {
            list.setProperty(ListOverrideProperty, n.ls);
            list.setProperty(ListLevelProperty, n.level);
        }
        index = int(m_content.lists.size());
        m_content.lists.push_back(list);
        if (n.kind == Numbering::Numbered && n.ls >= 0)
            m_activeLists[{n.ls, n.level}] = index;
    }
    m_previousList = index;
    m_previousNumbering = n;
    return index;
}

QTextBlockFormat Reader::blockFormat(const ParaState& p, const NumberingInfo& numbering, int level)
{
    // Paragraphs mostly repeat a few formats: one made for each.
    const bool listed = numbering.kind != Numbering::None && numbering.held;
    // No page breaks inside a table, whether its paragraphs say so or a
    // cell mark makes them cells.
    const bool pageBreak = (m_pageBreakPending || p.pageBreakBefore) && level == 0;
    const quint64 key = quint64(p.align) | quint64(listed) << 2 | quint64(pageBreak) << 3 |
                        quint64(std::clamp(p.style + 1, 0, 0xFFFF)) << 4 |
                        (listed ? quint64(std::clamp(-p.firstIndent, 0, 0xFFFFF)) << 20 : 0);
    auto known = m_blockFormats.constFind(key);
    if (known != m_blockFormats.constEnd())
        return *known;
    QTextBlockFormat block;
    block.setAlignment(p.align == Align::Centre    ? Qt::AlignHCenter
                       : p.align == Align::Right   ? Qt::AlignRight
                       : p.align == Align::Justify ? Qt::AlignJustify
                                                   : Qt::AlignLeft);
    if (numbering.kind != Numbering::None && numbering.held) {
        const qreal hanging =
            p.firstIndent < 0 ? std::min(-p.firstIndent / 20.0, kMaxHangingIndent) : DefaultHangingIndent;
        block.setProperty(HangingIndentProperty, hanging);
    }
    if (p.style >= 0)
        block.setProperty(StyleProperty, p.style);
    if (pageBreak)
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_blockFormats.insert(key, block);
    return block;
}

void Reader::commitParagraph(int level, bool lineBreak)
{
    const ParaState& p = m_st.para;
    if (level < 0)
        level = tableLevel(p);
    const NumberingInfo numbering = numberingOf(p);

    Model::Paragraph paragraph;
    paragraph.block = blockFormat(p, numbering, level);
    paragraph.mark = format(currentKey());
    paragraph.firstPiece = m_content.pieces.size();
    // A number that the document cannot hold as numbering stays as the text it showed.
    if (numbering.kind == Numbering::Numbered && !numbering.held && m_lineParts.empty())
        addPieces(m_capture);
    addPieces(m_runs);
    paragraph.pieceCount = m_content.pieces.size() - paragraph.firstPiece;
    if (!m_lineParts.empty())
        paragraph.block.setProperty(LineBreakBeforeProperty, true);
    const int index = int(m_content.paragraphs.size());
    m_content.paragraphs.push_back(std::move(paragraph));
    container(level).push_back({false, index});

    if (lineBreak) {
        m_lineParts.push_back(index);
    } else {
        // The paragraph ends here: all its parts take the properties in force
        // now, and the first of them is the list item.
        const int first = m_lineParts.empty() ? index : m_lineParts.front();
        const int list = listFor(numbering);
        const QTextBlockFormat final = m_content.paragraphs[std::size_t(index)].block;
        for (int part : m_lineParts) {
            Model::Paragraph& earlier = m_content.paragraphs[std::size_t(part)];
            const bool continued = earlier.block.hasProperty(LineBreakBeforeProperty);
            earlier.block = final;
            if (!continued)
                earlier.block.clearProperty(LineBreakBeforeProperty);
            else
                earlier.block.clearProperty(QTextFormat::PageBreakPolicy);
        }
        if (first != index)
            m_content.paragraphs[std::size_t(index)].block.clearProperty(QTextFormat::PageBreakPolicy);
        m_content.paragraphs[std::size_t(first)].list = list;
        if (list >= 0) {
            const int indent = m_content.lists[std::size_t(list)].indent();
            for (int part = first + 1; part <= index; ++part) {
                if (m_content.paragraphs[std::size_t(part)].block.hasProperty(LineBreakBeforeProperty))
                    m_content.paragraphs[std::size_t(part)].block.setIndent(indent);
            }
        }
        m_lineParts.clear();
        m_pageBreakPending = false;
    }
    m_runs.clear();
    m_capture.clear();
    m_objects.clear();
    m_markPending = false;
}

std::vector<Model::Item>& Reader::container(int level)
{
    ensureDepth(level);
    if (m_open.empty())
        return m_content.body;
    return m_open.back().cell.items;
}

void Reader::ensureDepth(int level)
{
    level = std::clamp(level, 0, kMaxTableDepth);
    while (int(m_open.size()) > level)
        closeTable();
    while (int(m_open.size()) < level)
        m_open.emplace_back();
}

void Reader::endCell(int level)
{
    ensureDepth(level);
    if (m_open.empty())
        return;
    TableBuild& t = m_open.back();
    t.cells.push_back(std::move(t.cell));
    t.cell = CellBuild{};
}

void Reader::endRow(int level)
{
    ensureDepth(level);
    if (m_open.empty())
        return;
    TableBuild& t = m_open.back();
    if (!t.cell.items.empty())
        endCell(level);
    if (t.cells.empty())
        return;
    t.rows.push_back({std::move(t.cells), rowDef(level)});
    t.cells.clear();
}

void Reader::closeTable()
{
    if (m_open.empty())
        return;
    {
        TableBuild& t = m_open.back();
        // Cells and rows the stream did not end.
        if (!t.cell.items.empty()) {
            t.cells.push_back(std::move(t.cell));
            t.cell = CellBuild{};
        }
        if (!t.cells.empty()) {
            t.rows.push_back({std::move(t.cells), rowDef(int(m_open.size()))});
            t.cells.clear();
        }
    }
    TableBuild table = std::move(m_open.back());
    m_open.pop_back();
    if (!table.rows.empty())
        buildTable(table);
}

QTextTableCellFormat Reader::cellFormat(const CellDef& def, const RowDef& row, bool first, bool last) const
{
    QTextTableCellFormat format;
    // A side without a border of its own takes the row's: its outer edges,
    // and the inner lines between its cells.
    static constexpr int kRowSide[4][2] = {{0, 0}, {1, 5}, {2, 2}, {3, 5}};
    for (int side = 0; side < 4; ++side) {
        Border border = def.borders[std::size_t(side)];
        if (!border.given) {
            const bool outer = side == Left ? first : side == Right ? last : true;
            border = row.borders[std::size_t(kRowSide[side][outer ? 0 : 1])];
        }
        if (!border.given)
            continue;
        const qreal width = border.kind == BorderKind::None ? 0 : std::max(border.width, 1) / qreal(kTwipsPerPixel);
        const QTextFrameFormat::BorderStyle style = qtBorderStyle(border.kind);
        const QBrush brush = colour(border.colour).value_or(QColor(Qt::black));
        switch (side) {
        case Top:
            format.setTopBorder(width);
            format.setTopBorderStyle(style);
            format.setTopBorderBrush(brush);
            break;
        case Left:
            format.setLeftBorder(width);
            format.setLeftBorderStyle(style);
            format.setLeftBorderBrush(brush);
            break;
        case Bottom:
            format.setBottomBorder(width);
            format.setBottomBorderStyle(style);
            format.setBottomBorderBrush(brush);
            break;
        default:
            format.setRightBorder(width);
            format.setRightBorderStyle(style);
            format.setRightBorderBrush(brush);
            break;
        }
    }
    if (const auto c = colour(def.shading))
        format.setBackground(*c);
    for (int side = 0; side < 4; ++side) {
        const std::size_t i = std::size_t(side);
        if (def.padding[i] < 0 || !def.paddingInTwips[i])
            continue;
        const qreal pixels = def.padding[i] / qreal(kTwipsPerPixel);
        switch (side) {
        case 0: format.setLeftPadding(pixels); break;
        case 1: format.setTopPadding(pixels); break;
        case 2: format.setBottomPadding(pixels); break;
        default: format.setRightPadding(pixels); break;
        }
    }
    if (def.valign == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (def.valign == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    return format;
}

// Whether the items of a cell merged into another are more than its empty paragraph.
bool Reader::hasContent(const std::vector<Model::Item>& items) const
{
    return std::any_of(items.begin(), items.end(), [this](const Model::Item& item) {
        return item.table || m_content.paragraphs[std::size_t(item.index)].pieceCount > 0;
    });
}

// A table of the rows read: its grid is every cell edge of every row, each
// cell spans the grid columns between its edges, and cells merged with the
// one before or above go into it.
void Reader::buildTable(TableBuild& build)
{
    struct Span {
        int left = 0;
        int right = 0;
        CellDef def;
        std::vector<Model::Item> items;
    };
    std::vector<std::vector<Span>> rows;
    std::vector<int> edges;
    for (RowBuild& row : build.rows) {
        std::vector<Span> spans;
        int left = row.def.left;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            CellDef def = i < row.def.cells.size() ? row.def.cells[i] : CellDef{};
            if (i >= row.def.cells.size())
                def.right = left + 1440;
            const int right = std::max(def.right, left + 1);
            if (def.merged && !def.mergeFirst && !spans.empty()) {
                Span& into = spans.back();
                into.right = right;
                if (hasContent(row.cells[i].items))
                    for (Model::Item& item : row.cells[i].items)
                        into.items.push_back(item);
                left = right;
                continue;
            }
            spans.push_back({left, right, def, std::move(row.cells[i].items)});
            left = right;
        }
        for (const Span& s : spans) {
            edges.push_back(s.left);
            edges.push_back(s.right);
        }
        rows.push_back(std::move(spans));
    }
    std::sort(edges.begin(), edges.end());
    std::vector<int> grid;
    for (int edge : edges) {
        if (grid.empty() || edge - grid.back() > kBoundaryTolerance)
            grid.push_back(edge);
    }
    while (grid.size() > std::size_t(kMaxColumns) + 1)
        grid.erase(grid.end() - 2);  // the last edges merge into the last column
    if (grid.size() < 2)
        grid = {0, 1440};
    const int columns = int(grid.size()) - 1;
    const auto columnOf = [&grid, columns](int edge) {
        // The grid edge nearest to the cell's edge.
        int best = 0;
        for (int i = 1; i <= columns; ++i) {
            if (std::abs(grid[std::size_t(i)] - edge) < std::abs(grid[std::size_t(best)] - edge))
                best = i;
        }
        return best;
    };

    const RowDef* firstDef = &build.rows.front().def;
    Model::Table table;
    table.columns = columns;
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    format.setCellPadding(firstDef->gap >= 0 ? std::max(1.0, firstDef->gap / qreal(kTwipsPerPixel)) : 4.0);
    QList<QTextLength> widths;
    for (int c = 0; c < columns; ++c)
        widths << QTextLength(QTextLength::FixedLength,
                              (grid[std::size_t(c) + 1] - grid[std::size_t(c)]) / qreal(kTwipsPerPixel));
    format.setColumnWidthConstraints(widths);
    format.setAlignment(firstDef->align == 1   ? Qt::AlignHCenter
                        : firstDef->align == 2 ? Qt::AlignRight
                                               : Qt::AlignLeft);
    format.setProperty(TableLeftProperty, grid.front());
    table.format = format;

    // The cell that spans down into each column, while it may go on.
    std::vector<int> above(std::size_t(columns), -1);
    const auto flush = [this, &table, &above, columns]() {
        if (table.rows > 0) {
            m_content.tables.push_back(std::move(table));
            container(int(m_open.size())).push_back({true, int(m_content.tables.size()) - 1});
        }
        Model::Table next;
        next.columns = columns;
        next.format = table.format;
        table = std::move(next);
        std::fill(above.begin(), above.end(), -1);
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (qint64(table.rows + 1) * columns > kMaxGridCells)
            flush();
        const int row = table.rows++;
        int next = 0;  // the first grid column not taken yet
        std::vector<int> owners(std::size_t(columns), -1);
        const RowDef& def = build.rows[r].def;
        std::vector<Span>& spans = rows[r];
        for (std::size_t i = 0; i < spans.size(); ++i) {
            Span& span = spans[i];
            int start = std::max(columnOf(span.left), next);
            int end = std::max(columnOf(span.right), start + 1);
            if (start >= columns) {
                // No room left in the grid: the content joins the cell before.
                if (!table.cells.empty() && table.cells.back().row == row)
                    for (Model::Item& item : span.items)
                        table.cells.back().items.push_back(item);
                continue;
            }
            end = std::min(end, columns);
            if (start > next) {
                // The row starts later than the grid: a cell that only fills it.
                Model::Cell padding;
                padding.row = row;
                padding.column = next;
                padding.columnSpan = start - next;
                padding.format.setProperty(PaddingCellProperty, true);
                table.cells.push_back(std::move(padding));
            }
            const int owner = above[std::size_t(start)];
            if (span.def.vmerged && !span.def.vmergeFirst && owner >= 0 &&
                table.cells[std::size_t(owner)].column == start &&
                table.cells[std::size_t(owner)].columnSpan == end - start &&
                table.cells[std::size_t(owner)].row + table.cells[std::size_t(owner)].rowSpan == row) {
                Model::Cell& into = table.cells[std::size_t(owner)];
                ++into.rowSpan;
                if (hasContent(span.items))
                    for (Model::Item& item : span.items)
                        into.items.push_back(item);
                for (int c = start; c < end; ++c)
                    owners[std::size_t(c)] = owner;
                next = end;
                continue;
            }
            Model::Cell cell;
            cell.row = row;
            cell.column = start;
            cell.columnSpan = end - start;
            cell.format = cellFormat(span.def, def, i == 0, i + 1 == spans.size());
            cell.items = std::move(span.items);
            table.cells.push_back(std::move(cell));
            const int index = int(table.cells.size()) - 1;
            for (int c = start; c < end; ++c)
                owners[std::size_t(c)] = span.def.vmergeFirst || span.def.vmerged ? index : -1;
            next = end;
        }
        if (next < columns) {
            Model::Cell padding;
            padding.row = row;
            padding.column = next;
            padding.columnSpan = columns - next;
            padding.format.setProperty(PaddingCellProperty, true);
            table.cells.push_back(std::move(padding));
        }
        above = std::move(owners);
    }
    flush();
}

void Reader::setDocumentProperties()
{
    if (!m_rtf)
        return;
    QTextFrameFormat& document = m_content.document;
    document.setProperty(HeaderWordsProperty, m_headerWords);
    QVariantList fonts;
    for (const auto& [number, entry] : m_fonts)
        fonts << QVariant(QVariantList{number, entry.name.trimmed(), entry.raw});
    document.setProperty(FontTableProperty, fonts);
    if (m_colourTableRead) {
        QVariantList colours;
        for (const auto& c : m_colours)
            colours << (c ? QColor::fromRgb(*c) : QColor());
        document.setProperty(ColourTableProperty, colours);
    }
    if (!m_stylesheet.isEmpty())
        document.setProperty(StylesheetProperty, m_stylesheet);
    if (!m_listTable.isEmpty())
        document.setProperty(ListTableProperty, m_listTable);
    if (!m_overrideTable.isEmpty())
        document.setProperty(ListOverrideTableProperty, m_overrideTable);
    if (!m_preamble.isEmpty())
        document.setProperty(PreambleProperty, m_preamble);
    if (!m_trailer.isEmpty())
        document.setProperty(TrailerProperty, m_trailer);
}

void Reader::finish()
{
    flushBytes();
    m_pendingHigh = 0;
    m_st.dest = Dest::Text;
    // Pieces after the last paragraph mark, with no text, follow the text.
    const bool onlyPieces = !m_runs.empty() && std::all_of(m_runs.begin(), m_runs.end(), [this](const Run& run) {
        return run.object >= 0 && !m_objects[std::size_t(run.object)].picture &&
               m_objects[std::size_t(run.object)].mark.isEmpty() && m_objects[std::size_t(run.object)].hidden.isEmpty();
    });
    if (onlyPieces && m_lineParts.empty() && !m_content.paragraphs.empty()) {
        for (const Run& run : m_runs)
            m_trailer += m_objects[std::size_t(run.object)].raw;
        m_runs.clear();
        m_objects.clear();
    }
    // Text after the last paragraph mark is a last paragraph of its own; a
    // document that ends with a paragraph mark has no empty paragraph after it.
    const NumberingInfo numbering = numberingOf(m_st.para);
    if (!m_runs.empty() || !m_lineParts.empty() ||
        (numbering.kind == Numbering::Numbered && !numbering.held && !m_capture.empty()))
        commitParagraph();
    ensureDepth(0);
    setDocumentProperties();
}

void Reader::addPieces(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.text.isEmpty())
            continue;
        m_content.pieces.push_back(
            {run.object >= 0 ? objectFormat(m_objects[std::size_t(run.object)]) : format(run.key),
             m_content.text.size(), run.text.size()});
        m_content.text.append(run.text);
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
    return Model::editorLength(d->reader.content());
}

void Content::insertAt(QTextCursor& cursor) const
{
    Model::insert(d->reader.content(), cursor);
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
