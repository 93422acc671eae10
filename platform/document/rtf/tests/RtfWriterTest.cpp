// The writer's output, and our own write followed by our own read.

#include "platform/document/rtf/Rtf.h"
#include "testing/DocumentDump.h"
#include "testing/RichDocument.h"

#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// Cuts off the header with its font, colour and list tables, so a test can compare paragraphs byte
// for byte. It looks for the first \pard anywhere, so it suits documents built in code; a kept
// \header group with a \pard of its own would match earlier.
QByteArray bodyOf(const QByteArray& rtf)
{
    const qsizetype start = rtf.indexOf("\\pard");
    // Without this case mid(-1) would hand back the whole output, and a missing paragraph would
    // look like a strange header.
    return start < 0 ? QByteArray() : rtf.mid(start);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is no test of its own but fills the rows for the slot it is named after, which then runs once
// per row. The tests share no state: each builds its own documents, so they can be reordered or
// run singly.
class RtfWriterTest : public QObject {
    Q_OBJECT
private slots:
    void writesHeaderAndTablesOfWhatIsUsed();
    void escapesText_data();
    void escapesText();
    void writesBulletsForOldAndNewReaders();
    void writesAlignment();
    void isDeterministic();
    void readingWhatItWroteGivesTheSameDocument();
    void formatsWithoutFaceOrSizeGetTheDocumentDefaults();
    void emptyParagraphKeepsItsAttributes();
    void keepsLinesShort();
    void breaksLinesWhereTheyFill_data();
    void breaksLinesWhereTheyFill();
    void writesOneRunForFormatsThatLookAlike();
    void whatItReadsItWritesAndReadsBack();
    void writesTheKeptRtfWhereItWas();
    void writesTableRowsWithTheirCells();
    void writesLinksAndPicturesMadeElsewhere();
    void closesAFieldAfterItsLastText();
    void splitsRunsWhereTheScriptChanges();
    void keepsTextAndIsAFixedPointForOddInput_data();
    void keepsTextAndIsAFixedPointForOddInput();
    void aPieceGoesWithItsTextAndComesBackWithUndo();
    void textTypedInASymbolFontStaysWhatWasTyped();
};

namespace {

// One of each construct the document holds, as another program writes it.
const char kConstructs[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}{\\f2 Hebrew;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}"
    "{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\sbasedon0\\qc\\b Heading;}}"
    "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}{\\listlevel\\levelnfc4"
    "{\\leveltext\\'02\\'01);}}\\listid5}}{\\*\\listoverridetable{\\listoverride\\listid5\\ls2}}"
    "{\\info{\\title Title}}{\\header\\pard Head\\par}"
    "\\pard\\plain\\s1 Heading\\par"
    "\\pard\\plain\\qj\\f1 Justified {\\super up} {\\sub down} {\\highlight2 marked} {\\caps caps} "
    "{\\scaps small} {\\uldb double} {\\ulwave wave} {\\cf1 red}\\par"
    "\\pard{\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt {\\ul link}}} and "
    "{\\field{\\*\\fldinst DATE}{\\fldrslt today}}{\\super\\chftn}{\\footnote\\pard note}"
    "{\\*\\bkmkstart b}{\\v hidden}\\rtlch\\af2\\afs28 \\u1488?\\par"
    "\\pard\\ls2 one\\par\\pard\\ls2\\ilvl1 sub\\par\\pard\\ls2 two\\line more\\par"
    "\\trowd\\trleft100\\clbrdrt\\brdrs\\brdrw15\\brdrcf1\\cellx2000\\clvmgf\\clcbpat2\\cellx3000"
    "\\pard\\intbl a\\cell b\\cell\\row\\trowd\\trleft100\\cellx1000\\cellx2000\\clvmrg\\cellx3000"
    "\\pard\\intbl c\\cell\\pard\\intbl\\itap2 n\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}"
    "{\\nonesttables\\par}\\pard\\intbl d\\cell\\cell\\row"
    "\\pard{\\*\\shppict{\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal300 89504e470d0a1a0a0000000d4948"
    "445200000001000000010802000000907753de0000000c4944415408d763f8cfc00000030101001890d50a0000000049454e44ae426082}}"
    "{\\nonshppict{\\pict\\wmetafile8 0100}} picture\\sect\\sectd\\cols2\\pard last\\par}";

}  // namespace

// The source is another program's RTF, so its bytes are not compared with ours. What must match is
// the document after one write and read, and then the bytes of the second write against the first.
void RtfWriterTest::whatItReadsItWritesAndReadsBack()
{
    QTextDocument document;
    Rtf::read(kConstructs, document);
    const QByteArray written = Rtf::write(document);
    QTextDocument again;
    Rtf::read(written, again);
    QCOMPARE(RtfTest::dump(again), RtfTest::dump(document));
    QCOMPARE(Rtf::write(again), written);
    // Escaped braces are text, so they are taken off the counts; the braces left open and close
    // groups and must balance.
    QCOMPARE(written.count('{') - written.count("\\{"), written.count('}') - written.count("\\}"));
}

// Checks that groups the document has no form of its own for, such as the info, header, footnote
// and bookmark groups, come out again at their old place among the text.
void RtfWriterTest::writesTheKeptRtfWhereItWas()
{
    QTextDocument document;
    Rtf::read(kConstructs, document);
    const QByteArray written = Rtf::write(document);
    // The tables keep their numbers and entries; the text adds none here.
    QVERIFY(
        written.startsWith("{\\rtf1\\ansi\\deff0\\uc1\r\n{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}"
                           "{\\f2 Hebrew;}}\r\n{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}"));
    // The parts are listed in the order they must appear. The heading paragraph says just \s1 in
    // the source; the \qc expected after it comes from the entry of that style, so the writer
    // gives the style's number and its alignment both.
    const QList<QByteArray> inOrder = {
        "{\\stylesheet{\\s0\\f0\\fs20 Normal;}",
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc0",
        "{\\listoverride\\listid5\\ls2}",
        "{\\info{\\title Title}}{\\header\\pard Head\\par}",
        "\\pard\\s1\\qc",
        "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt ",
        "{\\field{\\*\\fldinst DATE}{\\fldrslt ",
        "\\chftn {\\footnote\\pard note}",
        "{\\*\\bkmkstart b}",
        "\\v hidden}",
        "\\rtlch\\af2\\afs28",
        "\\ls2\\ilvl1",
        "\\clvmgf",
        "\\clvmrg",
        "{\\*\\nesttableprops\\trowd",
        "{\\*\\shppict{\\pict\\pngblip",
        "{\\nonshppict{\\pict\\wmetafile8 0100}}",
        "\\sect \\sectd\\cols2",
    };
    // End of the last part found. It moves forward through the output, which turns the list of
    // parts into a check of their order.
    qsizetype at = 0;
    for (const QByteArray& part : inOrder) {
        // Searching from the end of the part before makes a part that is present but too early
        // fail just like one that is absent. The message gives the offset to look from.
        const qsizetype found = written.indexOf(part, at);
        QVERIFY2(found >= 0, qPrintable(QString::fromLatin1(part) + QStringLiteral(" after ") + QString::number(at)));
        at = found + part.size();
    }
}

// The row words are made from the table in the document and not copied from the source: \trgaph60,
// which the source lacks, is in both rows.
void RtfWriterTest::writesTableRowsWithTheirCells()
{
    QTextDocument document;
    Rtf::read(kConstructs, document);
    const QByteArray written = Rtf::write(document);
    // Edges from the table's left side by the column widths; the cell merged
    // across takes the edge of its last column; borders and shading.
    QVERIFY2(written.contains("\\trowd\\trgaph60\\trleft100\\clbrdrt\\brdrs\\brdrw15\\brdrcf1\\cellx2000"
                              "\\clvmgf\\clcbpat2\\cellx3000"),
             written.constData());
    // The two rows give edges at 1000, 2000 and 3000, so from the left side at 100 the columns are
    // 900, 1000 and 1000 wide. The first cell of the row above spans two of them and ends at 100 +
    // 900 + 1000 = 2000. The cell merged downwards repeats the shading of the cell it continues,
    // though the source names it once.
    QVERIFY2(written.contains("\\trowd\\trgaph60\\trleft100\\cellx1000\\cellx2000\\clvmrg\\clcbpat2\\cellx3000"),
             written.constData());
    // The last cell is empty and still needs its \cell, or the row would have fewer cells than
    // edges.
    QVERIFY(written.contains("\\pard\\intbl\\cell \r\n\\row"));
    // The paragraph of the table within a cell is marked with its depth, 2.
    QVERIFY(written.contains("\\pard\\intbl\\itap2\\plain"));
    // A nested row ends in \nestrow, which does not contain the bytes \row, so just the two outer
    // rows are counted.
    QCOMPARE(written.count("\\row"), 2);
}

// Nothing here was read from RTF, so there is no kept group to copy: the writer has to make the
// field and the picture from the character formats alone.
void RtfWriterTest::writesLinksAndPicturesMadeElsewhere()
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The name has to be the same as the one given to the image format below, as it is the key by
    // which the document finds the pixels.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("made:1")), image);
    QTextCursor cursor(&document);
    QTextCharFormat link;
    link.setAnchor(true);
    // The quote is there on purpose. The address stands between quotes in the HYPERLINK
    // instruction, so a bare one would end it early; it is written as %22, and the address read
    // back has %22 too.
    link.setAnchorHref(QStringLiteral("https://example.org/a\"b"));
    cursor.insertText(QStringLiteral("site"), link);
    // An explicit empty format ends the link; without it the cursor would go on inserting with the
    // link's format.
    cursor.insertText(QStringLiteral(" "), QTextCharFormat());
    QTextImageFormat picture;
    picture.setName(QStringLiteral("made:1"));
    // The size shown differs from the image's own 3 by 2 pixels. \picw and \pich take the pixels,
    // while the goal sizes take this one in twips at 15 to the pixel: 30 gives 450 and 20 gives
    // 300.
    picture.setWidth(30);
    picture.setHeight(20);
    cursor.insertImage(picture);
    const QByteArray written = Rtf::write(document);
    QVERIFY2(written.contains("{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a%22b\"}{\\fldrslt "),
             written.constData());
    QVERIFY2(written.contains("\\pict\\pngblip\\picw3\\pich2\\picwgoal450\\pichgoal300"), written.constData());
    QTextDocument again;
    Rtf::read(written, again);
    QCOMPARE(RtfTest::dump(again),
             QStringLiteral("L|[DejaVu Sans 12 link:https://example.org/a%22b]site[DejaVu Sans 12] {image 30x20}"));
}

