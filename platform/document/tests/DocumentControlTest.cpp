/*
 * Checks that DocumentControl shows a Qt document to its callers as text whose breaks are CR LF
 * and take two positions, while Qt counts a break as one. Text goes in through setText,
 * replaceSelection, keys, the clipboard or Rtf::read on the control's document, and is then read
 * back through text, selection, line and position queries. Further tests cover links, tool tips,
 * undo, the text limit and the choice of wrap mode. Each test builds its own control, but the
 * clipboard and the https handler are shared by the whole process. Tests that click, type or count
 * displayed lines first show the control and wait for its window.
 */
#include "platform/document/DocumentControl.h"
#include "platform/document/rtf/Rtf.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it supplies the rows for the test of the same name, which runs once for each row.
class DocumentControlTest : public QObject {
    Q_OBJECT

private slots:
    void positionsCountBreaksAsTwo_data();
    void positionsCountBreaksAsTwo();
    void mappingRoundTripsAtEveryPosition();
    void tableCellsAndTableEndsAreBreaks();
    void linksOpenWithCtrlClickAndTellTheirTarget();
    void notesAndCommentsShowTheirTextAsToolTips();
    void selectionSpanningBreaks();
    void selectionClampsAndSelectsToEnd();
    void replaceSelectionLeavesCaretAfterText();
    void replacementNotUndoableEmptiesUndoStack();
    void readOnlyRefusesReplacement();
    void setTextTakesDefaultAttributes();
    void softBreakBecomesParagraph();
    void textLimitHoldsForTyping();
    void textLimitHoldsForPasting();
    void fileDropsAreNotInserted();
    void wrappedLinesCountAsDisplayedLines();
    void eightMillionCharacters();
    void longRunsWrapAnywhere_data();
    void longRunsWrapAnywhere();
};

void DocumentControlTest::positionsCountBreaksAsTwo_data()
{
    // The length column is in editor positions and the blocks column counts Qt paragraphs, so a
    // row with n breaks expects its other characters plus 2n positions, and n + 1 blocks.
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<int>("blocks");

    // clang-format off
    QTest::newRow("empty") << "" << 0 << "" << 1;
    QTest::newRow("one line") << "abc" << 3 << "abc" << 1;
    QTest::newRow("two lines") << "ab\r\nc" << 5 << "ab\r\nc" << 2;
    // Two letters, a break and a letter make 2 + 2 + 1 = 5, although the content passed in is only
    // four characters long.
    QTest::newRow("LF breaks read back as CR LF") << "ab\nc" << 5 << "ab\r\nc" << 2;
    QTest::newRow("lone CR is a break") << "ab\rc" << 5 << "ab\r\nc" << 2;
    // A break at the end opens an empty last paragraph, hence two blocks for one line of letters.
    QTest::newRow("break at the end") << "ab\r\n" << 4 << "ab\r\n" << 2;
    QTest::newRow("only breaks") << "\r\n\r\n" << 4 << "\r\n\r\n" << 3;
    // Qt can hold U+2028 inside a single block. Two blocks here show that it was turned into a
    // real paragraph break, so that it counts like the others.
    QTest::newRow("line separator is a break") << QStringLiteral("ab\u2028c") << 5 << "ab\r\nc" << 2;
    QTest::newRow("paragraph separator is a break") << QStringLiteral("ab\u2029c") << 5 << "ab\r\nc" << 2;
    // Five letters and four breaks of different kinds give 5 + 4 * 2 = 13. CR LF must be taken as
    // one break, or there would be six blocks.
    QTest::newRow("mixed breaks") << QStringLiteral("a\rb\nc\r\nd\u2028e") << 13 << "a\r\nb\r\nc\r\nd\r\ne" << 5;
    // clang-format on
}

void DocumentControlTest::positionsCountBreaksAsTwo()
{
    QFETCH(QString, content);
    QFETCH(int, length);
    QFETCH(QString, readBack);
    QFETCH(int, blocks);

    DocumentControl control;
    control.setText(content);
    QCOMPARE(control.textLength(), length);
    QCOMPARE(control.text(), readBack);
    QCOMPARE(control.document()->blockCount(), blocks);
    // The document's end maps both ways.
    QCOMPARE(control.toQtPosition(length), control.document()->characterCount() - 1);
    // Qt's characterCount includes the separator that closes the last paragraph, so the last
    // cursor position is one less. For "ab\r\nc" the count is 5, the end is 4 for Qt and 5 for the
    // editor.
    QCOMPARE(control.toEditorPosition(control.document()->characterCount() - 1), length);
    // The caret starts at the start and the new text is not undoable.
    QCOMPARE(control.caretPosition(), 0);
    // Undo must not lead back to the state before setText.
    QVERIFY(!control.canUndo());
}

