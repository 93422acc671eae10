// The reader on hand-written streams: what each construct turns into, and
// that bad input loads what can be read.

#include "platform/document/rtf/Rtf.h"
#include "testing/DocumentDump.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cctype>

namespace {

// Takes a view so that the truncation test can pass a prefix of a longer buffer, which has no
// terminating zero where it ends.
QTextDocument* load(QByteArrayView rtf, QTextDocument& document)
{
    Rtf::read(rtf, document);
    return &document;
}

// What every document the reader builds must hold to: nothing the control
// could not show or would misread as structure.
QString invariantViolation(const QTextDocument& document)
{
    // Returns the first violation found, or an empty string when the document holds to the rules.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // Tab is the only control character let through. The two separators must have become
            // blocks, and U+FDD0 and U+FDD1 are what QTextDocument itself uses to mark the start
            // and end of a frame.
            if ((c < 0x20 && c != u'\t') || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1)
                return QStringLiteral("character U+%1 in block %2")
                    .arg(int(c), 4, 16, QChar(u'0'))
                    .arg(block.blockNumber());
            // Surrogates are checked from both sides: in D83D DE00 the first needs the low one
            // after it and the second needs the high one before it.
            if (QChar::isHighSurrogate(c) && !(i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())))
                return QStringLiteral("lone high surrogate in block %1").arg(block.blockNumber());
            if (QChar::isLowSurrogate(c) && !(i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())))
                return QStringLiteral("lone low surrogate in block %1").arg(block.blockNumber());
        }
        // A block outside any list is treated as a disc and so passes.
        const auto style = block.textList() ? block.textList()->format().style() : QTextListFormat::ListDisc;
        // Qt's list styles are negative and run downwards, from ListDecimal at -4 to
        // ListUpperRoman at -8, so the comparisons look reversed. Disc and the five numbered
        // styles pass; circle and square do not.
        if (style != QTextListFormat::ListDisc &&
            (style > QTextListFormat::ListDecimal || style < QTextListFormat::ListUpperRoman))
            return QStringLiteral("list of a style the reader does not make");
    }
    return {};
}

}  // namespace

// Most cases are rows of two tables: reads() compares text and formats,
// loadsWhatCanBeReadOfBadInput() compares text only. Both also check the invariants. The other
// tests look at what a dump does not tell, such as list identity, kept RTF and undo.
class RtfReaderTest : public QObject {
    Q_OBJECT
private slots:
    void recognisesRtf_data();
    void recognisesRtf();
    void reads_data();
    void reads();
    void bulletsFormOneListPerRun();
    void keepsWhatItDoesNotShowAsRtf();
    void linePartsAreOneParagraph();
    void replacesContentAndLeavesNoUndoStep();
    void loadsWhatCanBeReadOfBadInput_data();
    void loadsWhatCanBeReadOfBadInput();
    void keepsEveryWholeParagraphOfATruncatedStream();
    void survivesRandomBytes();
};

void RtfReaderTest::recognisesRtf_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("isRtf");
    // clang-format off
    QTest::newRow("rtf1") << QByteArray("{\\rtf1\\ansi hello}") << true;
    // The version digit is not required.
    QTest::newRow("bare header") << QByteArray("{\\rtf") << true;
    // The signature has to be at the very first byte; neither a blank nor a byte order mark is
    // skipped.
    QTest::newRow("leading blank") << QByteArray(" {\\rtf1 x}") << false;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\\rtf1 x}") << false;
    // Control words are case-sensitive, and so is the signature.
    QTest::newRow("upper case") << QByteArray("{\\RTF1 x}") << false;
    QTest::newRow("plain text") << QByteArray("hello") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut header") << QByteArray("{\\rt") << false;
    // clang-format on
}

void RtfReaderTest::recognisesRtf()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, isRtf);
    QCOMPARE(Rtf::isRtf(data), isRtf);
}

