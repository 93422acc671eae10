// The editor's document layout against Qt's own: the same documents drawn by
// both give the same pixels, the same caret and selection, the same hits;
// and its own promises: only what is shown is laid out, the height index
// follows edits, a long paragraph is laid out in pieces.

#include "platform/document/DocumentControl.h"
#include "platform/document/DocumentLayout.h"
#include "testing/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <functional>
#include <memory>

namespace {

using Builder = std::function<void(QTextDocument&)>;

// 150 characters, longer than a 420 pixel page can show on one line, so a paragraph holding it
// wraps. Positions quoted by the data rows count on this length, so editing the text moves what
// they select.
const QString kWords = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the editor lays out only what is shown, "
    "and every paragraph keeps its place in the index of heights.");

// Paragraphs start at 0, 19, 321 and 322: the first line is 18 characters plus its separator, the
// second is two copies of kWords with a space between, 301 characters. The third is empty and the
// last holds tabs, so a caret or selection can be aimed at a given kind of line by position.
void plain(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("A first short line"));
    cursor.insertBlock();
    cursor.insertText(kWords + " " + kWords);
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("tab\tseparated\tcolumns and a last line"));
}

// The first paragraph mixes five character formats on one line, with runs starting at 0, 6, 11, 26
// and 41, so line height and baseline come from the tallest run. The later paragraphs vary the
// block instead: alignment, margins, background, indent.
void formatted(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setForeground(Qt::darkRed);
    QTextCharFormat big;
    big.setFontPointSize(20);
    big.setFontUnderline(true);
    QTextCharFormat marked;
    marked.setBackground(Qt::yellow);
    marked.setFontStrikeOut(true);
    cursor.insertText(QStringLiteral("plain "));
    cursor.insertText(QStringLiteral("bold "), bold);
    cursor.insertText(QStringLiteral("italic and red "), italic);
    cursor.insertText(QStringLiteral("big underlined "), big);
    cursor.insertText(QStringLiteral("marked"), marked);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTopMargin(6);
    cursor.insertBlock(centred);
    // The empty format is passed because a cursor otherwise goes on typing in the format of the
    // text before it, here the yellow struck-out run.
    cursor.insertText(QStringLiteral("centred with a margin above"), QTextCharFormat());
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setBottomMargin(10);
    right.setBackground(QColor(220, 230, 255));
    cursor.insertBlock(right);
    cursor.insertText(QStringLiteral("right aligned on a background"));
    QTextBlockFormat indented;
    indented.setIndent(1);
    indented.setTextIndent(20);
    indented.setLeftMargin(8);
    cursor.insertBlock(indented);
    cursor.insertText(kWords);
}

// For each of six marker styles this makes two items at the first level and one numbered item at
// indent 2. insertList opens a paragraph of its own, so no insertBlock comes before it.
void lists(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Lists:"));
    const QTextListFormat::Style styles[] = {QTextListFormat::ListDisc,       QTextListFormat::ListCircle,
                                             QTextListFormat::ListSquare,     QTextListFormat::ListDecimal,
                                             QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperRoman};
    for (const auto style : styles) {
        QTextListFormat format;
        format.setStyle(style);
        cursor.insertList(format);
        cursor.insertText(QStringLiteral("first item"));
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("second item, long enough to wrap onto a line of its own in the page"));
        QTextListFormat nested;
        nested.setStyle(QTextListFormat::ListDecimal);
        nested.setIndent(2);
        cursor.insertList(nested);
        cursor.insertText(QStringLiteral("nested"));
        // A default block format belongs to no list, so this paragraph leaves the nested one.
        // Without the argument the new block would carry on as another nested item. The following
        // insertList starts yet another paragraph, which leaves this one empty between the groups.
        cursor.insertBlock(QTextBlockFormat());
    }
}

// Justified text shows differences in how spare width is shared among spaces. The second paragraph
// adds one and a half line spacing and a right margin of 30, so its lines break at other places
// than the first one's.
void justified(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignJustify);
    cursor.setBlockFormat(format);
    cursor.insertText(kWords + " " + kWords + " " + kWords);
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    format.setRightMargin(30);
    cursor.insertBlock(format);
    cursor.insertText(kWords + " " + kWords);
}

