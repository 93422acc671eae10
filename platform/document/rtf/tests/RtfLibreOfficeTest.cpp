// The reader and the writer against a real word processor: LibreOffice writes
// RTF from documents this test describes, and reads back the RTF we write.
// Needs soffice (package libreoffice-writer-nogui); fails when it is missing.

#include "platform/document/rtf/Rtf.h"
#include "testing/DocumentDump.h"
#include "testing/FlatOdt.h"
#include "testing/Office.h"
#include "testing/RichDocument.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>

using RtfTest::ParagraphDescription;
using RtfTest::RunDescription;

namespace {

// --- flat ODF read back into the same one-line-per-paragraph picture ---------

using Properties = QHash<QString, QString>;

// Later levels win; a level that asks for the window's text colour drops an
// inherited colour and the other way round.
void overlay(Properties& into, const Properties& from)
{
    // The loop touches just the keys that the stronger level names, so the others stay inherited:
    // a span that sets the weight alone keeps the size and face of the levels below it.
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it.key() == u"fo:color")
            into.remove(QStringLiteral("style:use-window-font-color"));
        // A value of "false" leaves an inherited fo:color in place, because only "true" asks for
        // the automatic colour.
        if (it.key() == u"style:use-window-font-color" && it.value() == u"true")
            into.remove(QStringLiteral("fo:color"));
        into.insert(it.key(), it.value());
    }
}

// Turns flat ODF into the notation of RtfTest::dump, so that a test can compare two strings. The
// constructor reads the XML in one pass and resolves each paragraph's styles when it meets the
// paragraph. Fonts, styles and list styles must therefore come before the body text, as they do in
// a flat ODF file.
class FlatOdtReader {
public:
    // All parsing happens here; what dump() and error() return afterwards is copied out of the
    // XML.
    explicit FlatOdtReader(const QByteArray& xml);
    QString dump() const { return m_lines.join(u'\n'); }
    // Empty unless the XML was malformed or cut short; in that case dump() still holds the
    // paragraphs read before the fault.
    QString error() const { return m_error; }

private:
    // One style as declared, with nothing inherited yet. The parent is kept by name and looked up
    // in resolved(), so a style may be declared before its parent.
    struct Style {
        QString parent;
        QString listStyle;
        Properties text;
        Properties paragraph;
    };
    // What the dump needs of one list level. The defaults describe an unknown level: no bullet, so
    // its paragraph is shown like one outside a list.
    struct ListLevel {
        bool bullet = false;
        // In points, negative for a hanging first line.
        qreal textIndent = 0;
    };

    // Merges the family's default, the ancestors and the named style, weakest first; text chooses
    // between the character properties and the paragraph properties of those styles.
    Properties resolved(const QString& family, const QString& name, bool text) const;
    QString attributes(const Properties& p) const;
    // Expects the reader on the style's start element and leaves it on the matching end element.
    void styleElement(QXmlStreamReader& x, const QString& family, const QString& name);
    // Expects the reader on text:p or text:h, consumes everything up to its end element and adds
    // one line to m_lines. The main loop thus never sees spans or other content of a paragraph.
    void paragraph(QXmlStreamReader& x, const QStringList& lists);

    // From the style:name of a font face to its family name without quotes.
    QHash<QString, QString> m_fontFamilies;
    QHash<QString, Style> m_defaults;  // by family
    QHash<QString, Style> m_styles;    // by family + '/' + name
    // By list style name, then by level counted from 1 as in text:level.
    QHash<QString, QHash<int, ListLevel>> m_listStyles;
    QStringList m_lines;
    QString m_error;
};