void RtfReaderTest::reads_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // The notation: an alignment letter, an optional list mark, "|", then a bracket with face,
    // size, colour and style letters at each change of format. "-" means no face was named, and 12
    // is the size when the stream sets none.
    QTest::addColumn<QString>("expected");

    // --- text, breaks and special characters ----------------------------
    // clang-format off
    QTest::newRow("plain text") << QByteArray("{\\rtf1 Hello}") << "L|[- 12]Hello";
    // The last \par ends b and opens nothing, so the result is two paragraphs and not three.
    QTest::newRow("final paragraph mark adds no empty paragraph") << QByteArray("{\\rtf1 a\\par b\\par }") << "L|[- 12]a\nL|[- 12]b";
    // An empty paragraph has no run and therefore no bracket.
    QTest::newRow("empty paragraphs") << QByteArray("{\\rtf1 a\\par\\par b}") << "L|[- 12]a\nL|\nL|[- 12]b";
    QTest::newRow("line break becomes a paragraph with the same properties") << QByteArray("{\\rtf1\\qc a\\line b}") << "C|[- 12]a\nC|[- 12]b";
    // The CR LF after the second backslash counts as one line end; counted twice, it would give an
    // empty paragraph between b and c.
    QTest::newRow("backslash before a line end is a paragraph mark") << QByteArray("{\\rtf1 a\\\nb\\\r\nc}") << "L|[- 12]a\nL|[- 12]b\nL|[- 12]c";
    QTest::newRow("line ends in text are ignored") << QByteArray("{\\rtf1 a\r\nb\nc\rd}") << "L|[- 12]abcd";
    QTest::newRow("tabs") << QByteArray("{\\rtf1 a\\tab b\tc}") << "L|[- 12]a\tb\tc";
    // The space that ends \b is not text, while the second one is and already belongs to the bold
    // run.
    QTest::newRow("one space ends a control word, the next is text") << QByteArray("{\\rtf1 a\\b  b}") << "L|[- 12]a[- 12 b] b";
    QTest::newRow("escaped characters") << QByteArray("{\\rtf1 \\\\ \\{ \\}}") << "L|[- 12]\\ { }";
    QTest::newRow("control symbols") << QByteArray("{\\rtf1 a\\~b\\-c\\_d}") << QString::fromUtf8("L|[- 12]a\u00A0b\u00ADc\u2011d");
    QTest::newRow("named characters") << QByteArray("{\\rtf1 \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\emspace\\enspace}") << QString::fromUtf8("L|[- 12]\u2014\u2013\u2018\u2019\u201C\u201D\u2022\u2003\u2002");
    // The second \page comes straight after \par, where no text is waiting, and must not add an
    // empty paragraph.
    QTest::newRow("page break ends a paragraph that has text") << QByteArray("{\\rtf1 a\\page b\\par\\page c}") << "L|[- 12]a\nL|[- 12]b\nL|[- 12]c";
    // 8232 and 8233 are U+2028 and U+2029. The question mark after each is the fall-back character
    // and is skipped.
    QTest::newRow("unicode paragraph and line separators are breaks") << QByteArray("{\\rtf1 a\\u8232?b\\u8233?c}") << "L|[- 12]a\nL|[- 12]b\nL|[- 12]c";
    // The literal is split after \x7f because the compiler would otherwise read the b as another
    // digit of the hex escape.
    QTest::newRow("control characters are dropped") << QByteArray("{\\rtf1 a\x01\x1f\x7f" "b\\'00\\'07c}") << "L|[- 12]abc";
    // The paragraphs lack \intbl; the row definition and the \cell marks alone must be enough to
    // build the table.
    QTest::newRow("cells and rows without table marks on their paragraphs") << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row c}") << "table 1x2\ncell 0,0\n  L|[- 12]a\ncell 0,1\n  L|[- 12]b\nend table\nL|[- 12]c";

    // --- code pages and Unicode -----------------------------------------
    QTest::newRow("default code page is Windows-1252") << QByteArray("{\\rtf1 \\'80\\'e9\\'9f\\'85}") << QString::fromUtf8("L|[- 12]€éŸ…");
    QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1 caf\xe9 \x93q\x94}") << QString::fromUtf8("L|[- 12]café “q”");
    QTest::newRow("document code page") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}") << QString::fromUtf8("L|[- 12]Привет");
    QTest::newRow("unknown code page falls back to Windows-1252") << QByteArray("{\\rtf1\\ansi\\ansicpg99999 \\'e9}") << QString::fromUtf8("L|[- 12]é");
    // The byte e1 occurs under two fonts and must give α for the Greek charset and á for the font
    // without one.
    QTest::newRow("font charsets choose the code page") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}{\\f2\\fcharset161 Arial Greek;}" "{\\f3\\fcharset238 Arial CE;}}\\f1\\'c0\\f2\\'e1\\f3\\'b9\\f0\\'e1}") << QString::fromUtf8("L|[Arial Cyr 12]А[Arial Greek 12]α[Arial CE 12]ą[Arial 12]á");
    // The second byte of a character may be plain ASCII. In \'83e the letter e completes the
    // character, so an escape and the literal text after it have to be decoded together. The
    // escaped 7b is the code of an opening brace and must not open a group.
    QTest::newRow("double-byte code page with ASCII trail bytes") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 Mincho;}}\\f0\\'93\\'fa\\'96\\'7b \\'83e\\'83X\\'83g}") << QString::fromUtf8("L|[Mincho 12]日本 テスト");
    QTest::newRow("font names in their own code page") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset204 \\'d2\\'e5\\'f1\\'f2;}}\\f0 x}") << QString::fromUtf8("L|[Тест 12]x");
    QTest::newRow("symbol font") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f1 ab\\'b7\\u-3913?}") << QString::fromUtf8("L|[Symbol 12]αβ••");
    QTest::newRow("unicode with fall-back skipping") << QByteArray("{\\rtf1 \\u8364?\\uc2\\u1046\\'c6\\'c7x\\uc0\\u1047 y}") << QString::fromUtf8("L|[- 12]€ЖxЗy");
    // Leaving the group brings back a count of 1, so the single question mark after the second
    // character is skipped and x is not.
    QTest::newRow("skip count is scoped to its group") << QByteArray("{\\rtf1 {\\uc2\\u1046??}\\u1047?x}") << QString::fromUtf8("L|[- 12]ЖЗx");
    // Three characters are due to be skipped, but the opening brace cancels the rest and the bold
    // b survives.
    QTest::newRow("a group ends the skipping") << QByteArray("{\\rtf1 \\uc3\\u1046{\\b b}}") << QString::fromUtf8("L|[- 12]Ж[- 12 b]b");
    // The tab must not be swallowed as the fall-back of the character before it.
    QTest::newRow("a control word ends the skipping") << QByteArray("{\\rtf1 \\u8226\\tab x}") << QString::fromUtf8("L|[- 12]•\tx");
    // The font that names charset 0 ignores the document's Big5, while the font that names no
    // charset follows it.
    QTest::newRow("charset 0 is Windows-1252 under any document code page") << QByteArray("{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1 Ming;}}\\f0\\'a9\\'e9\\f1\\'a4\\'a4}") << QString::fromUtf8("L|[Arial 12]©é[Ming 12]中");
    QTest::newRow("charset 1 is the document's code page") << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 Arial;}}\\f0\\'c0}") << QString::fromUtf8("L|[Arial 12]А");
    // Byte 80 occurs twice: on its own it is a single character, shown as a backslash, but after
    // the lead byte 83 it completes a double-byte one.
    QTest::newRow("Mac Japanese document through Shift-JIS, with its own single bytes") << QByteArray("{\\rtf1\\mac\\ansicpg10001{\\fonttbl{\\f0\\fcharset78 " "Osaka;}}\\f0\\'93\\'fa\\'96\\'7b\\'8c\\'ea\\'fd\\'fe\\'80\\'83\\'80}") << QString::fromUtf8("L|[Osaka 12]日本語©™\\ム");
    QTest::newRow("Mac Japanese font in a Windows document") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset78 Osaka;}{\\f1 Arial;}}\\f0\\'93\\'fa\\f1\\'e9}") << QString::fromUtf8("L|[Osaka 12]日[Arial 12]é");
    // Without \ansicpg the word \mac alone must select Mac Roman.
    QTest::newRow("Mac Roman document") << QByteArray("{\\rtf1\\mac \\'8e\\'a5}") << QString::fromUtf8("L|[- 12]é•");
    QTest::newRow("Mac Cyrillic document") << QByteArray("{\\rtf1\\mac\\ansicpg10007 \\'8f\\'f0\\'e8}") << QString::fromUtf8("L|[- 12]При");
    QTest::newRow("Mac Korean document through EUC-KR") << QByteArray("{\\rtf1\\mac\\ansicpg10003 \\'c7\\'d1}") << QString::fromUtf8("L|[- 12]한");
    QTest::newRow("Mac charsets of fonts") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset89 Cyr;}{\\f1\\fcharset85 Greek;}{\\f2\\fcharset79 Kor;}" "{\\f3\\fcharset81 Trad;}{\\f4\\fcharset80 Simp;}{\\f5\\fcharset77 Roman;}{\\f6\\fcharset88 CE;}}" "\\f0\\'8f\\'f0\\f1\\'e1\\f2\\'c7\\'d1\\f3\\'a4\\'e5\\f4\\'d6\\'d0\\f5\\'8e\\f6\\'88}") << QString::fromUtf8("L|[Cyr 12]Пр[Greek 12]α[Kor 12]한[Trad 12]文[Simp 12]中[Roman 12]é[CE 12]ą");
    QTest::newRow("Shift-JIS document") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'83e}") << QString::fromUtf8("L|[- 12]日テ");
    QTest::newRow("GBK document") << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}") << QString::fromUtf8("L|[- 12]中文");
    QTest::newRow("EUC-KR document") << QByteArray("{\\rtf1\\ansi\\ansicpg949 \\'c7\\'d1\\'b1\\'b9}") << QString::fromUtf8("L|[- 12]한국");
    QTest::newRow("Big5 document") << QByteArray("{\\rtf1\\ansi\\ansicpg950 \\'a4\\'a4\\'a4\\'e5}") << QString::fromUtf8("L|[- 12]中文");
    // The two halves arrive as negative 16-bit numbers: 65536 - 10179 is D83D and 65536 - 8704 is
    // DE00, which together form U+1F600.
    QTest::newRow("surrogate pairs") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf8("L|[- 12]😀");
    QTest::newRow("lone surrogates become replacement characters") << QByteArray("{\\rtf1 a\\u-10179?b\\u-8704?c}") << QString::fromUtf8("L|[- 12]a\uFFFDb\uFFFDc");
    // Both halves hold the same passage, so reading the two of them would double it.
    QTest::newRow("upr reads its unicode half") << QByteArray("{\\rtf1 {\\upr{ansi text}{\\*\\ud{uni\\u1046?}}}}") << QString::fromUtf8("L|[- 12]uniЖ");

    // --- character attributes -------------------------------------------
    QTest::newRow("attributes on and off") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss\\fprq2 Arial{\\*\\panose 020b0604020202020204}" "{\\*\\falt Helvetica};}}\\f1\\fs28\\b\\i\\ul\\strike all\\b0\\i0\\ulnone\\strike0  none\\fs21 half}") << "L|[Arial 14 bius]all[Arial 14] none[Arial 10.5]half";
    QTest::newRow("underline kinds") << QByteArray("{\\rtf1 \\uldb a\\ul0 b\\ulw c\\ulnone d\\ulwave e\\ulc5\\ul0 f}") << "L|[- 12 u ul:uldb]a[- 12]b[- 12 u ul:ulw]c[- 12]d[- 12 u ul:wave]e[- 12]f";
    QTest::newRow("underline kinds Qt shows") << QByteArray("{\\rtf1 \\uld a\\uldash b\\uldashd c\\uldashdd d\\ulthd e\\ul f}") << "L|[- 12 u ul:dot]a[- 12 u ul:dash]b[- 12 u ul:dashdot]c[- 12 u ul:dashdotdot]d" "[- 12 u ul:dot ul:ulthd]e[- 12 u]f";
    // Entries 0 and 2 are empty and mean the automatic colour. Index 9 is beyond the table and is
    // treated the same, so z and n share one run.
    QTest::newRow("colour table with auto entries") << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;;\\red0\\green0\\blue255;}" "\\cf1 r\\cf2 a\\cf3 b\\cf9 z\\cf0 n}") << "L|[- 12 #ff0000]r[- 12]a[- 12 #0000ff]b[- 12]zn";
    // Three cases are told apart: no \cf at all has no colour, \cf0 takes entry 0, here black, and
    // \plain goes back to no colour.
    QTest::newRow("text without a colour has the automatic one, whatever entry 0 is") << QByteArray("{\\rtf1{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}a\\cf1 b\\cf0 c\\plain d}") << "L|[- 12]a[- 12 #ff0000]b[- 12 #000000]c[- 12]d";
    QTest::newRow("highlighting and shading") << QByteArray("{\\rtf1{\\colortbl;\\red255\\green255\\blue0;\\red0\\green255\\blue0;}\\highlight1 h\\highlight0 n" "\\chcbpat2 s\\chcbpat0  \\cb1 b}") << "L|[- 12 bg#ffff00]h[- 12]n[- 12 bg#00ff00]s[- 12] [- 12 bg#ffff00]b";
    QTest::newRow("raised and lowered text, capitals") << QByteArray("{\\rtf1 E=mc{\\super 2} H{\\sub 2}O \\caps c\\caps0 \\scaps s\\scaps0  x\\super y\\nosupersub z}") << "L|[- 12]E=mc[- 12 super]2[- 12] H[- 12 sub]2[- 12]O [- 12 caps]c[- 12 smallcaps]s[- 12] x" "[- 12 super]y[- 12]z";
    // \plain returns to the font named by \deff, here f1, and to 12 points.
    QTest::newRow("default font and plain") << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 Alpha;}{\\f1 Beta;}}\\f0\\fs40\\b x\\plain y}") << "L|[Alpha 20 b]x[Beta 12]y";
    // Without groups the semicolon alone separates the entries.
    QTest::newRow("old font table without groups") << QByteArray("{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times;}\\f1 t\\f0 a}") << "L|[Times 12]t[Arial 12]a";
    QTest::newRow("groups scope character attributes") << QByteArray("{\\rtf1 a{\\b b{\\i c}d}e}") << "L|[- 12]a[- 12 b]b[- 12 bi]c[- 12 b]d[- 12]e";
    // \pard resets the alignment but not the bold; only \plain or \b0 would end that.
    QTest::newRow("pard keeps character attributes") << QByteArray("{\\rtf1\\qc\\b a\\par\\pard b}") << "C|[- 12 b]a\nL|[- 12 b]b";
    // The braces in the dump mark text that is in the document but hidden.
    QTest::newRow("hidden text is kept, not shown") << QByteArray("{\\rtf1 a{\\v hidden}b}") << "L|[- 12]a{hidden}b";

    // --- paragraphs -------------------------------------------------------
    QTest::newRow("alignment") << QByteArray("{\\rtf1 \\ql l\\par\\qc c\\par\\qr r\\par\\qj j\\par}") << "L|[- 12]l\nC|[- 12]c\nR|[- 12]r\nJ|[- 12]j";
    // The alignment ends with its group, so b is left-aligned again without a \pard.
    QTest::newRow("groups scope paragraph properties") << QByteArray("{\\rtf1{\\qr a\\par}b}") << "R|[- 12]a\nL|[- 12]b";
    // \qc comes after the text yet still applies, since the properties are taken when \par is
    // reached.
    QTest::newRow("properties in force at the paragraph end apply") << QByteArray("{\\rtf1 a\\qc\\par\\pard b}") << "C|[- 12]a\nL|[- 12]b";

    // --- destinations -----------------------------------------------------
    QTest::newRow("destinations the editor does not show are kept") << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\*\\unknown x{y}}" "{\\*\\generator G;}{\\pict\\pngblip 89504e}{\\object{\\objdata 0102}{\\result shown}}" "{\\header H}{\\footnote F}{\\*\\bkmkstart b}a}") << "L|[- 12]{image 32x32}[- 12 field]shown[- 12]{note}a";
    QTest::newRow("link field: its result is a link") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt {\\ul link}}} after}") << "L|[- 12 u link:http://x]link[- 12] after";
    // Backslashes are halved three times, by C++, by RTF and by the field's own quoting: eight in
    // the source become one in the path. The \l switch makes its argument a target inside the
    // document, shown with a leading #.
    QTest::newRow("link to a bookmark, and a link field with its instruction in groups") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst {\\b HYPERLINK }{\\\\l \"mark\" \\\\o \"tip\"}}{\\fldrslt a}}" "{\\field{\\*\\fldinst HYPERLINK \"C:\\\\\\\\dir\\\\\\\\f.txt\"}{\\fldrslt b}}}") << "L|[- 12 link:#mark]a[- 12 link:C:\\dir\\f.txt]b";
    QTest::newRow("a field's result is text of the field") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst DATE}{\\fldrslt 1 May}} x}") << "L|[- 12 field]1 May[- 12] x";
    // An empty result counts as none, so both fields are kept as pieces and not lost.
    QTest::newRow("a field without a result is kept as a piece") << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst PAGE}{\\fldrslt }}b{\\field{\\*\\fldinst TOC}}c}") << "L|[- 12]a{piece}b{piece}c";
    QTest::newRow("a symbol field without a result shows its character") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f0 a{\\field{\\*\\fldinst SYMBOL 183 \\\\f " "\"Symbol\" " "\\\\s 10}{\\fldrslt }}b{\\field{\\*\\fldinst SYMBOL 8364 \\\\u}}c}") << QString::fromUtf8("L|[Arial 12]a[Symbol 12 field]•[Arial 12]b[Arial 12 field]€[Arial 12]c");
    // Footnotes and endnotes are counted apart: 1 and 2 for the former, i for the latter. \ftnalt
    // alone makes a note an endnote, also when its group lies inside that of the mark.
    QTest::newRow("footnote and endnote marks are kept, their notes skipped") << QByteArray("{\\rtf1 Text{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} note one}, more{\\super\\chftn" "{\\*\\footnote\\ftnalt\\chftn\\pard end note}}, last{\\super\\chftn}{\\footnote two}.}") << "L|[- 12]Text[- 12 super]{note 1}[- 12], more[- 12 super]{note i}[- 12], last[- 12 super]{note 2}[- 12].";
    // With a start of 26 the letters run from z to aa. The endnotes start at 4 in upper-case
    // Roman, hence IV.
    QTest::newRow("note numbering styles and starts") << QByteArray("{\\rtf1\\ftnnalc\\aftnnruc\\ftnstart26\\aftnstart4 a\\chftn{\\footnote x}b\\chftn{\\footnote x}" "c\\chftn{\\footnote\\ftnalt x}}") << QString::fromUtf8("L|[- 12]a{note z}b{note aa}c{note IV}");
    // After the four symbols the series starts over with each one doubled.
    QTest::newRow("symbol note marks") << QByteArray("{\\rtf1\\ftnnchi " + QByteArray("x\\chftn{\\footnote n}").repeated(6) + "}") << QString::fromUtf8("L|[- 12]x{note *}x{note †}x{note ‡}x{note §}x{note **}x{note ††}");
    // Without \chftn the mark is ordinary text, and the note is a piece without a number.
    QTest::newRow("custom note marks are text") << QByteArray("{\\rtf1 word{\\super a1}{\\footnote{\\super a1} the note} after}") << "L|[- 12]word[- 12 super]a1[- 12]{note} after";
    QTest::newRow("a comment: author, mark and text are one piece") << QByteArray("{\\rtf1 x{\\*\\atnid A}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation{\\*\\atndate 0}A remark} y}") << "L|[- 12]x{comment} y";
    QTest::newRow("page number symbol shows the first page, a page field its result") << QByteArray("{\\rtf1 Page {\\chpgn} of {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 3}}}") << "L|[- 12]Page {piece 1} of [- 12 field]3";
    // The text appears twice in the stream, the second time in \shprslt for readers that do not
    // know shapes. Only one of the two may be shown.
    QTest::newRow("a text box is a piece that shows its text") << QByteArray("{\\rtf1 Before {\\shp{\\*\\shpinst\\shpleft0\\shptop0{\\sp{\\sn shapeType}{\\sv 202}}" "{\\shptxt\\pard\\qc In the box\\par second\\par}}{\\shprslt{\\*\\do\\dobxcolumn{\\dptxbx" "{\\dptxbxtext\\pard In the box\\par}}}}}after\\par next}") << "L|[- 12]Before {box In the box\nsecond}after\nL|[- 12]next";
    QTest::newRow("text boxes at a paragraph's end") << QByteArray("{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt\\b b}}}\\par c{\\shp{\\*\\shpinst{\\shptxt d\\par}}}}") << "L|[- 12]a{box b}\nL|[- 12]c{box d}";
    QTest::newRow("pictures of shapes and of both picture forms") << QByteArray("{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip 00}}}}{\\shprslt{\\pict 00}}}b" "{\\*\\shppict{\\pict 00}}{\\nonshppict{\\pict 00}}c}") << "L|[- 12]a{image 32x32}b{piece}c";
    // The shape is part of the header and must not surface as a box in the body.
    QTest::newRow("shape text inside a kept destination stays in it") << QByteArray("{\\rtf1 a{\\header{\\shp{\\*\\shpinst{\\shptxt h}}}}b}") << "L|[- 12]a{piece}b";
    QTest::newRow("unknown group without star shows its text") << QByteArray("{\\rtf1 {\\foo bar}}") << "L|[- 12]bar";
    // The count starts after the space that ends \bin3, so the three braces are data and leave the
    // nesting as it was.
    QTest::newRow("binary data in the body") << QByteArray("{\\rtf1 a\\bin3 {}}b}") << "L|[- 12]ab";
    // The four bytes include both closing braces, an opening one and the x; only the brace after
    // them ends the group.
    QTest::newRow("binary data in a skipped group") << QByteArray("{\\rtf1 {\\*\\blob \\bin4 }}{x}a}") << "L|[- 12]a";
    // A negative count is taken as no data, so the next brace still closes the group.
    QTest::newRow("negative binary count in a skipped group") << QByteArray("{\\rtf1 {\\*\\blob \\bin-2 }ab}") << "L|[- 12]ab";

    // --- tables -----------------------------------------------------------
    QTest::newRow("merged cells: across by a wide cell and by clmgf, down by clvmgf") << QByteArray("{\\rtf1 \\trowd\\cellx2000\\clvmgf\\cellx3000\\intbl wide\\cell down\\cell\\row" "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmrg\\cellx3000\\intbl both\\cell\\cell\\cell\\row" "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell b\\cell c\\cell\\row\\pard after}") << "table 3x3\ncell 0,0 span 1x2\n  L|[- 12]wide\ncell 0,2 span 2x1\n  L|[- 12]down\ncell 1,0 span 1x2\n" "  L|[- 12]both\ncell 2,0\n  L|[- 12]a\ncell 2,1\n  L|[- 12]b\ncell 2,2\n  L|[- 12]c\nend table\nL|[- " "12]after";
    // The inner row's definition arrives only after its cells, so the cells must wait for
    // \nestrow. \nonesttables is meant for readers without nesting, and its \par must not add a
    // paragraph.
    QTest::newRow("nested table, its row properties in nesttableprops") << QByteArray("{\\rtf1 \\trowd\\cellx2000\\cellx4000\\pard\\intbl out\\cell\\pard\\intbl before\\par" "\\pard\\intbl\\itap2 n1\\nestcell " "n2\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}" "{\\nonesttables\\par}\\pard\\intbl after\\cell\\row\\pard end}") << "table 1x2\ncell 0,0\n  L|[- 12]out\ncell 0,1\n  L|[- 12]before\n  table 1x2\n  cell 0,0\n    L|[- 12]n1\n" "  cell 0,1\n    L|[- 12]n2\n  end table\n  L|[- 12]after\nend table\nL|[- 12]end";
    // The group is starred and usually holds properties alone, but here skipping it would lose a
    // cell's text.
    QTest::newRow("cell text written inside nesttableprops is kept") << QByteArray("{\\rtf1 \\trowd\\cellx2000\\pard\\intbl{\\*\\nesttableprops\\pard\\intbl\\itap2 inner\\nestcell" "\\trowd\\cellx1000\\nestrow}\\pard\\intbl outer\\cell\\row}") << "table 1x1\ncell 0,0\n  table 1x1\n  cell 0,0\n    L|[- 12]inner\n  end table\n  L|[- 12]outer\nend table";
    // The edges 0, 1000 and 3000 of the first row and 1000 and 2000 of the second make three
    // columns. So b spans two of them, and the second row is padded on both sides of c.
    QTest::newRow("rows of different edges share one grid, shorter rows are filled") << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx3000\\intbl a\\cell b\\cell\\row\\trowd\\trleft1000\\cellx2000" "\\intbl c\\cell\\row}") << "table 2x3\ncell 0,0\n  L|[- 12]a\ncell 0,1 span 1x2\n  L|[- 12]b\ncell 1,0 padding\n  L|\ncell 1,1\n  " "L|[- 12]c\ncell 1,2 padding\n  L|\nend table";

    // --- pictures -------------------------------------------------------------
    QTest::newRow("picture sizes: goal and scale, pixels, hundredths of a millimetre") << QByteArray("{\\rtf1 {\\pict\\pngblip\\picw10\\pich10\\picwgoal1500\\pichgoal750\\picscalex200\\picscaley100 " "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8cf" "c00000030101001890d50a0000000049454e44ae426082}" "{\\pict\\pngblip\\picw30\\pich20 89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de" "0000000c4944415408d763f8cfc00000030101001890d50a0000000049454e44ae426082}" "{\\pict\\wmetafile8\\picw2540\\pich1270 0100090000}{\\pict\\emfblip\\picw5080\\pich2540 01000000}}") << "L|[- 12]{image 200x50}{image 30x20}{image 96x48}{image 192x96}";
    QTest::newRow("a device-independent bitmap is shown") << QByteArray("{\\rtf1 {\\pict\\dibitmap0\\picw2\\pich1 28000000020000000100000001001800000000000800000000" "000000000000000000000000000000ff00000000ff0000}}") << "L|[- 12]{image 2x1}";

    // --- faults of other readers' files ---------------------------------------
    QTest::newRow("a star before an ordinary word in the middle of a group skips only that word") << QByteArray("{\\rtf1{\\stylesheet{\\*\\cs7 Style;}}{\\b0\\*\\cs7\\cf0 The quick brown fox}}") << "L|[- 12]The quick brown fox";
    // The alignment is set only after the last break, yet it belongs to the whole paragraph and so
    // to all three of its blocks.
    QTest::newRow("a paragraph split by line breaks keeps the alignment at its end") << QByteArray("{\\rtf1 \\pard a\\line b\\line c\\qc\\par\\pard d}") << "C|[- 12]a\nC|[- 12]b\nC|[- 12]c\nL|[- 12]d";
    // The number 0 must not be mistaken for "no list".
    QTest::newRow("list 0 of the override table is a list") << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid7}}" "{\\*\\listoverridetable{\\listoverride\\listid7\\ls0}}\\pard\\ls0 one\\par\\pard\\ls0 two\\par}") << "L#1.@0|[- 12]one\nL#1.@0|[- 12]two";
    // Heading takes its font from the style it is based on and replaces the size, 28 half-points
    // for 20. The character style brings face and slant only, so the code keeps the 10 points
    // around it.
    QTest::newRow("stylesheet styles give paragraphs and text their formats") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}{\\stylesheet{\\s0\\f0\\fs20 Normal;}" "{\\s1\\sbasedon0\\qc\\b\\fs28 Heading;}{\\*\\cs2\\i\\f1 Code;}}" "\\pard\\plain\\s1 Title\\par\\pard\\plain\\s0 text {\\cs2 code} more\\par}") << "C|[Arial 14 b]Title\nL|[Arial 10]text [Courier 10 i]code[Arial 10] more";
    // Three formats are in force at once and the script of each character chooses one: 24, 32 and
    // 28 half-points give 12, 16 and 14. The space after the Hebrew word goes with the Latin text.
    QTest::newRow("right-to-left and Asian text take the faces and sizes of their scripts") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Latin;}{\\f1 Hebrew;}{\\f2 Asian;}}\\rtlch\\af1\\afs32\\ltrch\\f0\\fs24 " "a \\u1488?\\u1489? b {\\dbch\\af2\\afs28 \\u26085?}}") << QString::fromUtf8("L|[Latin 12]a [Hebrew 16]אב [Latin 12]b [Asian 14]日");

    // --- numbering --------------------------------------------------------
    QTest::newRow("numbered lists: levels, styles, text around the number, a level starting again") << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat3{\\leveltext\\'02\\'00.;}}" "{\\listlevel\\levelnfc4{\\leveltext\\'03(\\'01);}}{\\listlevel\\levelnfc2{\\leveltext\\'04\\'00.\\'02.;" "}}" "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}" "\\pard\\ls1 one\\par\\pard\\ls1\\ilvl1 sub\\par\\pard\\ls1\\ilvl2 deep\\par\\pard\\ls1 two\\par" "\\pard\\ls1\\ilvl1 again\\par}") << "L#1.@0|[- 12]one\nL#(a)@1|[- 12]sub\nL#i.@2|[- 12]deep\nL#1.@0|[- 12]two\nL#(a)@1|[- 12]again";
    // \pnlvl counts from 1 while the dump counts from 0, so 2 gives @1. Numbering in words has no
    // counterpart among Qt's list styles, and the paragraph stays plain.
    QTest::newRow("old-style numbering: styles, levels and the text around") << QByteArray("{\\rtf1 \\pard{\\*\\pn\\pnlvlbody\\pnucrm{\\pntxtb [}{\\pntxta ]}} one\\par" "\\pard{\\*\\pn\\pnlvl2\\pnlcltr{\\pntxta )}} two\\par\\pard{\\*\\pn\\pnlvlbody\\pncard} three\\par}") << "L#[I]@0|[- 12] one\nL#a)@1|[- 12] two\nL|[- 12] three";

    // --- bullets ----------------------------------------------------------
    QTest::newRow("old-style bullets") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\pard{\\pntext\\f1\\'b7\\tab}" "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200 one\\par" "{\\pntext\\f1\\'b7\\tab}two\\par\\pard three\\par}") << "L•10|[Arial 12]one\nL•10|[Arial 12]two\nL|[Arial 12]three";
    QTest::newRow("old-style numbering keeps its shown number") << QByteArray("{\\rtf1 \\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}\\fi-360\\li360 " "one\\par}") << "L#1.@0|[- 12]one";
    // The paragraph's own indent wins over that of its level: 370 twips give 18.5 points where the
    // level's 360 would give 18. \ilvl1 picks the second level, which is numbered.
    QTest::newRow("list table bullets with hanging indent") << QByteArray("{\\rtf1{\\*\\listtable{\\list\\listtemplateid7{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}" "{\\levelnumbers;}\\fi-360\\li720}{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}" "}" "\\listid99}}{\\*\\listoverridetable{\\listoverride\\listid99\\listoverridecount0\\ls3}}" "\\pard{\\listtext \\u8226 ?\\tab}\\ls3\\ilvl0\\fi-370\\li720\\qc one\\par" "\\pard{\\listtext 1.\\tab}\\ls3\\ilvl1 sub\\par\\pard after}") << "C•18.5|[- 12]one\nL#1.@1|[- 12]sub\nL|[- 12]after";
    // Kind 255 means that the level has no number, so the paragraph must not become a list item
    // although it names a list.
    QTest::newRow("list level without number is no bullet") << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc255{\\leveltext\\'00;}}\\listid2}}" "{\\*\\listoverridetable{\\listoverride\\listid2\\ls2}}{\\listtext\\tab}\\ls2 x}") << "L|[- 12]x";
    // With no table to describe list 1, \ls itself is taken as a bullet, and 10 points stand in
    // for the missing indent.
    QTest::newRow("list paragraph without list table is a bullet with the default indent") << QByteArray("{\\rtf1 {\\listtext \\'95\\tab}\\ls1 x\\par}") << "L•10|[- 12]x";
    // The two sources disagree, and the list table's bullet must win. 100 twips give an indent of
    // 5 points.
    QTest::newRow("list table wins over old-style numbering") << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid5}}" "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}" "{\\*\\pn\\pnlvlbody\\pndec}\\ls1\\fi-100 x}") << "L•5|[- 12]x";
    // clang-format on
}

