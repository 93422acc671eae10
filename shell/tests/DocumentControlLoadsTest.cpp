// The document control's loads after line queries, in the order a user meets
// them: type, look at the status line, open a file, look again, type, undo.
// Each load replaces the whole document while the control still tracks which
// paragraphs' line counts are stale; afterwards every line query must agree
// with the layout. Run under memcheck, this also shows any access to memory
// the document has freed during the replacement.

#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "platform/document/rtf/Rtf.h"
#include "shell/hex/HexConversion.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>
#include <memory>

using TestSupport::writeFile;

namespace {

enum class Load { TextFile, RtfFile, RtfStream, HexFile, SetText, Clear, NewDocument };

// Checks every line query of the control against the layout of each paragraph,
// counted here from scratch.
void verifyLinesAgreeWithLayout(DocumentControl& control)
{
    QCoreApplication::processEvents();
    QTextDocument* doc = control.document();
    int line = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        QVERIFY(layout);
        const int lines = std::max(1, layout->lineCount());
        for (int i = 0; i < lines; ++i) {
            const int start = control.toEditorPosition(block.position() +
                                                       (i < layout->lineCount() ? layout->lineAt(i).textStart() : 0));
            QCOMPARE(control.lineIndex(line + i), start);
            QCOMPARE(control.lineFromChar(start), line + i);
        }
        const int end = control.toEditorPosition(block.position() + block.length() - 1);
        QCOMPARE(control.lineFromChar(end), line + lines - 1);
        line += lines;
    }
    QCOMPARE(control.lineCount(), line);
    QCOMPARE(control.lineIndex(line), -1);
    const auto status = control.selectionStartLine();
    QCOMPARE(status.line, control.lineFromChar(control.selectionStart()));
    QCOMPARE(status.column, control.selectionStart() - control.lineIndex(status.line));
}

// Typing and a status-line query, so that the stale range is open when the
// load comes.
void typeAndLook(DocumentControl& control, const char* words)
{
    QTest::keyClicks(&control, words);
    QTest::keyClick(&control, Qt::Key_Return);
    (void)control.selectionStartLine();
    QTest::keyClicks(&control, "and a little more");
}

}  // namespace

class DocumentControlLoadsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsAfterLineQueries_data();
    void loadsAfterLineQueries();
    void loadsOneAfterAnother();

private:
    void load(DocumentControl& control, Load kind);

    QTemporaryDir m_folder;
};

namespace {

const QByteArray kRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 hello \\b bold\\b0\\par "
    "second paragraph, long enough that it wraps in a narrow window\\line after a soft break}";
const QString kRtfText = QStringLiteral(
    "hello bold\r\nsecond paragraph, long enough that it wraps in a narrow window\r\nafter a soft break");
const QByteArray kPlain = "first line\nsecond line, long enough that it wraps in a narrow window\n\nlast";
const QString kPlainText =
    QStringLiteral("first line\r\nsecond line, long enough that it wraps in a narrow window\r\n\r\nlast");
const QByteArray kBinary = QByteArray("ABCDEFGHIJKLMNOP\x01\x02\x03", 19);

}  // namespace

void DocumentControlLoadsTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    AddHexConversions();
    QVERIFY(writeFile(m_folder.filePath("letter.txt"), kPlain));
    QVERIFY(writeFile(m_folder.filePath("letter.rtf"), kRtf));
    QVERIFY(writeFile(m_folder.filePath("program.bin"), kBinary));
}

void DocumentControlLoadsTest::load(DocumentControl& control, Load kind)
{
    switch (kind) {
    case Load::TextFile: DocumentIO::loadFromFile(control, m_folder.filePath("letter.txt")); break;
    case Load::RtfFile: DocumentIO::loadFromFile(control, m_folder.filePath("letter.rtf")); break;
    case Load::RtfStream: Rtf::read(kRtf, *control.document()); break;
    case Load::HexFile: DocumentIO::loadFromFile(control, m_folder.filePath("program.bin")); break;
    case Load::SetText: control.setText(QString::fromLatin1(kPlain)); break;
    case Load::Clear: control.clear(); break;
    case Load::NewDocument: DocumentIO::newDocument(control); break;
    }
}

void DocumentControlLoadsTest::loadsAfterLineQueries_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("loaded");

    QTest::newRow("plain text file") << int(Load::TextFile) << kPlainText;
    QTest::newRow("RTF file") << int(Load::RtfFile) << kRtfText;
    QTest::newRow("RTF stream") << int(Load::RtfStream) << kRtfText;
    QTest::newRow("hex dump") << int(Load::HexFile)
                              << QStringLiteral(
                                     ";00000  41 42 43 44  45 46 47 48  49 4A 4B 4C  4D 4E 4F 50    "
                                     "ABCDEFGHIJKLMNOP\r\n"
                                     ";00010  01 02 03%1...\r\n")
                                     .arg(QString(46, u' '));
    QTest::newRow("setText") << int(Load::SetText) << kPlainText;
    QTest::newRow("clear") << int(Load::Clear) << QString();
    QTest::newRow("new document") << int(Load::NewDocument) << QString();
}

void DocumentControlLoadsTest::loadsAfterLineQueries()
{
    QFETCH(int, kind);
    QFETCH(QString, loaded);

    auto control = std::make_unique<DocumentControl>();
    control->resize(220, 200);
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));

    typeAndLook(*control, "a word typed before the load, long enough to wrap");
    verifyLinesAgreeWithLayout(*control);

    // The first load comes when every line count has just been told, the
    // second while the paragraphs typed since are still stale.
    for (int round = 0; round < 2; ++round) {
        load(*control, Load(kind));
        // A query straight away, before the layout has had its turn.
        QVERIFY(control->lineCount() >= 1);
        QCOMPARE(control->text(), loaded);
        verifyLinesAgreeWithLayout(*control);

        // Typing after the load is one undoable step; undoing it gives the
        // loaded text back, and the load itself cannot be undone.
        control->setSelection(0, 0);
        QTest::keyClicks(control.get(), "new words at the start, long enough to wrap");
        QVERIFY(control->text().startsWith(QStringLiteral("new words at the start")));
        verifyLinesAgreeWithLayout(*control);
        control->undo();
        QCOMPARE(control->text(), loaded);
        QVERIFY(!control->canUndo());
        verifyLinesAgreeWithLayout(*control);

        typeAndLook(*control, "typed before the next load");
        verifyLinesAgreeWithLayout(*control);
        typeAndLook(*control, "and again");
    }
    // Closing the window with the stale range open.
    control->close();
    control.reset();
}

void DocumentControlLoadsTest::loadsOneAfterAnother()
{
    // Every kind of load after every other, with typing and queries between.
    DocumentControl control;
    control.resize(260, 240);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    const Load kinds[] = {Load::RtfFile, Load::TextFile, Load::RtfStream, Load::HexFile,     Load::RtfFile,
                          Load::SetText, Load::Clear,    Load::RtfStream, Load::NewDocument, Load::RtfFile};
    bool stale = false;
    for (Load kind : kinds) {
        typeAndLook(control, "words");
        if (!stale)
            QCOMPARE(control.lineFromChar(control.textLength()), control.lineCount() - 1);
        stale = !stale;
        load(control, kind);
        (void)control.selectionStartLine();
        verifyLinesAgreeWithLayout(control);
        QTest::keyClicks(&control, "x");
        control.undo();
        verifyLinesAgreeWithLayout(control);
    }
}

TESSALY_WIDGET_TEST_MAIN(DocumentControlLoadsTest, QApplication)

#include "DocumentControlLoadsTest.moc"