void DocumentControlTest::mappingRoundTripsAtEveryPosition()
{
    DocumentControl control;
    // The fixed seed gives the same content on every run, so a failure can be repeated. About one
    // item in six is a break, which also makes empty paragraphs likely.
    QRandomGenerator random(7);
    QString content;
    for (int i = 0; i < 400; ++i) {
        const int r = random.bounded(6);
        content += r == 0 ? QStringLiteral("\r\n") : QString(QChar(u'a' + r));
    }
    control.setText(content);
    const QString text = control.text();
    // The content uses only CR LF as its break, so it must come back unchanged. The loop below
    // relies on this when it looks for CR in the text.
    QCOMPARE(text, content);

    for (int editor = 0; editor <= text.size(); ++editor) {
        // An editor position just after a CR has no Qt position of its own, because Qt has one
        // character for the pair. It is the one case that does not round trip.
        const bool insideBreak = editor > 0 && text[editor - 1] == u'\r';
        const int qt = control.toQtPosition(editor);
        if (insideBreak) {
            // Between CR and LF: the end of the paragraph before.
            QCOMPARE(control.toEditorPosition(qt), editor - 1);
        } else {
            // With "ab\r\nc", editor 4 maps to Qt 3 and back to 4, while editor 3 maps to Qt 2 and
            // comes back as 2.
            QCOMPARE(control.toEditorPosition(qt), editor);
        }
    }
    for (int qt = 0; qt < control.document()->characterCount(); ++qt)
        QCOMPARE(control.toQtPosition(control.toEditorPosition(qt)), qt);
}

namespace {

// Records the links the desktop is asked to open.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // The URL handler is called by its name, given as "open" in setUrlHandler, so this must stay a
    // slot with that name and a single QUrl argument.
    void open(const QUrl& url) { opened << url; }
};

// The viewport point in the middle of the character at a Qt position.
QPoint pointOf(const DocumentControl& control, int qtPosition)
{
    // The middle is the average of the caret's x before and after the character, so both positions
    // must lie on the same displayed line. cursorRect answers in viewport coordinates, which the
    // mouse clicks on the viewport need too.
    QTextCursor before(control.document());
    before.setPosition(qtPosition);
    QTextCursor after(control.document());
    after.setPosition(qtPosition + 1);
    const QRect a = control.cursorRect(before);
    const QRect b = control.cursorRect(after);
    return QPoint((a.left() + b.left()) / 2, a.center().y());
}

QString toolTipAt(const DocumentControl& control, int qtPosition)
{
    return control.toolTipAt(pointOf(control, qtPosition));
}

}  // namespace

void DocumentControlTest::tableCellsAndTableEndsAreBreaks()
{
    DocumentControl control;
    // Read straight into the document and not through setText, so the mapping has to hold for
    // structure that plain text cannot bring in, such as cells and table ends.
    Rtf::read("{\\rtf1 before\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\par c\\cell\\row\\pard after}",
              *control.document());
    // The end of a cell and the end of the table each read as one CR LF, just like the paragraph
    // break between b and c inside the second cell.
    QCOMPARE(control.text(), QStringLiteral("before\r\na\r\nb\r\nc\r\nafter"));
    QCOMPARE(control.textLength(), int(control.text().size()));
    for (int qt = 0; qt < control.document()->characterCount(); ++qt)
        QCOMPARE(control.toQtPosition(control.toEditorPosition(qt)), qt);
    // Within a cell, and across the whole table (Qt makes a selection from
    // one cell into another one of whole cells).
    control.setSelection(11, 15);
    // "before" and its break take 0 to 7, "a" and its break 8 to 10, so "b" is at 11, its break at
    // 12 and 13, and "c" at 14.
    QCOMPARE(control.selectedText(), QStringLiteral("b\r\nc"));
    control.setSelection(3, control.textLength() - 2);
    // The text is 22 positions long, so the selection runs from 3 to 20 and cuts into the words on
    // both sides of the table.
    QCOMPARE(control.selectedText(), QStringLiteral("ore\r\na\r\nb\r\nc\r\naft"));
}