FlatOdtReader::FlatOdtReader(const QByteArray& xml)
{
    QXmlStreamReader x(xml);
    QStringList lists;  // style names of the open lists, innermost last
    QString listStyle;
    while (!x.atEnd()) {
        x.readNext();
        // In well-formed XML each end of a list answers one push made at its start, so the stack
        // is not empty here.
        if (x.isEndElement() && x.qualifiedName() == u"text:list")
            lists.removeLast();
        if (!x.isStartElement())
            continue;
        const QStringView name = x.qualifiedName();
        const QXmlStreamAttributes a = x.attributes();
        if (name == u"style:font-face") {
            // Only the first of several alternatives counts, and its quotes are dropped: 'DejaVu
            // Sans', sans-serif becomes DejaVu Sans.
            QString family = a.value(QLatin1String("svg:font-family")).toString().section(u',', 0, 0).trimmed();
            if (family.startsWith(u'\'') && family.endsWith(u'\''))
                family = family.mid(1, family.size() - 2);
            m_fontFamilies.insert(a.value(QLatin1String("style:name")).toString(), family);
        } else if (name == u"style:default-style") {
            // The empty name tells styleElement to file the style as the default of its family.
            styleElement(x, a.value(QLatin1String("style:family")).toString(), QString());
        } else if (name == u"style:style") {
            styleElement(x, a.value(QLatin1String("style:family")).toString(),
                         a.value(QLatin1String("style:name")).toString());
        } else if (name == u"text:list-style") {
            // The level elements that follow are children of this one and do not repeat its name,
            // so it has to be remembered for them.
            listStyle = a.value(QLatin1String("style:name")).toString();
        } else if (name == u"text:list-level-style-bullet" || name == u"text:list-level-style-number") {
            ListLevel level;
            level.bullet = name == u"text:list-level-style-bullet";
            const int number = a.value(QLatin1String("text:level")).toInt();
            // The indent sits in a descendant of the level element, so everything down to the
            // level's own end is read here.
            while (!(x.isEndElement() && x.qualifiedName() == name) && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.qualifiedName() == u"style:list-level-label-alignment")
                    level.textIndent = odfLengthInPoints(x.attributes().value(QLatin1String("fo:text-indent")));
            }
            m_listStyles[listStyle].insert(number, level);
        } else if (name == u"text:list") {
            QString style = a.value(QLatin1String("text:style-name")).toString();
            // A nested list without a style of its own continues the enclosing one. With L1
            // outside, the stack becomes L1, L1, and its size of 2 makes paragraph() look up level
            // 2 of L1.
            if (style.isEmpty() && !lists.isEmpty())
                style = lists.last();
            lists << style;
        } else if (name == u"text:p" || name == u"text:h") {
            paragraph(x, lists);
        }
    }
    // A fault ends the loop through atEnd(), which is why the error is looked at only once, after
    // it.
    if (x.hasError())
        m_error = x.errorString();
}

void FlatOdtReader::styleElement(QXmlStreamReader& x, const QString& family, const QString& name)
{
    Style style;
    style.parent = x.attributes().value(QLatin1String("style:parent-style-name")).toString();
    style.listStyle = x.attributes().value(QLatin1String("style:list-style-name")).toString();
    const QString element = x.qualifiedName().toString();
    // Reads to the style's own end element, whatever is nested in it. An empty element also gets a
    // separate end event, so the loop ends for it too.
    while (!(x.isEndElement() && x.qualifiedName() == element) && !x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        // Other descendants, such as tab stops within the paragraph properties, get no target, so
        // their attributes cannot mix with those of the style.
        Properties* target = x.qualifiedName() == u"style:text-properties"        ? &style.text
                             : x.qualifiedName() == u"style:paragraph-properties" ? &style.paragraph
                                                                                  : nullptr;
        if (target) {
            // The keys keep their prefix, as in fo:font-size, and the look-ups in this class spell
            // them the same way.
            for (const QXmlStreamAttribute& attr : x.attributes())
                target->insert(attr.qualifiedName().toString(), attr.value().toString());
        }
    }
    // Defaults live in their own map because they have no name and apply below any chain of
    // parents in their family.
    if (name.isEmpty())
        m_defaults.insert(family, style);
    else
        m_styles.insert(family + u'/' + name, style);
}

Properties FlatOdtReader::resolved(const QString& family, const QString& name, bool text) const
{
    // The pointers lead into m_styles and m_defaults, which do not change while this const method
    // runs.
    QList<const Style*> chain;
    QString at = name;
    // The guard ends the walk after 32 styles, so parents that name each other in a circle cannot
    // hang the test.
    for (int guard = 0; !at.isEmpty() && guard < 32; ++guard) {
        auto it = m_styles.constFind(family + u'/' + at);
        // An unknown name only cuts the chain; the styles found so far and the family default
        // still apply.
        if (it == m_styles.constEnd())
            break;
        // Prepending puts the farthest ancestor first, the order overlay() needs for the nearest
        // style to win.
        chain.prepend(&*it);
        at = it->parent;
    }
    // Done after the walk so that the default lands in front of the oldest ancestor and is the
    // weakest of all.
    if (auto it = m_defaults.constFind(family); it != m_defaults.constEnd())
        chain.prepend(&*it);
    Properties p;
    for (const Style* s : chain)
        overlay(p, text ? s->text : s->paragraph);
    return p;
}