void RtfReaderTest::reads()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument document;
    load(rtf, document);
    QCOMPARE(RtfTest::dump(document), expected);
    // An empty string means no violation; on a failure QCOMPARE prints the message.
    QCOMPARE(invariantViolation(document), QString());
}

void RtfReaderTest::bulletsFormOneListPerRun()
{
    QTextDocument document;
    // There is no list table here, so \ls1 alone makes the items. The \pard before c takes it out
    // of the list, and d names the same list again.
    load("{\\rtf1 {\\listtext\\tab}\\ls1 a\\par b\\par\\pard c\\par\\ls1 d\\par}", document);
    QTextBlock a = document.begin();
    QTextBlock b = a.next();
    QTextBlock c = b.next();
    QTextBlock d = c.next();
    QVERIFY(a.textList());
    // Compares pointers: the neighbours must share one QTextList, not just look alike.
    QCOMPARE(b.textList(), a.textList());
    QVERIFY(!c.textList());
    QVERIFY(d.textList());
    // The plain paragraph between them ends the first list, so d gets a new object even though its
    // list number is the same.
    QVERIFY(d.textList() != a.textList());
}

void RtfReaderTest::keepsWhatItDoesNotShowAsRtf()
{
    QTextDocument document;
    load(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl\\red1\\green2\\blue3;}"
        "{\\info{\\title T}}\\paperw12240{\\header\\pard H\\par}\\sectd\\ftnnalc"
        "\\pard a{\\*\\bkmkstart m}b\\sect\\sectd\\sbkpage\\cols2{\\footer F}\\pard c\\par}",
        document);
    // What belongs to the document as a whole is kept as properties of the root frame's format.
    const QTextFrameFormat root = document.rootFrame()->frameFormat();
    QCOMPARE(root.property(Rtf::HeaderWordsProperty).toByteArray(), QByteArray("\\ansi\\ansicpg1251\\deff0"));
    QCOMPARE(root.property(Rtf::PreambleProperty).toByteArray(),
             QByteArray("{\\info{\\title T}}\\paperw12240{\\header\\pard H\\par}\\sectd\\ftnnalc"));
    const QVariantList fonts = root.property(Rtf::FontTableProperty).toList();
    QCOMPARE(fonts.size(), 1);
    // Element 2 of a font's entry is its group as it stood in the stream.
    QCOMPARE(fonts[0].toList().value(2).toByteArray(), QByteArray("{\\f0\\fswiss Arial;}"));
    QCOMPARE(root.property(Rtf::ColourTableProperty).toList().value(0).value<QColor>(), QColor(1, 2, 3));
    // The section break and the next section's settings end the paragraph.
    QCOMPARE(document.begin().blockFormat().property(Rtf::TerminatorProperty).toByteArray(),
             QByteArray("\\sect \\sectd\\sbkpage\\cols2{\\footer F}"));
    // A bookmark is a piece between a and b.
    QTextCursor piece(&document);
    // A cursor reports the format of the character before it. With a at 0 and the piece at 1,
    // position 2 is the one that shows the piece.
    piece.setPosition(2);
    QCOMPARE(piece.charFormat().objectType(), Rtf::PieceObjectType);
    QCOMPARE(piece.charFormat().property(Rtf::RawRtfProperty).toByteArray(), QByteArray("{\\*\\bkmkstart m}"));
    // The writer has to give the kept preamble back unchanged and in its old place ahead of the
    // text.
    QVERIFY(Rtf::write(document).contains("\\paperw12240{\\header\\pard H\\par}\\sectd\\ftnnalc"));
}