void RtfWriterTest::closesAFieldAfterItsLastText()
{
    // A field whose result is two paragraphs is written once, around both.
    QTextDocument document;
    Rtf::read("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 a {\\field{\\*\\fldinst TOC}{\\fldrslt one\\par two}} b\\par}",
              document);
    const QByteArray written = Rtf::write(document);
    // The field's text lies in two blocks of the document, so a writer working paragraph by
    // paragraph could easily open the field again in the second.
    QCOMPARE(written.count("{\\field"), 1);
    // The searches start here so that a match in the header before the field does not count.
    const qsizetype field = written.indexOf("{\\field");
    QVERIFY2(written.indexOf("one", field) < written.indexOf("\\par", field), written.constData());
    QVERIFY2(written.indexOf("}}", written.indexOf("two")) < written.indexOf(" b", written.indexOf("two")),
             written.constData());
    QTextDocument again;
    Rtf::read(written, again);
    QCOMPARE(RtfTest::dump(again), RtfTest::dump(document));

    // A field begun in the result of another is written in a group of its
    // own there, not as a second result of the one around.
    QTextDocument nested;
    // The inner \field has no brace of its own and begins right in the group of the outer
    // \fldrslt. The output checked below gives it one.
    Rtf::read("{\\rtf1{\\field{\\*\\fldinst TOC}{\\fldrslt\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}} c\\par}", nested);
    QCOMPARE(nested.toPlainText(), QStringLiteral("7 c"));
    const QByteArray nestedWritten = Rtf::write(nested);
    // One result for each of the two fields. A third would mean that one of them had been split.
    QCOMPARE(nestedWritten.count("\\fldrslt"), 2);
    QVERIFY2(nestedWritten.contains("{\\fldrslt {\\field{\\*\\fldinst PAGE}{\\fldrslt "), nestedWritten.constData());
}