// Gives the bracket before a run, for example [DejaVu Sans 14 #ff0000 b]. The order of face, size,
// colour and style letters is part of the notation: the tests compare whole strings with
// RtfTest::dump.
QString FlatOdtReader::attributes(const Properties& p) const
{
    QStringList parts;
    const QString fontName = p.value(QStringLiteral("style:font-name"));
    // The declared font face goes first; a family written straight into the properties is the
    // fallback, and "-" stands for neither.
    QString face = m_fontFamilies.value(fontName, p.value(QStringLiteral("fo:font-family")));
    parts << (face.isEmpty() ? QStringLiteral("-") : face);
    // The number is printed without trailing zeros, so 12pt gives 12 and 10.5pt gives 10.5.
    parts << QString::number(odfLengthInPoints(p.value(QStringLiteral("fo:font-size"))));
    // No colour entry means the automatic colour and prints nothing. QColor::name() brings the
    // value to lower case, so #FF0000 becomes #ff0000.
    if (p.contains(QStringLiteral("fo:color")))
        parts << QColor(p.value(QStringLiteral("fo:color"))).name();
    QString styles;
    const QString weight = p.value(QStringLiteral("fo:font-weight"));
    // Words such as "normal" give 0 from toInt() and so are not bold, while numeric weights count
    // from 600 up.
    if (weight == u"bold" || weight.toInt() >= 600)
        styles += u'b';
    const QString slant = p.value(QStringLiteral("fo:font-style"));
    if (slant == u"italic" || slant == u"oblique")
        styles += u'i';
    // A missing property is read as "none", so only an explicit line style gives the letter.
    if (!p.value(QStringLiteral("style:text-underline-style"), QStringLiteral("none")).startsWith(u"none"))
        styles += u'u';
    if (!p.value(QStringLiteral("style:text-line-through-style"), QStringLiteral("none")).startsWith(u"none"))
        styles += u's';
    if (!styles.isEmpty())
        parts << styles;
    return u'[' + parts.join(u' ') + u']';
}

void FlatOdtReader::paragraph(QXmlStreamReader& x, const QStringList& lists)
{
    const QString styleName = x.attributes().value(QLatin1String("text:style-name")).toString();
    // One style name is resolved twice: para holds alignment and indent, base holds the character
    // format that text outside a span has.
    const Properties para = resolved(QStringLiteral("paragraph"), styleName, false);
    const Properties base = resolved(QStringLiteral("paragraph"), styleName, true);

    const QString align = para.value(QStringLiteral("fo:text-align"));
    // Whatever is not listed, "start" and a missing value included, counts as left.
    QString line = align == u"center"                       ? QStringLiteral("C")
                   : (align == u"end" || align == u"right") ? QStringLiteral("R")
                   : align == u"justify"                    ? QStringLiteral("J")
                                                            : QStringLiteral("L");
    if (!lists.isEmpty()) {
        // The depth of nesting is the level number: a paragraph in two open lists uses level 2. An
        // unknown list style or level gives a default ListLevel.
        const ListLevel level = m_listStyles.value(lists.last()).value(int(lists.size()));
        // Numbered levels get no mark in this picture, so only bullets can be compared through it.
        if (level.bullet) {
            // An indent in the paragraph's own styles overrides that of the list level.
            const qreal indent = para.contains(QStringLiteral("fo:text-indent"))
                                     ? odfLengthInPoints(para.value(QStringLiteral("fo:text-indent")))
                                     : level.textIndent;
            // The sign is turned so that a hanging indent prints as a positive distance. Rounding
            // to tenths of a point hides what unit conversion loses: -0.1388in is -9.9936pt and
            // prints as 10.
            line += u'•' + QString::number(std::round(-indent * 10) / 10);
        }
    }
    line += u'|';

    // The formats of the open spans, innermost last. The paragraph's own format stays at the
    // bottom, so last() always has an element.
    QList<Properties> spans{base};
    QString previous;
    const auto append = [&](const QString& text) {
        const QString attrs = attributes(spans.last());
        // The bracket is printed only on a change, so two neighbouring spans of equal format look
        // like one run. A paragraph without text gets no bracket at all, just "L|".
        if (attrs != previous)
            line += attrs;
        previous = attrs;
        line += text;
    };
    const QString element = x.qualifiedName().toString();
    int depth = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement()) {
            // The depth keeps the end of a nested element of the same name from being taken for
            // the end of this paragraph.
            if (depth == 0 && x.qualifiedName() == element)
                break;
            --depth;
            if (x.qualifiedName() == u"text:span")
                spans.removeLast();
            continue;
        }
        // Text counts wherever it is nested, so elements not handled below still contribute what
        // they contain.
        if (x.isCharacters()) {
            append(x.text().toString());
        } else if (x.isStartElement()) {
            ++depth;
            const QStringView name = x.qualifiedName();
            if (name == u"text:span") {
                // A span starts from the format around it, so a nested span inherits what it does
                // not set itself.
                Properties p = spans.last();
                overlay(p, resolved(QStringLiteral("text"),
                                    x.attributes().value(QLatin1String("text:style-name")).toString(), true));
                spans << p;
            } else if (name == u"text:s") {
                // text:c may be absent when there is a single space; toInt() then gives 0, which
                // is raised to 1. With text:c="3" three spaces are added.
                const int count = std::max(1, x.attributes().value(QLatin1String("text:c")).toInt());
                append(QString(count, u' '));
            } else if (name == u"text:tab") {
                append(QStringLiteral("\t"));
            } else if (name == u"text:line-break") {
                // A break stays inside the line of its paragraph as U+2028 and does not start a
                // new entry in m_lines.
                append(QString(QChar::LineSeparator));
            }
        }
    }
    m_lines << line;
}