// Covers the three kinds of column width together, cells merged down and across, a shaded cell and
// a table inside a cell. The merges come after the cells are filled, so merged cells also hold
// text from more than one original cell.
void table(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Before the table"));
    cursor.insertBlock();
    QTextTableFormat format;
    format.setCellPadding(3);
    format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 30),
                                      QTextLength(QTextLength::VariableLength, 0),
                                      QTextLength(QTextLength::FixedLength, 80)});
    QTextTable* grid = cursor.insertTable(4, 3, format);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            QTextCursor cell = grid->cellAt(r, c).firstCursorPosition();
            cell.insertText(QStringLiteral("r%1 c%2").arg(r).arg(c));
        }
    }
    // Inserted at the start of the cell, ahead of the text already there, so the cell reads as
    // kWords followed directly by "r1 c1" and wraps, making its row taller than its neighbours.
    grid->cellAt(1, 1).firstCursorPosition().insertText(kWords);
    // Row 2 and row 3 become one cell in column 0; the next call then joins columns 1 and 2 of row
    // 3. The two areas do not overlap.
    grid->mergeCells(2, 0, 2, 1);
    grid->mergeCells(3, 1, 1, 2);
    QTextTableCellFormat shaded;
    shaded.setBackground(QColor(230, 240, 230));
    grid->cellAt(0, 2).setFormat(shaded);
    QTextCursor inner = grid->cellAt(0, 1).lastCursorPosition();
    inner.insertTable(2, 2);
    // The insertions above went through other cursors, so this one is moved to the end of the
    // document to write after the table and not inside it.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("After the table"));
}

QImage picture()
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(5, 5, 50, 30, Qt::darkCyan);
    painter.drawEllipse(10, 10, 40, 20);
    return image;
}

void pictures(QTextDocument& doc)
{
    // Each document needs the image registered under this name, as resources belong to the
    // document that holds them. The builder runs once per document, so both sides of a Pair get
    // it.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:picture")), picture());
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("A picture "));
    cursor.insertImage(QStringLiteral("mem:picture"));
    cursor.insertText(QStringLiteral(" in a line, and a scaled one: "));
    QTextImageFormat scaled;
    scaled.setName(QStringLiteral("mem:picture"));
    // With a width and no height, the height follows the picture's proportions: 60 by 40 at width
    // 120 gives 80. The line holding it grows to match.
    scaled.setWidth(120);
    cursor.insertImage(scaled);
    cursor.insertBlock();
    cursor.insertText(kWords);
}

// Draws the whole document on white through whichever layout it has, with the caret at position.
// When anchor differs, the text between the two is painted as selected; anchor may lie on either
// side. Drawing through DocumentLayout also makes it lay out what the clip covers, which here is
// everything inside the image.
QImage render(QTextDocument& doc, const QSize& size, int position, int anchor)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(QPointF(0, 0), size);
    context.cursorPosition = position;
    if (anchor != position) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(&doc);
        selection.cursor.setPosition(anchor);
        // Moving with KeepAnchor after the plain setPosition is what leaves a range; a second
        // plain move would collapse it to a caret.
        selection.cursor.setPosition(position, QTextCursor::KeepAnchor);
        selection.format.setBackground(Qt::darkBlue);
        selection.format.setForeground(Qt::white);
        context.selections.append(selection);
    }
    layout->draw(&painter, context);
    return image;
}

// The same content twice, in documents with equal font and page width, so that any difference in a
// result comes from the layouts. stock keeps the layout Qt makes by default, own is given a
// DocumentLayout.
struct Pair {
    QTextDocument stock;
    QTextDocument own;
    explicit Pair(const Builder& build, qreal width = 420)
    {
        for (QTextDocument* doc : {&stock, &own}) {
            doc->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
            // A height of -1 means no page breaks: text wraps at the width and runs down as one
            // endless page.
            doc->setPageSize(QSizeF(width, -1));
            build(*doc);
        }
        // Installed after build, so DocumentLayout meets a finished document here and not a series
        // of edits; edits are exercised by heightsFollowEdits. The document takes ownership of the
        // layout.
        own.setDocumentLayout(new DocumentLayout(&own));
    }
};