// Tables of a document made in code are numbered by first use. The default font takes \f0 though
// no run uses it; then run a brings Courier New as \f1 and run b Arial as \f2, and c and d find
// theirs already there. Blue is colour 1 and red colour 2; d's blue adds no second entry, and b's
// invalid colour adds none.
void RtfWriterTest::writesHeaderAndTablesOfWhatIsUsed()
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    RtfTest::build(document, {{Qt::AlignLeft,
                               0,
                               {{"a", "Courier New", 10, QColor(0, 0, 255), ""},
                                {"b", "Arial", 10, QColor(), ""},
                                {"c", "Courier New", 10, QColor(255, 0, 0), ""},
                                {"d", "Arial", 10, QColor(0, 0, 255), ""}}}});
    const QByteArray rtf = Rtf::write(document);
    QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"), rtf.constData());
    QVERIFY2(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu Sans;}{\\f1\\fnil\\fcharset0 Courier New;}"
                          "{\\f2\\fnil\\fcharset0 Arial;}}"),
             rtf.constData());
    // The empty entry before the first semicolon is colour 0, the automatic one, so real colours
    // count from 1.
    QVERIFY2(rtf.contains("{\\colortbl;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}"), rtf.constData());
    QVERIFY(!rtf.contains("listtable"));
    QVERIFY(rtf.endsWith("}\r\n"));
    // The text has no braces, so plain counts will do here.
    QCOMPARE(rtf.count('{'), rtf.count('}'));
}

void RtfWriterTest::escapesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    // clang-format off
    QTest::newRow("braces and backslash") << QStringLiteral("a\\b{c}") << QByteArray("a\\\\b\\{c\\}");
    // The space ends the control word and is swallowed by the reader. Without it the word would
    // run on into the letter and read as \tabb.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    QTest::newRow("special spaces and hyphens") << QStringLiteral("a\u00A0b\u00ADc\u2011d") << QByteArray("a\\~b\\-c\\_d");
    // The number is 233 and the byte is e9, which are the same value here; in the next row they
    // differ.
    QTest::newRow("Latin-1 with its own byte") << QStringLiteral("é") << QByteArray("\\u233\\'e9");
    QTest::newRow("Windows-1252 extras") << QStringLiteral("€—") << QByteArray("\\u8364\\'80\\u8212\\'97");
    QTest::newRow("beyond the code page") << QStringLiteral("Ж") << QByteArray("\\u1046?");
    QTest::newRow("above U+7FFF is negative") << QStringLiteral("\uFB01") << QByteArray("\\u-1279?");
    // RTF counts in UTF-16 units, so this one character becomes two numbers, each with its own
    // substitute: D83D is 55357 - 65536 = -10179 and DE00 is 56832 - 65536 = -8704.
    QTest::newRow("surrogate pair") << QString::fromUtf8("😀") << QByteArray("\\u-10179?\\u-8704?");
    // A semicolon ends an entry in the font and colour tables but means nothing in text, so it is
    // not escaped.
    QTest::newRow("semicolon in text") << QStringLiteral("a;b") << QByteArray("a;b");
    // U+FFFC is the character Qt puts where an object stands in the text; with no object behind it
    // there is nothing to write.
    QTest::newRow("control characters and objects are not text") << QStringLiteral("a\u0001b\u007Fc\uFFFCd") << QByteArray("abcd");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QByteArray("a\\line b");
    // clang-format on
}