// The rich document with two changes for the peer's sake. Scripts of opposite
// directions are kept apart by Latin words: a neutral character between two
// right-to-left words takes the font of the right-to-left script class, which
// no text set. And no face name holds a semicolon, which the peer takes as the
// end of the name and the start of a list of alternatives.
QList<ParagraphDescription> peerDocument()
{
    QList<ParagraphDescription> p = RtfTest::richDocument();
    // Tied to the shape of richDocument(): it must have a third paragraph with at least one run,
    // whose text is replaced while its format stays.
    p[2].runs[0].text = QString::fromUtf8("Привет мир · Ελληνικά · עברית and العربية, ");
    for (ParagraphDescription& paragraph : p) {
        // A name without a semicolon comes back unchanged; "A;B" is cut to "A".
        for (RunDescription& run : paragraph.runs)
            run.face = run.face.section(u';', 0, 0);
    }
    return p;
}

// The text of a flat ODF document as the word processor shows it, in reading
// order: paragraphs separated by '\n', a line break ending a paragraph, a
// text box's text where the box is anchored (its paragraphs joined by
// spaces), and a note's mark without its body.
class ShownText {
public:
    // Reads everything in one pass. Text goes to the innermost open text box if there is one,
    // otherwise to the innermost open paragraph, and a paragraph reaches m_paragraphs when it
    // ends.
    explicit ShownText(const QByteArray& xml)
    {
        QXmlStreamReader x(xml);
        bool body = false;
        while (!x.atEnd()) {
            x.readNext();
            const QStringView name = x.qualifiedName();
            if (x.isStartElement()) {
                // Elements ahead of the body are recorded too, since each end event takes one name
                // off again.
                m_elements << name.toString();
                if (name == u"office:text") {
                    body = true;
                } else if (!body) {
                    continue;
                } else if (name == u"text:note-body" || name == u"office:annotation" || name == u"svg:title" ||
                           name == u"svg:desc") {
                    // The skip consumes the matching end event, so the branch for end elements
                    // never sees it and the name has to be taken off by hand.
                    x.skipCurrentElement();
                    m_elements.removeLast();
                } else if (name == u"draw:text-box") {
                    // A stack, because a box may lie inside another box.
                    m_boxes.append(QStringList());
                } else if (name == u"text:p" || name == u"text:h") {
                    if (!m_boxes.isEmpty())
                        m_boxes.last().append(QString());
                    else
                        m_open.append(QString());
                } else if (name == u"text:s") {
                    append(QString(std::max(1, x.attributes().value(QLatin1String("text:c")).toInt()), u' '));
                } else if (name == u"text:tab") {
                    append(QStringLiteral("\t"));
                } else if (name == u"text:line-break" && m_boxes.isEmpty() && !m_open.isEmpty()) {
                    // The open paragraph is emptied and not closed, so what follows the break is
                    // added by the paragraph's end: a, break, b gives the two entries "a" and "b".
                    // Inside a box a break adds nothing.
                    m_paragraphs << m_open.last();
                    m_open.last().clear();
                }
            } else if (x.isEndElement()) {
                if (!m_elements.isEmpty())
                    m_elements.removeLast();
                if (name == u"draw:text-box" && !m_boxes.isEmpty()) {
                    // The box is taken off before its text is appended, so the text lands in what
                    // surrounds it. In kNotesAndBoxOdt this gives "Before Boxed text More
                    // boxedafter.", with no space put between the box and the next word.
                    const QString box = m_boxes.takeLast().join(u' ');
                    append(box);
                } else if ((name == u"text:p" || name == u"text:h") && m_boxes.isEmpty() && !m_open.isEmpty()) {
                    // Paragraphs of a box do not come here: they stay in m_boxes until the box
                    // ends.
                    m_paragraphs << m_open.takeLast();
                }
            } else if (x.isCharacters() && body && !m_elements.isEmpty() && !m_elements.last().startsWith(u"draw:") &&
                       m_elements.last() != u"text:note") {
                // Text directly inside a draw element or text:note is only white space between
                // tags. It has to be kept out, because a box's last paragraph stays open to
                // append() even after its end. A note's mark passes, since it sits one element
                // deeper.
                append(x.text().toString());
            }
        }
        if (x.hasError())
            m_error = x.errorString();
    }
    QString text() const { return m_paragraphs.join(u'\n'); }
    QString error() const { return m_error; }

private:
    // Text with no paragraph to go to is dropped, which disposes of white space between block
    // elements.
    void append(const QString& text)
    {
        if (!m_boxes.isEmpty() && !m_boxes.last().isEmpty())
            m_boxes.last().last() += text;
        else if (m_boxes.isEmpty() && !m_open.isEmpty())
            m_open.last() += text;
    }
    // Qualified names of the open elements, the innermost last.
    QStringList m_elements;
    QStringList m_open;
    // One list of paragraphs for each open text box, the innermost last.
    QList<QStringList> m_boxes;
    QStringList m_paragraphs;
    QString m_error;
};