void DocumentControlTest::linksOpenWithCtrlClickAndTellTheirTarget()
{
    LinkRecorder recorder;
    // The handler takes the place of the real browser for https, so the test can see what would
    // have been opened.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    DocumentControl control;
    control.resize(400, 200);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    Rtf::read(
        "{\\rtf1 See {\\field{\\*\\fldinst HYPERLINK \"https://example.org/x\"}{\\fldrslt the site}} and "
        "{\\field{\\*\\fldinst HYPERLINK \\\\l \"mark\"}{\\fldrslt a bookmark}}.}",
        *control.document());

    // The text reads "See the site and a bookmark.", so position 6 is in "the site", 20 is in "a
    // bookmark" and 1 is in plain text.
    const QPoint onLink = pointOf(control, 6);
    QTest::mouseClick(control.viewport(), Qt::LeftButton, Qt::NoModifier, onLink);
    // A plain click must stay free for placing the caret, so it opens nothing.
    QVERIFY(recorder.opened.isEmpty());
    QTest::mouseClick(control.viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/x"))});
    // A bookmark of the document is no address to open.
    QTest::mouseClick(control.viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(control, 20));
    QCOMPARE(recorder.opened.size(), 1);
    QVERIFY(toolTipAt(control, 6).contains(QStringLiteral("https://example.org/x")));
    // A bookmark has no address, so its tip is the name after a number sign. Text outside links
    // gives an empty tip.
    QCOMPARE(toolTipAt(control, 20), QStringLiteral("#mark"));
    QCOMPARE(toolTipAt(control, 1), QString());
    // Shown when the mouse rests on it.
    const QPoint point = control.viewport()->mapTo(&control, onLink);
    // The event goes to the control and not to its viewport, so the point is first mapped from
    // viewport to control coordinates. The tip must be the one for the same character.
    QHelpEvent help(QEvent::ToolTip, point, control.mapToGlobal(point));
    QApplication::sendEvent(&control, &help);
    QVERIFY(QToolTip::text().contains(QStringLiteral("https://example.org/x")));
    QToolTip::hideText();
    // Handlers are registered for the whole process, so https is handed back before other tests
    // run.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void DocumentControlTest::notesAndCommentsShowTheirTextAsToolTips()
{
    DocumentControl control;
    control.resize(400, 200);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    Rtf::read(
        "{\\rtf1 Noted{\\super\\chftn}{\\footnote\\pard The note.} and commented{\\*\\atnauthor Ann}\\chatn"
        "{\\*\\annotation A remark} here.}",
        *control.document());
    const QString text = control.document()->toRawText();
    // A note and a comment each take up one object replacement character in the document. An index
    // into the raw text is also a Qt position, so the result can go straight to toolTipAt.
    const int note = int(text.indexOf(QChar::ObjectReplacementCharacter));
    const int comment = int(text.indexOf(QChar::ObjectReplacementCharacter, note + 1));
    QCOMPARE(toolTipAt(control, note), QStringLiteral("The note."));
    // The comment's tip puts the author before the text, while the note's tip is the text alone.
    QCOMPARE(toolTipAt(control, comment), QStringLiteral("Ann: A remark"));
    QCOMPARE(toolTipAt(control, 2), QString());
}

void DocumentControlTest::selectionSpanningBreaks()
{
    DocumentControl control;
    control.setText("ab\r\ncd\r\nef");
    // In editor positions "ab" is at 0 and 1, "cd" at 4 and 5 and "ef" at 8 and 9, with breaks at
    // 2 and 6. The range from 1 to 9 thus takes in both breaks whole.
    control.setSelection(1, 9);
    QCOMPARE(control.selectionStart(), 1);
    QCOMPARE(control.selectionEnd(), 9);
    QCOMPARE(control.selectedText(), QStringLiteral("b\r\ncd\r\ne"));
    QCOMPARE(control.caretPosition(), 9);

    // Anchor at start, caret at end, also when end comes first.
    control.setSelection(6, 2);
    QCOMPARE(control.selectionStart(), 2);
    QCOMPARE(control.selectionEnd(), 6);
    QCOMPARE(control.caretPosition(), 2);
    QCOMPARE(control.selectedText(), QStringLiteral("\r\ncd"));
}

void DocumentControlTest::selectionClampsAndSelectsToEnd()
{
    DocumentControl control;
    control.setText("ab\r\nc");
    // An end of -1 means the end of the text.
    control.setSelection(0, -1);
    QCOMPARE(control.selectedText(), QStringLiteral("ab\r\nc"));
    // Both ends lie past the length of 5 and are clamped to it, which leaves an empty selection at
    // the end.
    control.setSelection(99, 120);
    QCOMPARE(control.selectionStart(), 5);
    QCOMPARE(control.selectionLength(), 0);
}

void DocumentControlTest::replaceSelectionLeavesCaretAfterText()
{
    DocumentControl control;
    control.setText("one two three");
    control.setSelection(4, 7);
    control.replaceSelection("2\r\n2");
    QCOMPARE(control.text(), QStringLiteral("one 2\r\n2 three"));
    QCOMPARE(control.selectionLength(), 0);
    // The new text starts at 4 and is four positions long, since its break counts as two, so the
    // caret lands at 8.
    QCOMPARE(control.caretPosition(), 4 + 4);
    QVERIFY(control.canUndo());
}

void DocumentControlTest::replacementNotUndoableEmptiesUndoStack()
{
    DocumentControl control;
    control.setText("abc");
    control.setSelection(3, 3);
    control.replaceSelection("d");
    QVERIFY(control.canUndo());
    control.setSelection(0, 1);
    // Passing false does more than leave this one step out: the earlier insertion of "d" can no
    // longer be undone either. The text still counts as modified.
    control.replaceSelection("X", false);
    QCOMPARE(control.text(), QStringLiteral("Xbcd"));
    QVERIFY(!control.canUndo());
    QVERIFY(control.isModified());
}

void DocumentControlTest::readOnlyRefusesReplacement()
{
    DocumentControl control;
    control.setText("abc");
    control.setReadOnly(true);
    control.setSelection(0, 1);
    // Read-only holds for calls from the program as well as for typing, so the call changes
    // nothing.
    control.replaceSelection("X");
    QCOMPARE(control.text(), QStringLiteral("abc"));
}

void DocumentControlTest::setTextTakesDefaultAttributes()
{
    DocumentControl control;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Without a reset in setText, the bold set here would carry over to the new text.
    control.setCurrentCharFormat(bold);
    control.setText("plain");
    QTextCursor at(control.document());
    at.setPosition(2);
    // A cursor reports the format of the character before it, so position 2 tells about the "l" of
    // "plain".
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Normal));
}