// Writes to the temporary directory under a fixed name, so a later failure of the same data row
// replaces the earlier picture. The returned path goes into the failure message.
QString saveForLooking(const QImage& image, const QString& name)
{
    const QString path = QDir::temp().filePath(name + QStringLiteral(".png"));
    image.save(path);
    return path;
}

// A document of `lines` paragraphs of plain text.
QString lines(int count, int length = 60, QChar fill = u'x')
{
    // The number put before this filler makes the paragraphs differ: lines(2, 3) gives "0xxx",
    // "1xxx", each ended by a newline. Because of the last newline, the text splits into one more
    // paragraph than count, an empty one at the end.
    QString line(length, fill);
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::number(i) + line + u'\n';
    return text;
}

// A 2x2 table of collapsed borders, as files that border each cell give it,
// its cells bordered on every side by `edge` pixels, or not at all.
void borderedCells(QTextDocument& doc, qreal edge)
{
    QTextCursor cursor(&doc);
    QTextTableFormat format;
    format.setBorder(0);
    // Collapsed borders make neighbouring cells share one edge. Two cells side by side then show
    // three lines, where separate borders would show four.
    format.setBorderCollapse(true);
    format.setCellPadding(8);
    format.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 90), QTextLength(QTextLength::FixedLength, 90)});
    QTextTable* grid = cursor.insertTable(2, 2, format);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            QTextTableCell cell = grid->cellAt(r, c);
            cell.firstCursorPosition().insertText(QStringLiteral("x"));
            if (edge <= 0)
                continue;
            // Starting from the cell's present format and adding to it keeps whatever else the
            // cell has set, since setFormat replaces the whole format.
            QTextTableCellFormat bordered = cell.format().toTableCellFormat();
            bordered.setBorder(edge);
            bordered.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            bordered.setBorderBrush(Qt::black);
            cell.setFormat(bordered);
        }
    }
}

// Where an image holds dark lines across at least `length` pixels: the
// number of separate lines, vertical or horizontal.
int darkLines(const QImage& image, Qt::Orientation orientation, int length)
{
    const bool vertical = orientation == Qt::Vertical;
    const int across = vertical ? image.width() : image.height();
    const int along = vertical ? image.height() : image.width();
    int lines = 0;
    bool inLine = false;
    for (int i = 0; i < across; ++i) {
        int dark = 0;
        for (int j = 0; j < along; ++j)
            dark += qGray(vertical ? image.pixel(i, j) : image.pixel(j, i)) < 128;
        const bool line = dark >= length;
        // Counts a line where it begins, so thickness does not matter: with columns 10 and 11 both
        // dark over 60 rows and length 50, column 10 adds one and column 11 adds nothing.
        lines += line && !inLine;
        inLine = line;
    }
    return lines;
}