// RTF as other programs write it: code pages the document or its fonts name,
// note marks, text boxes. Written by hand, byte by byte.
struct WildCase {
    // Serves as test row name, as key into the result maps and as part of a file name, so it must
    // be unique and fit for a file name.
    const char* name;
    // Read as a zero-terminated string, so a case cannot contain a raw zero byte.
    const char* rtf;
};
// Special bytes are written as RTF hex escapes, which keeps the source in ASCII. A new entry needs
// no expected text: the conversion and the test rows both walk this table.
const WildCase kWildCases[] = {
    {"mac-japanese",
     "{\\rtf1\\mac\\ansicpg10001\\deff0{\\fonttbl{\\f0\\fnil\\fcharset78 Osaka;}}\\f0 "
     "\\'93\\'fa\\'96\\'7b\\'8c\\'ea\\'82\\'cc\\'95\\'b6\\'8f\\'cd \\'fd "
     "2024\\par\\'83\\'65\\'83\\'58\\'83\\'67\\par}"},
    {"big5-with-latin-font",
     "{\\rtf1\\ansi\\ansicpg950\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset136 PMingLiU;}}"
     "\\f0 Copyright \\'a9 2024 caf\\'e9\\par\\f1 \\'a4\\'a4\\'a4\\'e5\\f0  \\'93quoted\\'94\\par}"},
    {"shift-jis-document",
     "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS Mincho;}}\\f0 \\'93\\'fa\\'96\\'7b "
     "\\'83e\\'83X\\'83g\\par}"},
    {"gbk-document",
     "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0 "
     "\\'d6\\'d0\\'ce\\'c4\\'b2\\'e2\\'ca\\'d4\\par}"},
    {"euc-kr-document",
     "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 Gulim;}}\\f0 "
     "\\'c7\\'d1\\'b1\\'b9\\'be\\'ee\\par}"},
    {"mac-fonts-in-a-windows-document",
     // Cyrillic bytes that Mac Cyrillic and Windows-1251 share: the word
     // processor reads this charset as Windows-1251.
     "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset89 Mac Cyr;}{\\f2\\fcharset77 Mac Roman;}"
     "{\\f3\\fcharset85 Mac Greek;}}\\f1 \\'ef\\'f0\\'e8\\'e2\\'e5\\'f2\\f0  \\f2\\'8e\\'a5\\f0  \\f3\\'e1\\'e2\\par}"},
    {"mac-roman-document", "{\\rtf1\\mac\\deff0{\\fonttbl{\\f0 Geneva;}}\\f0 Caf\\'8e \\'d2quoted\\'d3 \\'a5\\par}"},
    {"notes",
     "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\ftnnar\\aftnnrlc\\f0 Body text{\\super\\chftn}"
     "{\\footnote\\pard\\plain{\\super\\chftn} The note.} more{\\super\\chftn}{\\*\\footnote\\ftnalt\\pard "
     "{\\super\\chftn} The end note.}, again{\\super\\chftn}{\\footnote\\pard x}.\\par}"},
    {"text-box",
     "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Before the box. {\\shp{\\*\\shpinst\\shpleft0\\shptop0"
     "\\shpright2000\\shpbottom1000{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard Inside the box\\par Second "
     "line\\par}}{\\shprslt{\\*\\do\\dobxcolumn{\\dptxbx{\\dptxbxtext\\pard Inside the box\\par}}}}}After the box."
     "\\par Next paragraph\\par}"},
};