void DocumentControlTest::softBreakBecomesParagraph()
{
    DocumentControl control;
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QTest::keyClicks(&control, "a");
    // Shift+Return normally puts a line separator into the current block. It must become a
    // paragraph here, so that each break is a block boundary and the position mapping stays true.
    QTest::keyClick(&control, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&control, "b");
    QCOMPARE(control.document()->blockCount(), 2);
    QCOMPARE(control.text(), QStringLiteral("a\r\nb"));
    QVERIFY(!control.document()->toRawText().contains(QChar::LineSeparator));
}

void DocumentControlTest::textLimitHoldsForTyping()
{
    DocumentControl control;
    control.setTextLimit(5);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QTest::keyClicks(&control, "abcd");
    QTest::keyClick(&control, Qt::Key_Return);  // a break needs two positions
    QCOMPARE(control.text(), QStringLiteral("abcd"));
    // One position is left after "abcd", so "e" goes in and "f" and "g" are dropped one by one.
    QTest::keyClicks(&control, "efg");
    QCOMPARE(control.text(), QStringLiteral("abcde"));
    QTest::keyClick(&control, Qt::Key_Tab);
    QCOMPARE(control.text(), QStringLiteral("abcde"));
    // Typing over a selection has the selection's room.
    control.setSelection(0, 2);
    // "X" replaces both selected characters and brings the length to 4, so "Y" still fits within
    // 5.
    QTest::keyClicks(&control, "XY");
    QCOMPARE(control.text(), QStringLiteral("XYcde"));
}