// Paragraphs of words of every length, some empty, some with tabs, some long
// enough to wrap many times; then formats over parts of some of them, so that
// lines of one paragraph differ in font. With a long run, the document wraps
// anywhere.
void wrappedDocument(DocumentControl& control, bool longRun)
{
    // A fixed seed makes the same document on each run, so a failing line number can be
    // reproduced. The arithmetic is unsigned and wraps at 32 bits by design; the shift drops the
    // low bits, which repeat soonest in such a generator.
    quint32 seed = 7;
    auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    QString text;
    for (int paragraph = 0; paragraph < 1500; ++paragraph) {
        // The test for 17 comes first, so paragraph 0 or 153, which 9 also divides, is empty.
        // Other multiples of 9 get up to 249 words and the rest up to 29, which may also come out
        // as none.
        const quint32 words = paragraph % 17 == 0 ? 0 : next(paragraph % 9 == 0 ? 250 : 30);
        for (quint32 w = 0; w < words; ++w) {
            text += QString(int(1 + next(w % 23 == 0 ? 30 : 9)), QChar(u'a' + next(26)));
            text += next(20) == 0 ? u'\t' : u' ';
        }
        if (longRun && paragraph == 700)
            text += QString(DocumentControl::LongRunLength + 100, u'x');
        text += u'\n';
    }
    control.setText(text);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat big;
    big.setFontPointSize(18);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextDocument* doc = control.document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int n = block.blockNumber();
        // The first match wins, so block 77 is bold and not big, and block 91 is bold and not
        // italic.
        const QTextCharFormat* format = n % 7 == 0 ? &bold : n % 11 == 0 ? &big : n % 13 == 0 ? &italic : nullptr;
        // The length counts the paragraph separator, so fewer than 3 means at most one character,
        // too little to format just a part of.
        if (!format || block.length() < 3)
            continue;
        QTextCursor cursor(block);
        // The range starts a third of the way in, or at the start for multiples of 13, and ends
        // before the separator, or a quarter of the length earlier for multiples of 7. With length
        // 120, block 7 is formatted from 40 to 89, block 11 from 40 to 119 and block 13 from 0 to
        // 119. Plain and formatted text so meet inside a line.
        cursor.setPosition(block.position() + (n % 13 == 0 ? 0 : block.length() / 3));
        cursor.setPosition(block.position() + block.length() - 1 - (n % 7 == 0 ? block.length() / 4 : 0),
                           QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(*format);
    }
}

// Takes a paragraph as laid out when its QTextLayout holds lines. Asking for the layout does not
// create lines, so counting leaves the state being measured as it was. A paragraph laid out in
// pieces has no lines there and is not counted.
int laidOutBlocks(const QTextDocument& doc)
{
    int count = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        count += block.layout() && block.layout()->lineCount() > 0;
    return count;
}

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name and _data added, and
// fetches the columns by name. The comparing tests build a Pair, while those on scrolling, editing
// and line numbers drive a shown DocumentControl, as these depend on its viewport and event loop.
class DocumentLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void rendersAsQtDoes_data();
    void rendersAsQtDoes();
    void hitsAndBoundsAsQtDoes_data();
    void hitsAndBoundsAsQtDoes();
    void laysOutOnlyWhatIsShown();
    void linesAsQtDoes_data();
    void linesAsQtDoes();
    void heightsFollowEdits();
    void longParagraphInPieces();
    void drawsTheEdgesOfCells_data();
    void drawsTheEdgesOfCells();
};

void DocumentLayoutTest::rendersAsQtDoes_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<int>("position");
    // When anchor equals position the row draws a caret and no selection.
    QTest::addColumn<int>("anchor");
    // clang-format off
    QTest::newRow("plain") << Builder(plain) << 30 << 30;
    // Position 5 is in the first paragraph and 150 in the second, which starts at 19, so the
    // selection also covers the end of a line.
    QTest::newRow("plain, selection across paragraphs") << Builder(plain) << 150 << 5;
    // Here the anchor is behind the caret. The range from 12 to 40 starts within the italic run
    // and ends within the big one, so selection colours meet two formats.
    QTest::newRow("formatted") << Builder(formatted) << 12 << 40;
    QTest::newRow("lists") << Builder(lists) << 20 << 60;
    QTest::newRow("justified") << Builder(justified) << 200 << 100;
    QTest::newRow("table") << Builder(table) << 5 << 5;
    // Position 3 is in the text before the table, which ends at 16, and 40 lies in the table's
    // cells.
    QTest::newRow("table, selection into cells") << Builder(table) << 40 << 3;
    QTest::newRow("pictures") << Builder(pictures) << 10 << 3;
    // clang-format on
}