// A document whose notes and text box the word processor writes as RTF itself.
const char kNotesAndBoxOdt[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
    "<office:body><office:text>"
    "<text:p>Notes<text:note text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
    "<text:note-body><text:p>First note.</text:p></text:note-body></text:note> and "
    "<text:note text:id=\"n2\" text:note-class=\"endnote\"><text:note-citation>i</text:note-citation>"
    "<text:note-body><text:p>An end note.</text:p></text:note-body></text:note> and "
    "<text:note text:id=\"n3\" text:note-class=\"footnote\"><text:note-citation>2</text:note-citation>"
    "<text:note-body><text:p>Second.</text:p></text:note-body></text:note>.</text:p>"
    "<text:p>Before <draw:frame text:anchor-type=\"char\" svg:width=\"2in\" svg:height=\"1in\"><draw:text-box>"
    "<text:p>Boxed text</text:p><text:p>More boxed</text:p></draw:text-box></draw:frame>after.</text:p>"
    "<text:p>Last</text:p>"
    "</office:text></office:body></office:document>\n";

}  // namespace

// Each test writes an input into the office object's directory, has it converted there and
// compares the outcome with our reader or writer. The directory is shared, so the tests use
// different file names.
class RtfLibreOfficeTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this first, and when it fails the test functions are not run.
    void initTestCase();
    void readsWhatLibreOfficeWritesFromFlatOdt();
    void readsLineBreaksAndJustifiedTextFromLibreOffice();
    void readsWhatLibreOfficeWritesFromHtml();
    void libreOfficeReadsWhatWeWrite();
    void libreOfficeSeesOldStyleBulletsAlone();
    void readsTheTextLibreOfficeShows_data();
    void readsTheTextLibreOfficeShows();

private:
    // Every file of kWildCases and the word processor's own notes-and-box RTF,
    // each with the text the word processor shows for it, converted in two runs.
    bool convertWildCases(QString* problem);

    Office m_office;
    // The bytes given to both readers, by case name. The keys also name the converted files that
    // convertWildCases() reads back.
    QHash<QString, QByteArray> m_wildRtf;
    // The text shown for each case; being non-empty, it also marks the conversion as done.
    QHash<QString, QString> m_wildText;
};

void RtfLibreOfficeTest::initTestCase()
{
    QString problem;
    QVERIFY2(m_office.start(&problem), qPrintable(problem));
}

// The peer writes and our reader is under test. Both sides of the comparison come from one
// description: one through the peer and the reader, the other built directly.
void RtfLibreOfficeTest::readsWhatLibreOfficeWritesFromFlatOdt()
{
    const QList<ParagraphDescription> paragraphs = peerDocument();
    QVERIFY(writeFile(m_office.path("described.fodt"), flatOdt(paragraphs)));
    QString problem;
    QVERIFY2(m_office.convert({"described.fodt"}, "rtf:Rich Text Format", {}, &problem), qPrintable(problem));
    const QByteArray rtf = readFile(m_office.path("described.rtf"));
    // Checked first so that an empty or foreign result fails here and not as a long difference
    // between dumps.
    QVERIFY(Rtf::isRtf(rtf));

    QTextDocument expected;
    RtfTest::build(expected, paragraphs);
    QTextDocument document;
    Rtf::read(rtf, document);
    QCOMPARE(RtfTest::dump(document), RtfTest::dump(expected));
}

void RtfLibreOfficeTest::readsLineBreaksAndJustifiedTextFromLibreOffice()
{
    // U+2028 inside a run stands for a line break, and an invalid QColor for text without a colour
    // of its own.
    const QList<ParagraphDescription> paragraphs = {
        {Qt::AlignHCenter, 0, {{QStringLiteral("first line\u2028second line"), "DejaVu Sans", 11, QColor(), ""}}},
        {Qt::AlignJustify, 0, {{"justified", "DejaVu Sans", 11, QColor(), "b"}}},
        {Qt::AlignRight, 0, {{QStringLiteral("tab\tand\u2028break"), "DejaVu Serif", 13, QColor(1, 2, 3), ""}}},
    };
    QVERIFY(writeFile(m_office.path("breaks.fodt"), flatOdt(paragraphs)));
    QString problem;
    QVERIFY2(m_office.convert({"breaks.fodt"}, "rtf:Rich Text Format", {}, &problem), qPrintable(problem));
    const QByteArray rtf = readFile(m_office.path("breaks.rtf"));
    // The dump shows a line break and a paragraph end alike, so without this check the test would
    // still pass if the peer wrote paragraphs and never exercised \line.
    QVERIFY2(rtf.contains("\\line"), "the line breaks are written as \\line");
    QTextDocument document;
    Rtf::read(rtf, document);
    // Each part of a broken paragraph must repeat its alignment and character format.
    QCOMPARE(RtfTest::dump(document),
             QStringLiteral("C|[DejaVu Sans 11]first line\nC|[DejaVu Sans 11]second line\n"
                            "J|[DejaVu Sans 11 b]justified\n"
                            "R|[DejaVu Serif 13 #010203]tab\tand\nR|[DejaVu Serif 13 #010203]break"));
}