void RtfWriterTest::escapesText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QTextDocument document;
    // Fixes what \f0 and \fs24 stand for, whatever the default font of the machine: \fs counts
    // half points, so 12 points give 24.
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QTextCursor(&document).insertText(text);
    const QByteArray body = bodyOf(Rtf::write(document));
    QCOMPARE(body, "\\pard\\plain\\f0\\fs24 " + written + "\\par\r\n}\r\n");
}

// A bullet is written twice over: older readers take it from \pntext and \pn, newer ones from \ls1
// by way of the override table and the list table. The indent of 18 becomes 360 twips, 20 to the
// point, with \fi-360 pulling the first line back by as much so that the bullet hangs.
void RtfWriterTest::writesBulletsForOldAndNewReaders()
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    RtfTest::build(document, {{Qt::AlignLeft, 18, {{"item", "Arial", 12, QColor(), ""}}},
                              {Qt::AlignLeft, 0, {{"plain", "Arial", 12, QColor(), ""}}}});
    const QByteArray rtf = Rtf::write(document);
    QVERIFY2(rtf.contains("{\\*\\listtable{\\list"), rtf.constData());
    QVERIFY(rtf.contains("{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"));
    QVERIFY2(rtf.contains("\\pard{\\pntext\\f0\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent360{\\pntxtb\\'95}}"
                          "\\ls1\\ilvl0\\fi-360\\li360\\plain\\f1\\fs24 item\\par"),
             rtf.constData());
    // The paragraph after the list begins with a bare \pard, which drops the list and its indents.
    QVERIFY2(rtf.contains("\\pard\\plain\\f1\\fs24 plain\\par"), rtf.constData());

    // A bullet paragraph without a hanging indent of its own gets the default.
    QTextDocument bare;
    QTextCursor cursor(&bare);
    cursor.insertText(QStringLiteral("x"));
    cursor.createList(QTextListFormat::ListDisc);
    QVERIFY(Rtf::write(bare).contains("\\fi-200\\li200"));
}

// Left alignment gets no word because \pard already sets it. Arial is \f1 here, as \f0 belongs to
// the default font.
void RtfWriterTest::writesAlignment()
{
    QTextDocument document;
    RtfTest::build(document, {{Qt::AlignLeft, 0, {{"l", "Arial", 12, QColor(), ""}}},
                              {Qt::AlignHCenter, 0, {{"c", "Arial", 12, QColor(), ""}}},
                              {Qt::AlignRight, 0, {{"r", "Arial", 12, QColor(), ""}}},
                              {Qt::AlignJustify, 0, {{"j", "Arial", 12, QColor(), ""}}}});
    const QByteArray body = bodyOf(Rtf::write(document));
    QCOMPARE(body,
             "\\pard\\plain\\f1\\fs24 l\\par\r\n\\pard\\qc\\plain\\f1\\fs24 c\\par\r\n"
             "\\pard\\qr\\plain\\f1\\fs24 r\\par\r\n\\pard\\qj\\plain\\f1\\fs24 j\\par\r\n}\r\n");
    QTextDocument again;
    Rtf::read(Rtf::write(document), again);
    QCOMPARE(RtfTest::dump(again), QStringLiteral("L|[Arial 12]l\nC|[Arial 12]c\nR|[Arial 12]r\nJ|[Arial 12]j"));
}

void RtfWriterTest::isDeterministic()
{
    QTextDocument document;
    RtfTest::buildRichDocument(document);
    // The same document is written twice in a row, so tables numbered in an order that varies, or
    // a write that changed the document, would show as a difference.
    const QByteArray first = Rtf::write(document);
    QCOMPARE(Rtf::write(document), first);
    QTextDocument again;
    Rtf::read(first, again);
    // The writer puts the default font at \f0, so both documents are given the same one and the
    // comparison does not rest on what the reader makes of it.
    again.setDefaultFont(document.defaultFont());
    QCOMPARE(Rtf::write(again), first);
}