void RtfReaderTest::linePartsAreOneParagraph()
{
    // The parts after a line break go on their paragraph; only the first is a list item.
    QTextDocument document;
    // The list has one decimal level. The first paragraph is split by \line and the second is
    // whole.
    load(
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid1}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 one\\line two\\par\\pard\\ls1 three\\par}",
        document);
    const QTextBlock one = document.begin();
    const QTextBlock two = one.next();
    const QTextBlock three = two.next();
    QVERIFY(!one.blockFormat().hasProperty(Rtf::LineBreakBeforeProperty));
    // This mark is what tells a line part from a paragraph, since both are blocks of the document.
    QVERIFY(two.blockFormat().boolProperty(Rtf::LineBreakBeforeProperty));
    QVERIFY(one.textList() && !two.textList());
    QCOMPARE(three.textList(), one.textList());
    // Item numbers count from 0, so 1 means that the line part was not counted as an item.
    QCOMPARE(one.textList()->itemNumber(three), 1);
    // The line part is outside the list and needs an indent of its own to stand under the item's
    // text.
    QCOMPARE(two.blockFormat().indent(), 1);
    const QByteArray written = Rtf::write(document);
    // The writer must turn the marked block back into \line; a \par would split the paragraph on
    // each round trip.
    QVERIFY2(written.contains("one\\line"), written.constData());
}