void RtfLibreOfficeTest::readsWhatLibreOfficeWritesFromHtml()
{
    const QByteArray html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>t</title></head><body>\n"
        "<p align=\"center\"><font face=\"DejaVu Sans\" style=\"font-size: 14pt\" color=\"#ff0000\"><b>Bold red</b>"
        " plain <i>italic</i> <u>under</u> <s>strike</s></font></p>\n"
        "<p align=\"right\"><font face=\"DejaVu Serif\" style=\"font-size: 9pt\">right<br>after break&#9;tab "
        "caf&eacute; &euro; &#1046;&nbsp;&mdash;&ndash;&ldquo;&rdquo;</font></p>\n"
        "<ul><li><font face=\"DejaVu Sans\" style=\"font-size: 10pt\">bullet one</font></li>"
        "<li><font face=\"DejaVu Sans\" style=\"font-size: 10pt\" color=\"#0000ff\"><i>bullet "
        "two</i></font></li></ul>\n"
        "<p style=\"text-align: justify\"><font face=\"DejaVu Sans\" style=\"font-size: 10pt\">justified</font></p>\n"
        "</body></html>\n";
    QVERIFY(writeFile(m_office.path("page.html"), html));
    QString problem;
    // The input filter is named because HTML would otherwise open as a web document and not as a
    // text document.
    QVERIFY2(m_office.convert({"page.html"}, "rtf:Rich Text Format", {"--infilter=HTML (StarWriter)"}, &problem),
             qPrintable(problem));
    QTextDocument document;
    Rtf::read(readFile(m_office.path("page.rtf")), document);
    const QString dump = RtfTest::dump(document);
    // The indent of a list in HTML is the word processor's own choice.
    const QString bulletIndent = QRegularExpression(QStringLiteral("•([0-9.]+)")).match(dump).captured(1);
    // Without a bullet the capture is empty and converts to 0, so this also catches a list that
    // was lost.
    QVERIFY2(bulletIndent.toDouble() > 0, qPrintable(dump));
    // The placeholder occurs twice and takes the first item's indent, so both items must have the
    // same one.
    QCOMPARE(dump,
             QStringLiteral("C|[DejaVu Sans 14 #ff0000 b]Bold red[DejaVu Sans 14 #ff0000] plain "
                            "[DejaVu Sans 14 #ff0000 i]italic[DejaVu Sans 14 #ff0000] [DejaVu Sans 14 #ff0000 u]under"
                            "[DejaVu Sans 14 #ff0000] [DejaVu Sans 14 #ff0000 s]strike\n"
                            "R|[DejaVu Serif 9]right\n"
                            "R|[DejaVu Serif 9]after break\ttab café € Ж\u00A0—–“”\n"
                            "L•%1|[DejaVu Sans 10]bullet one\n"
                            "L•%1|[DejaVu Sans 10 #0000ff i]bullet two\n"
                            "J|[DejaVu Sans 10]justified")
                 .arg(bulletIndent));
}

// The opposite direction: our writer is under test and the peer reads. The expected value is the
// dump of the document that was written, not of the description.
void RtfLibreOfficeTest::libreOfficeReadsWhatWeWrite()
{
    QList<ParagraphDescription> paragraphs = peerDocument();
    paragraphs << ParagraphDescription{Qt::AlignJustify, 0, {{"justified", "Arial", 12, QColor(), ""}}};
    QTextDocument document;
    RtfTest::build(document, paragraphs);
    QVERIFY(writeFile(m_office.path("ours.rtf"), Rtf::write(document)));
    QString problem;
    QVERIFY2(m_office.convert({"ours.rtf"}, "fodt", {}, &problem), qPrintable(problem));
    const FlatOdtReader odt(readFile(m_office.path("ours.fodt")));
    // Checked before the dump, since a damaged file would give a shortened dump and hide the
    // cause.
    QCOMPARE(odt.error(), QString());
    QCOMPARE(odt.dump(), RtfTest::dump(document));
}