void DocumentControlTest::textLimitHoldsForPasting()
{
    DocumentControl control;
    control.setTextLimit(7);
    control.setText("abc");
    control.setSelection(3, 3);
    QApplication::clipboard()->setText("1\n2\n3");
    control.paste();
    // "1", break, "2" take five positions; the next break does not fit.
    QCOMPARE(control.text(), QStringLiteral("abc1\r\n2"));
    QCOMPARE(control.textLength(), 7);

    control.setSelection(0, -1);
    auto* mime = new QMimeData;
    // Replacing the whole selection frees all 7 positions, and the two paragraphs need only 4. The
    // clipboard takes ownership of the mime data, so it is not deleted here.
    mime->setHtml("<p>x</p><p>y</p>");
    QApplication::clipboard()->setMimeData(mime);
    control.paste();
    QCOMPARE(control.text(), QStringLiteral("x\r\ny"));
}

void DocumentControlTest::fileDropsAreNotInserted()
{
    DocumentControl control;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    // QMimeData also offers URLs as text, so a check for text alone would let the file's address
    // into the document.
    QVERIFY(!control.canInsertFromMimeData(&files));
    QMimeData words;
    words.setText("words");
    QVERIFY(control.canInsertFromMimeData(&words));
}

void DocumentControlTest::wrappedLinesCountAsDisplayedLines()
{
    DocumentControl control;
    control.resize(200, 300);
    // Sixty times "word " gives one paragraph of 300 characters, too wide for 200 pixels.
    control.setText(QString(60, u'w').replace(u'w', QStringLiteral("word ")).left(300) + "\r\nnext");
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    // Lets pending resize and layout events run, since the line counts below come from the
    // finished layout.
    QCoreApplication::processEvents();

    const QTextBlock first = control.document()->firstBlock();
    const int wrapped = first.layout()->lineCount();
    QVERIFY2(wrapped > 1, "the long paragraph must wrap");
    QCOMPARE(control.lineCount(), wrapped + 1);

    // The start of the second displayed line is on line 1; its first position is reported back.
    const int secondLineStart = control.lineIndex(1);
    QVERIFY(secondLineStart > 0);
    QCOMPARE(control.lineFromChar(secondLineStart), 1);
    QCOMPARE(control.lineFromChar(secondLineStart - 1), 0);
    // "next" begins the paragraph after the wrapped one.
    const int nextStart = control.text().indexOf("next");
    QCOMPARE(control.lineFromChar(nextStart), wrapped);
    QCOMPARE(control.lineIndex(wrapped), nextStart);
    // There is no line past the last one, and -1 says so.
    QCOMPARE(control.lineIndex(wrapped + 1), -1);

    // -1 asks for the selection start's line and the caret's line.
    control.setSelection(nextStart + 2, nextStart + 2);
    QCOMPARE(control.lineFromChar(-1), wrapped);
    QCOMPARE(control.lineIndex(-1), nextStart);
    QCOMPARE(control.selectionStartLine().line, wrapped);
    QCOMPARE(control.selectionStartLine().column, 2);
    // A selection from inside the second displayed line onwards.
    control.setSelection(secondLineStart + 3, nextStart + 1);
    QCOMPARE(control.selectionStartLine().line, 1);
    QCOMPARE(control.selectionStartLine().column, 3);

    // Narrower, the paragraph wraps into more lines. An early query tells the
    // block tree only what it needs; a later one still sees every paragraph.
    control.resize(120, 300);
    QCoreApplication::processEvents();
    // The block handle stays valid because the text has not changed, only its layout.
    const int rewrapped = first.layout()->lineCount();
    QVERIFY(rewrapped > wrapped);
    // Asking for the start first and the end afterwards is the point of this order: the first
    // answer must not leave line numbers for later paragraphs out of date.
    QCOMPARE(control.lineFromChar(0), 0);
    QCOMPARE(control.lineFromChar(nextStart), rewrapped);
    QCOMPARE(control.lineCount(), rewrapped + 1);
}