void DocumentLayoutTest::rendersAsQtDoes()
{
    QFETCH(Builder, build);
    QFETCH(int, position);
    QFETCH(int, anchor);
    Pair pair(build);
    // toSize rounds to the nearest pixel, so a height of 100.4 would lose its last part; the added
    // row takes it in. Both images use the size measured by Qt's layout, or they could not be
    // compared.
    const QSize size = pair.stock.documentLayout()->documentSize().toSize() + QSize(0, 1);
    const QImage stock = render(pair.stock, size, position, anchor);
    const QImage own = render(pair.own, size, position, anchor);
    // Drawn, the whole document is laid out, and measures as Qt's does.
    QCOMPARE(pair.own.documentLayout()->documentSize(), pair.stock.documentLayout()->documentSize());
    // The comparison is exact, pixel by pixel, with no tolerance for small differences in position
    // or smoothing.
    if (stock != own) {
        // Makes the row name fit for a file name: "plain, selection across paragraphs" becomes
        // "plain-selection-across-paragraphs".
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
        QFAIL(qPrintable(QStringLiteral("renderings differ: %1 %2")
                             .arg(saveForLooking(stock, name + "-stock"), saveForLooking(own, name + "-own"))));
    }
}

void DocumentLayoutTest::hitsAndBoundsAsQtDoes_data()
{
    QTest::addColumn<Builder>("build");
    // clang-format off
    QTest::newRow("plain") << Builder(plain);
    QTest::newRow("formatted") << Builder(formatted);
    QTest::newRow("lists") << Builder(lists);
    QTest::newRow("justified") << Builder(justified);
    QTest::newRow("table") << Builder(table);
    QTest::newRow("pictures") << Builder(pictures);
    // clang-format on
}