void RtfLibreOfficeTest::libreOfficeSeesOldStyleBulletsAlone()
{
    // What a reader that knows no list table sees: the paragraph numbering.
    QTextDocument document;
    // The third item is centred, to show that a bullet does not depend on the paragraph's
    // alignment.
    RtfTest::build(document, {{Qt::AlignLeft, 0, {{"before", "Arial", 12, QColor(), ""}}},
                              {Qt::AlignLeft, 15, {{"one", "Arial", 12, QColor(), ""}}},
                              {Qt::AlignHCenter, 15, {{"two", "Arial", 12, QColor(), ""}}}});
    QByteArray rtf = Rtf::write(document);
    const qsizetype table = rtf.indexOf("{\\*\\listtable");
    QVERIFY(table > 0);
    // Cuts everything from the list table to the first \pard, so the override table behind it goes
    // as well. This relies on no \pard standing ahead of the list table.
    rtf.remove(table, rtf.indexOf("\\pard") - table);
    rtf.replace("\\ls1\\ilvl0", "");
    // Makes sure that no reference to a list is left; with one, the peer might not be relying on
    // the paragraph numbering.
    QVERIFY(!rtf.contains("\\ls"));
    QVERIFY(writeFile(m_office.path("oldbullets.rtf"), rtf));
    QString problem;
    QVERIFY2(m_office.convert({"oldbullets.rtf"}, "fodt", {}, &problem), qPrintable(problem));
    const FlatOdtReader odt(readFile(m_office.path("oldbullets.fodt")));
    QCOMPARE(odt.dump(), RtfTest::dump(document));
}

// Two runs are needed because the second takes in the RTF that the first produces. On success both
// maps hold one entry for each case.
bool RtfLibreOfficeTest::convertWildCases(QString* problem)
{
    // The first data row does the work for all of them, and later rows reuse it without starting
    // the word processor again.
    if (!m_wildText.isEmpty())
        return true;
    if (!writeFile(m_office.path("peer-notes-box.fodt"), kNotesAndBoxOdt) ||
        !m_office.convert({"peer-notes-box.fodt"}, "rtf:Rich Text Format", {}, problem))
        return false;
    QStringList names;
    for (const WildCase& c : kWildCases) {
        m_wildRtf.insert(c.name, c.rtf);
        const QString name = QStringLiteral("wild-%1.rtf").arg(c.name);
        if (!writeFile(m_office.path(name), c.rtf))
            return false;
        names << name;
    }
    // Read before the rename, which takes the file away from this path.
    m_wildRtf.insert("peer-notes-box", readFile(m_office.path("peer-notes-box.rtf")));
    // The prefix gives it the name pattern the loop below expects. It also keeps the second run's
    // output apart from peer-notes-box.fodt, the input of the first run.
    QFile::rename(m_office.path("peer-notes-box.rtf"), m_office.path("wild-peer-notes-box.rtf"));
    names << QStringLiteral("wild-peer-notes-box.rtf");
    // All cases go through one conversion, so the word processor starts once and not once for each
    // case.
    if (!m_office.convert(names, "fodt", {}, problem))
        return false;
    for (auto it = m_wildRtf.cbegin(); it != m_wildRtf.cend(); ++it) {
        const ShownText shown(readFile(m_office.path(QStringLiteral("wild-%1.fodt").arg(it.key()))));
        // The case name is put in front because one call covers all the files.
        if (!shown.error().isEmpty()) {
            *problem = it.key() + QStringLiteral(": ") + shown.error();
            return false;
        }
        m_wildText.insert(it.key(), shown.text());
    }
    return true;
}

void RtfLibreOfficeTest::readsTheTextLibreOfficeShows_data()
{
    QTest::addColumn<QString>("name");
    for (const WildCase& c : kWildCases)
        QTest::newRow(c.name) << QString::fromLatin1(c.name);
    // clang-format off
    QTest::newRow("peer-notes-box") << QStringLiteral("peer-notes-box");
    // clang-format on
}

void RtfLibreOfficeTest::readsTheTextLibreOfficeShows()
{
    QFETCH(QString, name);
    QString problem;
    QVERIFY2(convertWildCases(&problem), qPrintable(problem));
    const QString shown = m_wildText.value(name);
    // Guards against a hollow success: if the peer showed nothing, a reader that returned nothing
    // would match it.
    QVERIFY2(!shown.trimmed().isEmpty(), "the word processor shows some text");
    QTextDocument document;
    Rtf::read(m_wildRtf.value(name), document);
    // The comparison is exact, spaces and paragraph ends included, and looks at text only, not at
    // formats.
    QCOMPARE(RtfTest::rawText(document), shown);
}

// Supplies main(), so this file builds into a test program of its own. The moc output is included
// below because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(RtfLibreOfficeTest)
#include "RtfLibreOfficeTest.moc"
