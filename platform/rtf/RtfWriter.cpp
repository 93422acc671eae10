// The RTF writer: the body is written first, collecting fonts and colours in
// the order the text first uses them, then the header and tables go before it.

#include "platform/rtf/Rtf.h"
#include "platform/rtf/RtfCodePages.h"
#include "platform/text/Text.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace Rtf {

namespace {

// Lines are broken between tokens (readers ignore the line ends) so that the
// file stays readable in a text editor.
constexpr qsizetype kLineLength = 200;

// Every bullet paragraph refers to this one list of the list table.
constexpr const char* kListTable =
    "{\\*\\listtable{\\list\\listtemplateid1\\listsimple{\\listlevel\\levelnfc23\\levelnfcn23"
    "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0"
    "{\\leveltext\\leveltemplateid1\\'01\\u8226\\'95;}{\\levelnumbers;}\\f0\\fi-200\\li200}"
    "{\\listname ;}\\listid1}}\r\n"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\r\n";

struct Attributes {
    int font = 0;
    int halfPoints = 24;
    int colour = 0;  // 0: the default text colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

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
    void paragraph(const QTextBlock& block);
    Attributes attributesOf(const QTextCharFormat& format);
    QByteArray controlWords(const Attributes& a) const;
    void text(QStringView text, QByteArray& out);
    void token(const QByteArray& t);
    void token(const char* t) { token(QByteArray(t)); }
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
    QByteArray m_body;
    qsizetype m_lineStart = 0;
};

// One UTF-16 unit as RTF: escapes, the special characters with control
// symbols of their own, and everything beyond ASCII as \uN with a Windows-1252
// or '?' fall-back (each half of a surrogate pair is a \uN of its own).
void appendEscaped(char16_t c, QByteArray& out, bool inFontTable)
{
    switch (c) {
    case u'\\': out += "\\\\"; return;
    case u'{': out += "\\{"; return;
    case u'}': out += "\\}"; return;
    case u'\t': out += "\\tab "; return;
    case u'\u00A0': out += "\\~"; return;
    case u'\u00AD': out += "\\-"; return;
    case u'\u2011': out += "\\_"; return;
    case u'\u2028':
    case u'\u2029': out += "\\line "; return;
    case u';': out += inFontTable ? "\\'3b" : ";"; return;
    default: break;
    }
    if (c < 0x20 || c == 0x7F || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC)
        return;  // control characters, frame markers and objects are not text
    if (c < 0x80) {
        out += char(c);
        return;
    }
    out += "\\u";
    out += QByteArray::number(c > 0x7FFF ? int(c) - 0x10000 : int(c));
    const unsigned char fallback = QChar::isSurrogate(c) ? 0 : Text::toWindows1252(c).value_or(0);
    if (fallback) {
        static const char hex[] = "0123456789abcdef";
        out += "\\'";
        out += hex[fallback >> 4];
        out += hex[fallback & 15];
    } else {
        out += '?';
    }
}

QByteArray Writer::run()
{
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
        paragraph(block);

    QByteArray out;
    out.reserve(m_body.size() + 1024);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        for (QChar c : std::as_const(m_fonts[i]))
            appendEscaped(c.unicode(), out, true);
        out += ";}";
    }
    out += "}\r\n{\\colortbl;";
    for (QRgb rgb : std::as_const(m_colours)) {
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue" +
               QByteArray::number(qBlue(rgb)) + ';';
    }
    out += "}\r\n";
    if (m_anyBullet)
        out += kListTable;
    out += m_body;
    out += "}\r\n";
    return out;
}

void Writer::paragraph(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    QByteArray props = "\\pard";
    const Qt::Alignment align = format.alignment();
    if (align & Qt::AlignHCenter)
        props += "\\qc";
    else if (align & Qt::AlignRight)
        props += "\\qr";
    else if (align & Qt::AlignJustify)
        props += "\\qj";
    token(props);

    if (block.textList()) {
        // Old readers know bullets as paragraph numbering (\pn) or, older still,
        // only show the bullet text (\pntext); newer ones use the list table (\ls).
        m_anyBullet = true;
        const qreal stored = format.property(HangingIndentProperty).toReal();
        const QByteArray twips =
            QByteArray::number(qRound(std::clamp(stored > 0 ? stored : DefaultHangingIndent, 0.5, 1584.0) * 20));
        token("{\\pntext\\f0\\'95\\tab}");
        token("{\\*\\pn\\pnlvlblt\\pnf0\\pnindent" + twips + "{\\pntxtb\\'95}}");
        token("\\ls1\\ilvl0\\fi-" + twips + "\\li" + twips);
    }

    QByteArray current;
    bool empty = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.text().isEmpty())
            continue;
        const QByteArray words = controlWords(attributesOf(fragment.charFormat()));
        if (words != current) {
            token(words + ' ');
            current = words;
        }
        text(fragment.text(), m_body);
        empty = false;
    }
    // An empty paragraph keeps the attributes that typing into it would use.
    if (empty)
        token(controlWords(attributesOf(block.charFormat())));
    token("\\par");
    m_body += "\r\n";
    m_lineStart = m_body.size();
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

void Writer::text(QStringView text, QByteArray& out)
{
    for (QChar c : text) {
        appendEscaped(c.unicode(), out, false);
        if (out.size() - m_lineStart >= kLineLength) {
            out += "\r\n";
            m_lineStart = out.size();
        }
    }
}

void Writer::token(const QByteArray& t)
{
    if (m_body.size() - m_lineStart + t.size() > kLineLength && m_body.size() > m_lineStart) {
        m_body += "\r\n";
        m_lineStart = m_body.size();
    }
    m_body += t;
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