void RtfWriterTest::readingWhatItWroteGivesTheSameDocument()
{
    QTextDocument document;
    RtfTest::buildRichDocument(document);
    QTextDocument again;
    Rtf::read(Rtf::write(document), again);
    QCOMPARE(RtfTest::dump(again), RtfTest::dump(document));
    QCOMPARE(RtfTest::rawText(again), RtfTest::rawText(document));
    // Paragraphs that were one list stay one list.
    const QTextBlock fifth = again.findBlockByNumber(4);
    // Blocks count from 0, so this is the fifth. It must be checked first: two blocks without a
    // list would both give null and pass the next line as equal.
    QVERIFY(fifth.textList());
    // Compares the list objects, not their formats; two separate lists that look the same would
    // fail.
    QCOMPARE(fifth.next().textList(), fifth.textList());
}

// The first run has weight but no face or size, and the second has nothing at all. The document
// read into is not given the default font, so the face and size found there come from the RTF.
void RtfWriterTest::formatsWithoutFaceOrSizeGetTheDocumentDefaults()
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Serif"), 13));
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("bold"), bold);
    cursor.insertText(QStringLiteral(" plain"), QTextCharFormat());
    QTextDocument again;
    Rtf::read(Rtf::write(document), again);
    QCOMPARE(RtfTest::dump(again), QStringLiteral("L|[DejaVu Serif 13 b]bold[DejaVu Serif 13] plain"));
}

// A paragraph without text has no run to carry its font. The font lives in the block's character
// format, which decides how text typed there will look.
void RtfWriterTest::emptyParagraphKeepsItsAttributes()
{
    QTextDocument document;
    RtfTest::build(document, {{Qt::AlignLeft, 0, {{"x", "Arial", 12, QColor(), ""}}}, {Qt::AlignLeft, 0, {}}});
    QTextCharFormat big;
    big.setFontFamilies({QStringLiteral("Courier New")});
    big.setFontPointSize(16);
    big.setFontWeight(QFont::Bold);
    QTextCursor(document.lastBlock()).setBlockCharFormat(big);
    QTextDocument again;
    Rtf::read(Rtf::write(document), again);
    // The \par that ends the last paragraph must not leave a third, empty one behind it.
    QCOMPARE(again.blockCount(), 2);
    QCOMPARE(RtfTest::attributes(again.lastBlock().charFormat()), QStringLiteral("[Courier New 16 b]"));
}

// Mixes plain letters, both kinds of number escape and escaped braces, so that lines fill up at
// many different points of the pattern.
void RtfWriterTest::keepsLinesShort()
{
    QTextDocument document;
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("word\u00E9\u0416\\{} ");
    RtfTest::build(document, {{Qt::AlignLeft, 0, {{text, "Arial", 12, QColor(), "b"}}}});
    const QByteArray rtf = Rtf::write(document);
    // The limit is looser than the 200 bytes at which lines fill, since the character that fills a
    // line is written whole, and the carriage return counts as well.
    for (const QByteArray& line : rtf.split('\n'))
        QVERIFY2(line.size() <= 260, line.constData());
    QTextDocument again;
    Rtf::read(rtf, again);
    // Line ends in the file are not text; none may turn up in what is read, nor may one take a
    // space of the text with it.
    QCOMPARE(RtfTest::rawText(again), text);
}

// A line ends after the character whose bytes bring it to 200 (an escape is
// never split), or before a token that would take it past 200.
void RtfWriterTest::breaksLinesWhereTheyFill_data()
{
    QTest::addColumn<QList<RtfTest::RunDescription>>("runs");
    QTest::addColumn<QByteArrayList>("lines");
    // The first row traced: 20 bytes and 180 letters fill a line of 200, the next takes 200
    // letters, and 450 - 180 - 200 = 70 are left for the last with \par.
    const QByteArray start = "\\pard\\plain\\f1\\fs24 ";  // 20 bytes
    // clang-format off
    QTest::newRow("long plain text") << QList<RtfTest::RunDescription>{{QString(450, u'a'), "Arial", 12, QColor(), ""}} << QByteArrayList{start + QByteArray(180, 'a'), QByteArray(200, 'a'), QByteArray(70, 'a') + "\\par", "}"};
    // 20 + 179 = 199 bytes, one short, so the line goes on. The next character takes nine bytes
    // and ends it at 208, because an escape is kept whole.
    QTest::newRow("escape across the end of a line") << QList<RtfTest::RunDescription>{{QString(179, u'a') + QStringLiteral("\u00E9bbb"), "Arial", 12, QColor(), ""}} << QByteArrayList{start + QByteArray(179, 'a') + "\\u233\\'e9", "bbb\\par", "}"};
    // 20 + 175 = 195 bytes. The words for the bold run need 16 more and would pass 200, so the
    // line breaks before them and not in their middle.
    QTest::newRow("control words that do not fit") << QList<RtfTest::RunDescription>{{QString(175, u'a'), "Arial", 12, QColor(), ""}, {QStringLiteral("b"), "Arial", 12, QColor(), "b"}} << QByteArrayList{start + QByteArray(175, 'a'), "\\plain\\f1\\fs24\\b b\\par", "}"};
    // clang-format on
}