void RtfReaderTest::replacesContentAndLeavesNoUndoStep()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("old text\nsecond"));
    // An edit through a cursor leaves an undo step, which the next line confirms; otherwise the
    // check after loading would prove nothing.
    QTextCursor(&document).insertText(QStringLiteral("typed"));
    QVERIFY(document.isUndoAvailable());
    load("{\\rtf1 new}", document);
    QCOMPARE(RtfTest::rawText(document), QStringLiteral("new"));
    QVERIFY(!document.isUndoAvailable());
    // The history must be cleared, but undo has to work again for whatever is typed after loading.
    QVERIFY(document.isUndoRedoEnabled());
}

void RtfReaderTest::loadsWhatCanBeReadOfBadInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("groups never closed") << QByteArray("{\\rtf1 {\\b bold {\\i more") << "bold more";
    // The brace that closes the outermost group ends the document, so whatever follows it is
    // ignored.
    QTest::newRow("too many closing braces") << QByteArray("{\\rtf1 a}}}} b") << "a";
    QTest::newRow("closing braces before the start") << QByteArray("}}{\\rtf1 a}") << "a";
    // The unfinished word is dropped and does not turn into text.
    QTest::newRow("cut in a control word") << QByteArray("{\\rtf1 a\\pa") << "a";
    QTest::newRow("cut in a hex escape") << QByteArray("{\\rtf1 a\\'e") << "a";
    QTest::newRow("cut after a backslash") << QByteArray("{\\rtf1 a\\") << "a";
    // The fall-back character is missing, but the number is complete and so the character counts.
    QTest::newRow("cut after unicode") << QByteArray("{\\rtf1 a\\u8364") << QString::fromUtf8("a€");
    QTest::newRow("cut in the font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Ari") << "";
    QTest::newRow("cut in a skipped group") << QByteArray("{\\rtf1 a{\\*\\foo {{{") << "a";
    QTest::newRow("binary count beyond the stream") << QByteArray("{\\rtf1 a\\bin999999 xyz") << "a";
    // The number fits no integer type, yet it still has to mean "up to the end" and not wrap round
    // to a small or negative count.
    QTest::newRow("huge binary count") << QByteArray("{\\rtf1 a\\bin99999999999999999999999 xyz}") << "a";
    QTest::newRow("negative binary count") << QByteArray("{\\rtf1 a\\bin-5 xyz}") << "axyz";
    // A character that is no hex digit stays as text, while a valid digit ahead of it is lost:
    // \'zz leaves zz and \'4g leaves g.
    QTest::newRow("bad hex digits") << QByteArray("{\\rtf1 a\\'zz\\'4g}") << "azzg";
    // No number may overflow. The code point out of range becomes U+FFFD. The skip count is held
    // to 16: after the A the sixteen letters b to q go and the text resumes at r.
    QTest::newRow("huge numbers") << QByteArray("{\\rtf1{\\fonttbl{\\f99999999999999999999 A;}}\\f99999999999999999999\\fs99999999999999999 big" "\\cf-99999999999 \\ls99999999999\\ilvl-999999\\fi-99999999999999999999 c" "\\u99999999999999?\\uc999999999\\u65 bcdefghijklmnopqrstuvwxyz end}") << QString::fromUtf8("bigc\uFFFDArstuvwxyz end");
    // Like any unknown word it is ignored, its length notwithstanding.
    QTest::newRow("very long control word") << QByteArray("{\\rtf1 a\\" + QByteArray(100000, 'x') + " b}") << "ab";
    QTest::newRow("very long number") << QByteArray("{\\rtf1 a\\fs" + QByteArray(100000, '9') + " b}") << "ab";
    // With this many levels a reader that called itself once for each group would run out of
    // stack.
    QTest::newRow("deep nesting, balanced") << QByteArray("{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + " after}") << "deep after";
    // Here each level also changes the format, so the state kept for a group has to stay small.
    QTest::newRow("deep nesting, never closed") << QByteArray("{\\rtf1 " + QByteArray("{\\b ").repeated(200000) + "x") << "x";
    // The length is given because the constructor would otherwise stop at the raw zero byte; the
    // sixteen bytes run to the closing brace.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b\\'00c}", 16) << "abc";
    QTest::newRow("only a header") << QByteArray("{\\rtf1") << "";
    QTest::newRow("no header at all") << QByteArray("just text") << "just text";
    // The star is followed by text and not by a control word, so there is no destination to skip.
    QTest::newRow("star before text") << QByteArray("{\\rtf1 {\\*text}}") << "text";
    // If the later table replaced the first, c and d would be decoded as Symbol and come out as
    // Greek letters.
    QTest::newRow("a second font table in the text changes no font") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Times;}}\\f0 ab{\\fonttbl{\\f0\\fcharset2 Symbol;}}cd\\par}") << "abcd";
    // clang-format on
}