void DocumentLayoutTest::hitsAndBoundsAsQtDoes()
{
    QFETCH(Builder, build);
    Pair pair(build);
    QAbstractTextDocumentLayout* stock = pair.stock.documentLayout();
    QAbstractTextDocumentLayout* own = pair.own.documentLayout();
    // The paragraphs can be walked in step because one builder made both documents. Asking for a
    // rectangle also has the paragraph laid out, so the hits below are tested on measured
    // paragraphs, not estimated ones.
    for (QTextBlock a = pair.stock.begin(), b = pair.own.begin(); a.isValid(); a = a.next(), b = b.next())
        QCOMPARE(own->blockBoundingRect(b), stock->blockBoundingRect(a));
    const QSizeF size = stock->documentSize();
    // The grid begins outside the document and ends beyond it, so points above, below and beside
    // the text are compared too. The steps are not whole pixels: y runs -5, -1.5, 2, 5.5.
    for (qreal y = -5; y < size.height() + 10; y += 3.5) {
        for (qreal x = -5; x < size.width() + 10; x += 7.5) {
            // A fuzzy hit gives the nearest position, while an exact one gives -1 where there is
            // no text, so the two can differ at the same point.
            for (const auto accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                const int expected = stock->hitTest(QPointF(x, y), accuracy);
                if (own->hitTest(QPointF(x, y), accuracy) != expected)
                    QFAIL(qPrintable(QStringLiteral("hit at %1,%2 (%3): %4, Qt's %5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(accuracy)
                                         .arg(own->hitTest(QPointF(x, y), accuracy))
                                         .arg(expected)));
            }
        }
    }
}

void DocumentLayoutTest::laysOutOnlyWhatIsShown()
{
    DocumentControl control;
    control.resize(400, 300);
    // Wide letters, so that the estimates fall short.
    control.setText(lines(20000, 60, u'W'));
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QCoreApplication::processEvents();
    QTextDocument* doc = control.document();
    // A screenful, not the document.
    QVERIFY2(laidOutBlocks(*doc) < 60, qPrintable(QString::number(laidOutBlocks(*doc))));
    // The end, as Ctrl+End reaches it: shown, and still not the document.
    QTest::keyClick(&control, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(laidOutBlocks(*doc) < 120);
    QVERIFY(control.viewport()->rect().contains(control.cursorRect().center()));
    const QScrollBar* bar = control.verticalScrollBar();
    // The distance to the bottom is kept, not the value itself: as estimates above the view are
    // replaced by real heights, both maximum and value move, and what must hold still is their
    // difference.
    const int belowView = bar->maximum() - bar->value();
    // The background work measures the rest and keeps none of its lines; the
    // view stays on the end while the paragraphs above it grow or shrink.
    auto* layout = qobject_cast<DocumentLayout*>(doc->documentLayout());
    // The macro keeps the event loop running while it waits, which is what lets the background
    // work proceed.
    QTRY_VERIFY_WITH_TIMEOUT(layout->isComplete(), 60000);
    QCoreApplication::processEvents();
    QVERIFY(laidOutBlocks(*doc) < 120);
    // The rectangle is in viewport coordinates. hitTest expects document coordinates, which is why
    // the scroll bar values are added to it for the click below.
    const QRect caret = control.cursorRect();
    QVERIFY(control.viewport()->rect().contains(caret.center()));
    // Line numbers start at 0, so the end of the text is on line lineCount - 1.
    QCOMPARE(control.lineFromChar(control.textLength()), control.lineCount() - 1);
    QCOMPARE(bar->maximum() - bar->value(), belowView);
    // A click on what is shown lands where it is drawn.
    const int clicked = doc->documentLayout()->hitTest(
        caret.center() + QPointF(control.horizontalScrollBar()->value(), control.verticalScrollBar()->value()),
        Qt::FuzzyHit);
    QCOMPARE(clicked, control.textCursor().position());
}

void DocumentLayoutTest::linesAsQtDoes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("longRun");
    // clang-format off
    QTest::newRow("200 px") << 200 << false;
    QTest::newRow("333 px") << 333 << false;
    QTest::newRow("538 px") << 538 << false;
    QTest::newRow("1000 px") << 1000 << false;
    QTest::newRow("333 px, wrapping anywhere") << 333 << true;
    // clang-format on
}

void DocumentLayoutTest::linesAsQtDoes()
{
    // Once the background work has gone through the document, every line
    // query answers what Qt's own layout of the same document says, though
    // nothing but a screenful was ever shown.
    QFETCH(int, width);
    QFETCH(bool, longRun);
    DocumentControl control;
    control.resize(width, 300);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    wrappedDocument(control, longRun);
    auto* layout = qobject_cast<DocumentLayout*>(control.document()->documentLayout());
    QTRY_VERIFY_WITH_TIMEOUT(layout->isComplete(), 60000);
    // The control is expected to change to wrapping anywhere exactly when the text holds the long
    // run, so this also confirms that the data row tests the mode it names.
    QCOMPARE(control.document()->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere, longRun);

    // The reference must agree in font, wrap mode, page size and paint device, since each can
    // change where a line breaks. They are set before the first layout query, so the lines
    // collected below are made with them.
    std::unique_ptr<QTextDocument> stock(control.document()->clone());
    stock->setDefaultFont(control.document()->defaultFont());
    stock->setDefaultTextOption(control.document()->defaultTextOption());
    stock->setPageSize(control.document()->pageSize());
    stock->documentLayout()->setPaintDevice(control.viewport());
    std::vector<int> lineStarts;  // Qt positions
    for (QTextBlock block = stock->begin(); block.isValid(); block = block.next()) {
        // Called for its effect: it makes Qt lay out the document as far as this block, without
        // which lineCount could still be 0.
        stock->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            lineStarts.push_back(block.position() + block.layout()->lineAt(i).textStart());
    }
    // An end mark, so that the last line also has a next start to subtract from. It is not a line,
    // hence the minus one in the count.
    lineStarts.push_back(stock->characterCount());
    const int lines = int(lineStarts.size()) - 1;
    // The text has 1501 paragraphs, so more than 2000 lines shows that many of them wrapped and
    // the comparison is not merely one of paragraph numbers.
    QVERIFY(lines > 2000);
    QCOMPARE(control.lineCount(), lines);
    for (int line = 0; line < lines; ++line) {
        const int start = control.toEditorPosition(lineStarts[size_t(line)]);
        // The last position of a line is one before the next start: starts 40 and 75 give 74, and
        // an empty paragraph at 40 followed by 41 gives 40 again. The maximum keeps it from
        // falling before the line's own start.
        const int last = control.toEditorPosition(std::max(lineStarts[size_t(line)], lineStarts[size_t(line) + 1] - 1));
        if (control.lineIndex(line) != start || control.lineFromChar(start) != line ||
            control.lineFromChar(last) != line)
            QFAIL(qPrintable(QStringLiteral("line %1 starts at %2: lineIndex %3, lineFromChar %4 and %5")
                                 .arg(line)
                                 .arg(start)
                                 .arg(control.lineIndex(line))
                                 .arg(control.lineFromChar(start))
                                 .arg(control.lineFromChar(last))));
    }
    // One past the last line has no start, and the control answers -1 for it.
    QCOMPARE(control.lineIndex(lines), -1);
}

void DocumentLayoutTest::heightsFollowEdits()
{
    // Edits anywhere, then every paragraph laid out: the index's height is
    // the sum of the paragraphs' own.
    DocumentControl control;
    control.resize(300, 200);
    control.setText(lines(3000, 30));
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QTextCursor cursor(control.document());
    for (int step = 0; step < 40; ++step) {
        // Large strides scatter the edits: step 1 works at 7919, step 2 at 15838, and once past
        // the end the remainder brings them round again. characterCount counts the final
        // separator, so the result stays below the last valid position. The three kinds of edit
        // add two paragraphs, lengthen one, or delete a character, which joins two paragraphs when
        // it is a separator.
        cursor.setPosition((step * 7919) % (control.document()->characterCount() - 1));
        if (step % 3 == 0)
            cursor.insertText(QStringLiteral("new\nparagraphs\nhere"));
        else if (step % 3 == 1)
            cursor.insertText(kWords);
        else
            cursor.deletePreviousChar();
    }
    QAbstractTextDocumentLayout* layout = control.document()->documentLayout();
    // blockBoundingRect has each paragraph laid out, so documentSize is asked once no height is an
    // estimate. The 4 added in the comparison is Qt's default document margin, below the last
    // paragraph.
    qreal bottom = 0;
    for (QTextBlock block = control.document()->begin(); block.isValid(); block = block.next())
        bottom = std::max(bottom, layout->blockBoundingRect(block).bottom());
    QCOMPARE(layout->documentSize().height(), bottom + 4);

    // A second check, against Qt's layout of a document that went through no edits. Plain text is
    // enough to rebuild it, as the edits add no formats, but font, page size, wrapping and paint
    // device must match for equal heights.
    QTextDocument fresh;
    fresh.setDefaultFont(control.document()->defaultFont());
    fresh.setPlainText(control.document()->toPlainText());
    fresh.setPageSize(control.document()->pageSize());
    fresh.setDefaultTextOption(control.document()->defaultTextOption());
    fresh.documentLayout()->setPaintDevice(control.viewport());
    QCOMPARE(layout->documentSize(), fresh.documentLayout()->documentSize());
}

void DocumentLayoutTest::longParagraphInPieces()
{
    DocumentControl control;
    control.resize(500, 300);
    QString text;
    // Short numbered words give spaces to wrap at, so the paragraph is long without holding a long
    // unbroken run.
    for (int i = 0; text.size() < 300'000; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    control.setText("before\n" + text + "\nafter");
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QCoreApplication::processEvents();
    auto* layout = qobject_cast<DocumentLayout*>(control.document()->documentLayout());
    QVERIFY(layout);
    const QTextBlock huge = control.document()->firstBlock().next();
    QVERIFY(layout->isPieced(huge));
    // The lines are held by the pieces, not by the paragraph's own QTextLayout, so code reading
    // that layout directly finds none.
    QCOMPARE(huge.layout()->lineCount(), 0);

    // Typing deep inside it: the caret is shown where it is, and the line
    // queries answer from the pieces.
    const int deep = huge.position() + 200'000;
    control.setSelection(control.toEditorPosition(deep), control.toEditorPosition(deep));
    QTest::keyClicks(&control, "typed");
    QCoreApplication::processEvents();
    QCOMPARE(control.document()->findBlock(deep).text().mid(200'000, 5), QStringLiteral("typed"));
    // Backspace, and character and word moves, read the edited paragraph.
    QTest::keyClick(&control, Qt::Key_Backspace);
    // With the "d" gone, the fifth character is the "w" of the word that follows, so "typew" shows
    // that one character went and nothing else moved.
    QCOMPARE(control.document()->findBlock(deep).text().mid(200'000, 5), QStringLiteral("typew"));
    QTest::keyClick(&control, Qt::Key_Left);
    QCOMPARE(control.textCursor().position(), deep + 3);
    QTest::keyClick(&control, Qt::Key_Right);
    QCOMPARE(control.textCursor().position(), deep + 4);
    // From inside "typeword21111", a move by word goes back to its start, where the character
    // before the caret is a space; the move right then has to get past where the caret had been.
    QTest::keyClick(&control, Qt::Key_Left, Qt::ControlModifier);
    QVERIFY(control.textCursor().position() <= deep);
    QCOMPARE(control.document()->characterAt(control.textCursor().position() - 1), QChar(u' '));
    QTest::keyClick(&control, Qt::Key_Right, Qt::ControlModifier);
    QVERIFY(control.textCursor().position() > deep + 4);
    control.setSelection(control.toEditorPosition(deep + 4), control.toEditorPosition(deep + 4));
    QTest::keyClicks(&control, "d");
    QCOMPARE(control.document()->findBlock(deep).text().mid(200'000, 5), QStringLiteral("typed"));
    const QRect caret = control.cursorRect();
    const QRectF own = layout->caretRect(control.textCursor().position());
    // caretRect answers in document coordinates, so the vertical scroll is taken off before
    // comparing with the viewport.
    const QPointF inView = own.center() - QPointF(0, control.verticalScrollBar()->value());
    QVERIFY(control.viewport()->rect().contains(inView.toPoint()));
    (void)caret;
    const int position = control.caretPosition();
    const int line = control.lineFromChar(position);
    QVERIFY(line > 100);
    const int start = control.lineIndex(line);
    // The line's start must be at or shortly before the caret; the start of the paragraph, some
    // 200,000 characters back, would fail.
    QVERIFY(start <= position && position - start < 200);
    QCOMPARE(control.lineFromChar(start), line);
    // A hit on the caret gives the caret's position.
    const QPointF point = own.center();
    QCOMPARE(layout->hitTest(point, Qt::FuzzyHit), control.textCursor().position());
    // Home and End stay on the displayed line.
    QTest::keyClick(&control, Qt::Key_Home);
    QCOMPARE(control.caretPosition(), start);
    // From the start of the line, Down has to land on the next displayed line of the same
    // paragraph, not on the paragraph "after".
    QTest::keyClick(&control, Qt::Key_Down);
    QCOMPARE(control.lineFromChar(control.caretPosition()), line + 1);
}

void DocumentLayoutTest::drawsTheEdgesOfCells_data()
{
    QTest::addColumn<qreal>("edge");
    QTest::addColumn<int>("lines");
    // clang-format off
    QTest::newRow("hairline edges, as half a point reads") << 0.67 << 3;
    QTest::newRow("edges of two pixels") << 2.0 << 3;
    QTest::newRow("no edges") << 0.0 << 0;
    // clang-format on
}

void DocumentLayoutTest::drawsTheEdgesOfCells()
{
    QFETCH(qreal, edge);
    QFETCH(int, lines);
    Pair pair([edge](QTextDocument& doc) { borderedCells(doc, edge); });
    // The margin of 4 pixels leaves room for the outer right and bottom edges, which could
    // otherwise be cut off and not counted.
    const QSize size = pair.own.documentLayout()->documentSize().toSize() + QSize(4, 4);
    // Equal positions mean no selection, whose dark fill could be taken for lines. The caret is
    // still drawn, but at one text line high it stays well under the 50 pixels asked for.
    const QImage own = render(pair.own, size, 0, 0);
    // Three lines each way around and between the four cells, across the
    // whole table (two rows of at least 30 pixels, two columns of 90).
    QCOMPARE(darkLines(own, Qt::Vertical, 50), lines);
    QCOMPARE(darkLines(own, Qt::Horizontal, 150), lines);
    // Qt's own layout draws them too.
    const QImage stock = render(pair.stock, size, 0, 0);
    QCOMPARE(darkLines(stock, Qt::Horizontal, 150), lines);
}

TESSALY_WIDGET_TEST_MAIN(DocumentLayoutTest, QApplication)

#include "DocumentLayoutTest.moc"