void RtfWriterTest::breaksLinesWhereTheyFill()
{
    QFETCH(QList<RtfTest::RunDescription>, runs);
    QFETCH(QByteArrayList, lines);
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    RtfTest::build(document, {{Qt::AlignLeft, 0, runs}});
    QByteArray body = bodyOf(Rtf::write(document));
    QVERIFY(body.endsWith("\r\n"));
    // Drops the final line end, which would otherwise give the split an empty last piece.
    body.chop(2);
    // Splitting at the newline leaves the carriage return on each piece but the last, whose line
    // end was cut above, so the expected lines get one in the same way.
    QCOMPARE(body.split('\n'), [&] {
        QByteArrayList withCr;
        for (qsizetype i = 0; i < lines.size(); ++i)
            withCr.append(i + 1 < lines.size() ? lines[i] + '\r' : lines[i]);
        return withCr;
    }());
}

// Formats that differ only in what RTF is not given (here a background) need
// no new control words; a format that does differ gets them again.
void RtfWriterTest::writesOneRunForFormatsThatLookAlike()
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QTextCursor cursor(&document);
    // Letter spacing is no attribute of RTF text here.
    QTextCharFormat spaced;
    spaced.setFontLetterSpacing(150);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("a"), QTextCharFormat());
    // Differs from the run before in spacing alone, so both letters share one set of words and
    // come out as "ab".
    cursor.insertText(QStringLiteral("b"), spaced);
    cursor.insertText(QStringLiteral("c"), bold);
    // The spacing format again, but now after bold: \plain clears the bold, so the full words are
    // written anew instead of \b0.
    cursor.insertText(QStringLiteral("d"), spaced);
    // A new paragraph states its font again after \pard even though the format looks the same as
    // before.
    cursor.insertBlock(QTextBlockFormat(), spaced);
    cursor.insertText(QStringLiteral("e"), QTextCharFormat());
    QCOMPARE(bodyOf(Rtf::write(document)),
             "\\pard\\plain\\f0\\fs24 ab\\plain\\f0\\fs24\\b c\\plain\\f0\\fs24 d\\par\r\n"
             "\\pard\\plain\\f0\\fs24 e\\par\r\n}\r\n");
}

void RtfWriterTest::splitsRunsWhereTheScriptChanges()
{
    // Two formats that write alike and read back as one: the words of a run
    // depend on its characters alone, not on where the formats changed.
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QTextCharFormat marked;
    marked.setFontFamilies({QStringLiteral("Arial")});
    marked.setFontWeight(QFont::Bold);
    // Copied before the letter spacing is added, so the two formats differ in that alone and come
    // back from the file as one.
    QTextCharFormat plain = marked;
    marked.setFontLetterSpacing(150);  // not written
    QTextCursor cursor(&document);
    // The format changes right after this text, between the space and the raised point. If the
    // writer split its run there, the second write, from a document in which the two formats have
    // merged, would give other bytes.
    cursor.insertText(QString::fromUtf8("日本 "), marked);
    cursor.insertText(QString::fromUtf8("· x עב y"), plain);
    const QByteArray written = Rtf::write(document);
    QTextDocument again;
    Rtf::read(written, again);
    QCOMPARE(Rtf::write(again), written);
    // The Asian run takes its space and point, the Hebrew one its face words.
    QVERIFY2(written.contains("\\dbch\\af1\\b \\u26085?\\u26412? \\u183\\'b7 \\plain"), written.constData());
    QVERIFY2(written.contains("\\rtlch\\af1\\afs24\\ltrch\\dbch\\af1\\hich\\af1\\loch\\f1\\fs24\\b \\u1506?"),
             written.constData());
}