void RtfReaderTest::loadsWhatCanBeReadOfBadInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument document;
    load(rtf, document);
    QCOMPARE(RtfTest::rawText(document), text);
    QCOMPARE(invariantViolation(document), QString());
}

void RtfReaderTest::keepsEveryWholeParagraphOfATruncatedStream()
{
    // Puts many constructs into a short stream, so that a cut falls inside each of them. The two
    // bytes after \bin2 are braces that must not count as structure; the third brace closes the
    // group.
    const QByteArray full =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fcharset204 Cyr;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid1}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
        "\\pard\\qc{\\b\\cf1 Bold} caf\\'e9\\par"
        "\\pard{\\listtext\\'95\\tab}\\ls1\\fi-200 \\u1046?\\u8364\\'80 bullet\\par"
        "\\pard\\qr\\f1 \\'c0\\'c1{\\field{\\*\\fldinst X}{\\fldrslt shown}}\\par"
        "{\\*\\ignored {nested}\\bin2 }}}tail\\par}";
    // One entry for each \par of the stream, in the same order; the loop below counts those marks
    // to know how many must be complete.
    const QStringList paragraphs = {QString::fromUtf8("Bold café"), QString::fromUtf8("Ж€ bullet"),
                                    QString::fromUtf8("АБshown"), QStringLiteral("tail")};
    {
        // The uncut stream goes first, so that a fault in the expected texts is not mistaken for a
        // fault of truncation.
        QTextDocument document;
        load(full, document);
        QCOMPARE(RtfTest::rawText(document), paragraphs.join(u'\n'));
    }
    // Tries each length, from the empty prefix to the whole stream.
    for (qsizetype cut = 0; cut <= full.size(); ++cut) {
        const QByteArrayView prefix(full.constData(), cut);
        // Paragraph marks wholly inside the prefix (\pard is none).
        int complete = 0;
        for (qsizetype at = full.indexOf("\\par"); at >= 0 && at + 4 <= cut; at = full.indexOf("\\par", at + 1)) {
            // The character after the mark is looked up in the full stream, so a prefix ending in
            // "\par" out of "\pard" is not counted. A brace follows the last mark, so the index
            // stays inside. The cast is needed because isalpha() is undefined for negative values.
            if (!std::isalpha(static_cast<unsigned char>(full.at(at + 4))))
                ++complete;
        }
        QTextDocument document;
        load(prefix, document);
        const QString expected = paragraphs.mid(0, complete).join(u'\n');
        const QString text = RtfTest::rawText(document);
        // Only the beginning is compared, since part of the next paragraph may already be there. A
        // cut right after the first mark requires "Bold café"; before it, nothing is required.
        QVERIFY2(text.startsWith(expected), qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(text)));
        QCOMPARE(invariantViolation(document), QString());
    }
}