void DocumentControlTest::eightMillionCharacters()
{
    // 100,000 lines of 78 characters and a CR LF: exactly 8,000,000 positions.
    QString line(78, u'x');
    line += QStringLiteral("\r\n");
    QString content;
    content.reserve(8'000'000);
    for (int i = 0; i < 100'000; ++i)
        content += line;

    DocumentControl control;
    control.setText(content);
    QCOMPARE(control.textLength(), 8'000'000);
    // The last CR LF leaves an empty paragraph, one more than the lines written.
    QCOMPARE(control.document()->blockCount(), 100'001);

    // Line 70,000 starts at 70,000 * 80.
    const int start = 70'000 * 80;
    // Each full line takes 80 editor positions but 79 Qt positions, so the two differ by 70,000
    // here: 5,600,000 against 5,530,000.
    QCOMPARE(control.toQtPosition(start), 70'000 * 79);
    QCOMPARE(control.toEditorPosition(70'000 * 79), start);
    control.setSelection(start + 3, start + 3);
    QCOMPARE(control.caretPosition(), start + 3);
    QCOMPARE(control.toQtPosition(8'000'000), control.document()->characterCount() - 1);

    // At the limit nothing more can be typed or pasted.
    control.setSelection(8'000'000, 8'000'000);
    // No limit was set in this test, so the one that stops the paste is the control's own default.
    QApplication::clipboard()->setText("more");
    control.paste();
    QCOMPARE(control.textLength(), 8'000'000);
}

void DocumentControlTest::longRunsWrapAnywhere_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("anywhere");
    // The rows are built from the control's own constant, so they stay on the boundary if it
    // changes. A run of exactly this length already counts as long.
    const int longRun = DocumentControl::LongRunLength;
    // clang-format off
    QTest::newRow("words") << QString("some words ").repeated(200) << false;
    // Two runs that together exceed the limit must not be added up across the space.
    QTest::newRow("run one short") << QString(longRun - 1, u'x') + " " + QString(longRun - 1, u'y') << false;
    QTest::newRow("long run") << "start " + QString(longRun, u'x') << true;
    QTest::newRow("long run in a later paragraph") << "a\r\nb\r\n" + QString(3 * longRun, u'x') << true;
    // A large insert is read window by window, as a small one.
    QTest::newRow("long run at the end of a large insert") << QString("some words ").repeated(200) + QString(longRun, u'x') << true;
    QTest::newRow("large insert of runs one short, each ended by a break") << (QString(longRun - 1, u'x') + "\r\n").repeated(8) << false;
    // A break ends a run just as a space does, although the same letters go on in the next
    // paragraph.
    QTest::newRow("a break splits the run") << QString(longRun - 1, u'x') + "\r\n" + QString(longRun - 1, u'x') << false;
    // clang-format on
}

void DocumentControlTest::longRunsWrapAnywhere()
{
    QFETCH(QString, content);
    QFETCH(bool, anywhere);
    auto wrapsAnywhere = [](const DocumentControl& control) {
        // The mode is an option of the whole document, so one long run changes the wrapping of
        // every paragraph.
        return control.document()->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere;
    };
    DocumentControl control;
    control.resize(200, 300);
    // Pasted into words, the text is read where it went in.
    control.setText("some words");
    control.setSelection(4, 4);
    // The spaces around the content keep "some" and " words" from joining its first or last run
    // and making it longer.
    control.replaceSelection(" " + content + " ");
    QCOMPARE(wrapsAnywhere(control), anywhere);
    control.setText(content);
    QCOMPARE(wrapsAnywhere(control), anywhere);
    // One character more at the start of a run one short of the limit.
    control.setSelection(0, 0);
    // The space at the end separates these letters from the content, so they form a run one short
    // and the expected mode does not change.
    control.replaceSelection(QString(DocumentControl::LongRunLength - 1, u'z') + " ");
    QCOMPARE(wrapsAnywhere(control), anywhere);
    control.setSelection(0, 0);
    // Only one character is inserted, but it completes a run of the full length. The check must
    // therefore look at the text around an insertion and not just at what was inserted.
    control.replaceSelection("z");
    QVERIFY(wrapsAnywhere(control));
    // The next whole content decides afresh.
    control.setText("short words");
    // Inserting text only switched the mode on in the steps above. Setting a whole new text must
    // also switch it off again.
    QVERIFY(!wrapsAnywhere(control));
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    control.setText(content);
    QCOMPARE(wrapsAnywhere(control), anywhere);
    // Wrapped anywhere, the long run still takes several displayed lines.
    QCoreApplication::processEvents();
    // A paragraph takes at least one displayed line, so more lines than paragraphs proves that
    // something wrapped, in either mode.
    QVERIFY(control.lineCount() > control.document()->blockCount());
}

// The moc file has to be included at the end because classes with Q_OBJECT are declared in this
// source file and not in a header.
TESSALY_WIDGET_TEST_MAIN(DocumentControlTest, QApplication)

#include "DocumentControlTest.moc"