// Many of these rows are unbalanced or end in the middle of a group or word, and that is the point
// of them: closing the braces or tidying the words would turn a row into a different case.
void RtfWriterTest::keepsTextAndIsAFixedPointForOddInput_data()
{
    // Inputs the fuzz target found to change under our own write and read.
    QTest::addColumn<QByteArray>("rtf");
    // clang-format off
    QTest::newRow("two streams run together, the second with tables of its own") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}}\\f1 link {\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\colortbl;\\red9\\green9\\blue9;}{\\stylesheet{\\s0\\b N;}}\\f1\\cf1 more}\\par}");
    QTest::newRow("Asian text and points in fragments that write alike") << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;}}{\\dbch\\af0\\ab\\dbch\\f0 \\u26085? }{\\b\\f0\\loch \\u183? \\u-10179?\\u-8704?}\\par}");
    QTest::newRow("a paragraph word inside the list table") << QByteArray("{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}\\pard}}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 a\\par}");
    QTest::newRow("kept groups that showed text before their word") << QByteArray("{\\rtf1 {ab\\footnote x}{cd\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt e}}{f\\pict\\pngblip 00}{g\\fonttbl{\\f0 A;}}{h\\field{\\*\\fldinst PAGE}}\\par}");
    QTest::newRow("a font word late in a group of the font table") << QByteArray("{\\rtf\\fonttbl{\\f{{\\f}\\f7}}");
    QTest::newRow("a destination word in the document's own group") << QByteArray("{\\rtf{\\levelnumbers}\\levelnumbers");
    QTest::newRow("a destination word late in a group after a piece") << QByteArray("{\\rtf1 f{\\*\\x}{\\2{\\*\\y}\\levelnumbers}\\par}");
    QTest::newRow("a page break and a section end inside a field") << QByteArray("{{\\field{\\fldrslt e\\page\\sect");
    QTest::newRow("a line break and a section end inside a field") << QByteArray("{{\\field{\\fldrslt\\ul{c\\line\\sect");
    QTest::newRow("a field with two results") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt a}{\\fldrslt b}}\\par}");
    QTest::newRow("a font word inside another font's entry") << QByteArray("{\\rtf{\\fonttbl{\\f1{\\f}}f");
    QTest::newRow("a neutral character after right-to-left text, in another face for Western text") << QByteArray("{\\t{\\fonttbl{\\f8\\\\{}}}\\dbch\\f\\u1577\\loch\\f8\\s\\dbch\\{");
    QTest::newRow("a font word deeper inside another font's entry") << QByteArray("{\\rtf{\\fonttbl{\\f4{{\\f}}}0");
    QTest::newRow("the stylesheet's word after text in its group") << QByteArray("{\\rtf{\\fonttbl{\\{\\stylesheet}");
    QTest::newRow("a list number no kept table gives") << QByteArray("\\g{\\l{\\listtable\\list{\\listlevel{}}\\listid1\\listoverridetable\\listoverride\\listid1\\ls1}t\\ls1");
    QTest::newRow("a page break before paragraphs a cell mark makes cells") << QByteArray("\\page\xff\\row");
    QTest::newRow("a kept group that the input ends in a backslash") << QByteArray("{{\\*\\d\\");
    // The length is given because the input holds a zero byte, at which the conversion from a
    // plain literal would stop. It counts the 15 bytes before the zero, the zero and the final
    // letter.
    QTest::newRow("hidden text in two formats written alike") << QByteArray("\\v4b\\dbch\\f5\\af\0i", 17);
    QTest::newRow("hidden text in capitals") << QByteArray("\\v\\caps\xff");
    QTest::newRow("a font table inside the stylesheet inside a font's entry") << QByteArray("{\\rtf{\\fonttbl{\\f1\\stylesheet{\\fonttbl\\f}}");
    QTest::newRow("a font table inside a list table inside a font's entry") << QByteArray("{\\rtf{\\fonttbl{\\f\\listtable{\\fonttbl\\f1}}");
    QTest::newRow("a colour table inside the list table") << QByteArray("{\\rtf{\\listtable{\\colortbl;;}}{\\colortbl");
    // Left alignment normally needs no word, but here its absence would let the style's \qr win
    // when the output is read again.
    QTest::newRow("a left-aligned paragraph of a right-aligned style") << QByteArray("{\\rtf{\\stylesheet{\\qr}} \\s\\ql");
    QTest::newRow("a default font the font table lacks, under a bullet") << QByteArray("{\\rtf\\deff4{\\fonttbl{\\f3}}t\\ls1");
    QTest::newRow("ASCII characters given by number in a font of symbols") << QByteArray("{\\rtf{\\fonttbl{\\f1\xff\\fcharset2}}\\f1\\u82 \\u32 \\u123 \\u92 x");
    QTest::newRow("a field in its own group in the result of a field without instruction") << QByteArray("{\\rtf1{\\field{\\fldrslt {\\field{\\fldrslt ab}}}}\\sect x}");
    QTest::newRow("a field begun in the result of another, both unclosed") << QByteArray("{{\\field{\\fldrslt\\field{\\fldrslt\xa6\\sect");
    QTest::newRow("hidden text in another face given for Asian text") << QByteArray("{\\f{\\fonttbl{\\f8n}}\\v\\dbch\\f\\88\\loch\\f8\\dbch\\65");
    QTest::newRow("hidden text highlighted after hidden text that is not") << QByteArray("\\f{{\\colortbl;;\\red;}\\v4h\\highlight2m");
    QTest::newRow("hidden text in the face of a font table that is not the document's") << QByteArray("{\\0{\\fonttbl{\\f0l{}}}\\v h");
    QTest::newRow("hidden text with a wavy underline") << QByteArray("\\ulwave\\v h");
    QTest::newRow("hidden bold text highlighted") << QByteArray("\\b{\\l{\\colortbl;;\\red;}\\highlight2\\v h");
    // \bin3 promises three bytes and the input ends before the first, so the count cannot be
    // trusted to lie within the data.
    QTest::newRow("a picture whose binary data the input ends in") << QByteArray("{{\\pict\\bin3");
    QTest::newRow("a kept destination whose binary data the input ends in") << QByteArray("{{\\*\\f\\bin5");
    QTest::newRow("a stylesheet inside the list table after the stylesheet") << QByteArray("{\\rtf{\\stylesheet{}{\\listtable{\\stylesheet}}}");
    QTest::newRow("a stylesheet inside the list table before the stylesheet") << QByteArray("{\\rtf{\\listtable{{}\\stylesheet{}}}{\\stylesheet}");
    QTest::newRow("a stylesheet inside a list table inside the stylesheet") << QByteArray("{\\rtf{\\b\\stylesheet{\\listtable{\\stylesheet\\f}}}");
    QTest::newRow("a list item's line that a cell mark puts in a cell") << QByteArray("\\ls2\\line 0\\row");
    QTest::newRow("a word after a section break under a skip count of none") << QByteArray("\\uc\\sect\\m");
    QTest::newRow("raised text in two formats written alike") << QByteArray("{\\t{\\fonttbl{\\f\\\\{}}}\\dbch\\af1\\super\\{\\f8\\24");
    QTest::newRow("a second list table defining the same list") << QByteArray("{\\rtf{\\*\\listtable{\\list\\listid1}}{\\*\\listtable{\\list{\\listlevel}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 a\\par}");
    QTest::newRow("a font word in the same font's entry, then its own again") << QByteArray("{\\rtf{\\fonttbl{\\f5\\f1n\\f5}\\f1");
    QTest::newRow("a font word after a group in another font's entry") << QByteArray("{\\rtf{\\fonttbl{\\f5{}\\f3g\\f5}\\f3");
    // The number is above 2147483647, the largest a signed 32-bit integer holds.
    QTest::newRow("a font of a number beyond what is read") << QByteArray("{\\rtf{\\fonttbl\\f3333333333");
    // clang-format on
}