void RtfReaderTest::survivesRandomBytes()
{
    // Junk of every byte value, and junk made mostly of RTF's own syntax.
    QRandomGenerator random(20240601);
    // The backslash is in the set three times so that control words come up often, and the letters
    // can form words the reader knows, such as bin, par, fs and uc.
    const QByteArray syntax = "{}\\\\\\'*;uc0123456789-abfinpqrstl ";
    for (int round = 0; round < 40; ++round) {
        QByteArray junk = "{\\rtf1 ";
        // Sizes go from 1024 to 131072 bytes over eight rounds, and the forty rounds use each size
        // five times.
        const int size = 1 << (10 + round % 8);
        for (int i = 0; i < size; ++i) {
            const quint32 r = random.generate();
            // Odd rounds use raw bytes and even ones the syntax set, so the largest size falls to
            // raw bytes and the largest syntax junk has 65536.
            junk += round % 2 ? char(r & 0xFF) : syntax.at(int(r % quint32(syntax.size())));
        }
        junk += "end";
        QTextDocument document;
        load(junk, document);
        // There is no right text for junk. The test asks that reading ends and leaves a document
        // that keeps the invariants.
        QCOMPARE(invariantViolation(document), QString());
    }
}

QTEST_MAIN(RtfReaderTest)
#include "RtfReaderTest.moc"