// The input is not compared with the output, as much of it is malformed. The first read decides
// what the document is; from there the text must survive a write and a read, and the second write
// must repeat the first byte for byte.
void RtfWriterTest::keepsTextAndIsAFixedPointForOddInput()
{
    QFETCH(QByteArray, rtf);
    QTextDocument first;
    Rtf::read(rtf, first);
    const QByteArray written = Rtf::write(first);
    QTextDocument second;
    Rtf::read(written, second);
    QCOMPARE(RtfTest::rawText(second), RtfTest::rawText(first));
    QCOMPARE(Rtf::write(second), written);
}

// The kept RTF of the footnote hangs on the text at its mark and not in a list beside the
// document, so deleting and undoing need no code of their own to keep the two in step.
void RtfWriterTest::aPieceGoesWithItsTextAndComesBackWithUndo()
{
    QTextDocument document;
    Rtf::read("{\\rtf1 Keep this. Noted{\\super\\chftn}{\\footnote\\pard The note text.} here.\\par}", document);
    QVERIFY(Rtf::write(document).contains("The note text."));
    // The words around the note's mark deleted, as a user selects them.
    QTextCursor cursor(&document);
    const int start = int(document.toPlainText().indexOf(QStringLiteral("Noted")));
    // Guards the selection: indexOf gives -1 when the word is not found, which is no position for
    // the cursor.
    QVERIFY(start > 0);
    cursor.setPosition(start);
    // The selection runs to the end of the block and so takes in the note's mark along with the
    // words on both sides of it.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QCOMPARE(document.toPlainText(), QStringLiteral("Keep this. "));
    QVERIFY(!Rtf::write(document).contains("footnote"));
    document.undo();
    const QByteArray again = Rtf::write(document);
    // Undo brings back the character together with its format, and the note's own text with it,
    // not just an empty mark.
    QVERIFY2(again.contains("\\footnote") && again.contains("The note text."), again.constData());
    QTextDocument reread;
    Rtf::read(again, reread);
    QCOMPARE(reread.toPlainText(), document.toPlainText());
    QVERIFY(RtfTest::dump(reread).contains(QStringLiteral(" super]{note 1}")));
}

void RtfWriterTest::textTypedInASymbolFontStaysWhatWasTyped()
{
    QTextDocument document;
    // Byte b7 is a bullet in the Symbol font. Of the two spaces after \f0 the first ends the word
    // and the second is text.
    Rtf::read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f1 \\'b7\\f0  after\\par}", document);
    QCOMPARE(document.toPlainText(), QString::fromUtf8("• after"));
    // Typed after the bullet, in its font: letters, a space, a brace.
    QTextCursor cursor(&document);
    // Position 1 lies between the bullet and the space. Text inserted there without a format takes
    // that of the character before it, so it is in the Symbol font.
    cursor.setPosition(1);
    // Bytes in a symbol font are read as symbols, as the bullet shows, so these characters need a
    // form that comes back as the letters, space and braces typed.
    cursor.insertText(QStringLiteral("ab {c}"));
    QTextDocument reread;
    Rtf::read(Rtf::write(document), reread);
    QCOMPARE(reread.toPlainText(), QString::fromUtf8("•ab {c} after"));
}

// Supplies main() with the Qt application object that fonts and text documents need. The include
// below is there because the class with Q_OBJECT is defined in a .cpp file, so its generated code
// has to be compiled along with it.
QTEST_MAIN(RtfWriterTest)
#include "RtfWriterTest.moc"
