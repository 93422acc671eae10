// The document's files through the main window's commands: New, Open, Save,
// Save As, the prompts, dropped files, the hex view, printing.

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/PrintDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "platform/document/rtf/Rtf.h"
#include "platform/system/IniFile.h"
#include "shell/DocumentFiles.h"
#include "shell/MainWindow.h"
#include "shell/hex/HexConversion.h"
#include "shell/tests/MainWindowHarness.h"
#include "testing/FifoGuard.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <sys/stat.h>
#include <deque>
#include <functional>
#include <memory>

using TestSupport::readAll;
using TestSupport::writeFile;

class DocumentFilesTest : public MainWindowHarness {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstExecutableOpensAsDumpWithProgress();
    void laterExecutableIsConvertedOnce();
    void newAsksOnlyWhenModified_data();
    void newAsksOnlyWhenModified();
    void openAsksBeforeDiscardingChanges();
    void openAppliesExtensionRulesAndReadOnly();
    void cancelledDialogsChangeNothing();
    void saveAsChoosesFormatByExtension_data();
    void saveAsChoosesFormatByExtension();
    void saveAsThenOpenKeepsFormatting();
    void openTypeSaveKeepsTheFileKind_data();
    void openTypeSaveKeepsTheFileKind();
    void rtfOpensAsRtfAfterASaveAsText();
    void fifosAndDevicesAreRefusedAtOnce_data();
    void fifosAndDevicesAreRefusedAtOnce();
    void overwriteDeclinedWritesNothing();
    void saveUsesDialogAndNamesTheDocument();
    void failedSaveKeepsOldFileAndChanges();
    void failedLoadLeavesStateAsItWas();
    void oversizedLoadIsRefused();
    void droppedFilesOpenTheFirst();
    void dropOnEditorGoesToWindow();
    void unopenableExecutableReportsBoth();
    void printsTitledJobToPdf();
    void printerSetupChoiceIsUsedByLaterPrints();

private:
    void answerFileDialog(const QString& path, bool readOnly = false) { m_files.push_back({true, path, readOnly}); }
    void answerFileDialogCancel() { m_files.push_back({}); }
    void answerBox(Dialogs::Answer answer) { m_answers.push_back(answer); }
    QString file(const char* name) const { return m_folder->filePath(QString::fromLatin1(name)); }
    QString errorShownBy(const std::function<void()>& command);
    void typeAtEnd(const QString& text);

    std::deque<FileDialogs::Result> m_files;
    std::deque<Dialogs::Answer> m_answers;
    QList<Dialogs::Request> m_boxes;
    QList<FileDialogs::Request> m_fileRequests;
    QStringList m_progress;
};

void DocumentFilesTest::init()
{
    makeProgramFolder();
    m_files.clear();
    m_answers.clear();
    m_boxes.clear();
    m_fileRequests.clear();
    m_progress.clear();
    Dialogs::setResponder([this](const Dialogs::Request& request) {
        m_boxes << request;
        if (m_answers.empty())
            return request.kind == Dialogs::Kind::Confirmation ? Dialogs::Answer::Cancel : Dialogs::Answer::Ok;
        const Dialogs::Answer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
    FileDialogs::setResponder([this](const FileDialogs::Request& request) {
        m_fileRequests << request;
        if (m_files.empty())
            return FileDialogs::Result{};
        const FileDialogs::Result result = m_files.front();
        m_files.pop_front();
        return result;
    });
    m_window = startWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    setReadProgressSink([this](qint64 position) {
        m_window->documentFiles().showReadProgress(position);
        m_progress << m_window->Panel3->text();
    });
}

void DocumentFilesTest::cleanup()
{
    closeWindow();
    PrintDialogs::setResponder(nullptr);
}

void DocumentFilesTest::firstExecutableOpensAsDumpWithProgress()
{
    // Runs first: the registry is the process's own and starts without hex entries.
    QByteArray bytes(8192, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    QVERIFY(writeFile(file("TOOL.EXE"), bytes));
    answerFileDialog(file("TOOL.EXE"));
    item("Open1")->trigger();

    DocumentControl* document = m_window->RichEdit1;
    QCOMPARE(document->textLength(), 512 * 80);
    QVERIFY(document->text().startsWith(
        ";00000  00 01 02 03  04 05 06 07  08 09 0A 0B  0C 0D 0E 0F    ................\r\n"));
    // The scratch read went through the text conversion; the load itself
    // reports every 4096 bytes, and the last report stays in the hint area.
    QCOMPARE(m_progress, (QStringList{"Reading...  $01000", "Reading...  $02000"}));
    QCOMPARE(m_window->Panel3->text(), QStringLiteral("Reading...  $02000"));
    QCOMPARE(m_window->documentFiles().documentName(), file("TOOL.EXE"));
    QVERIFY(!document->isModified());
    QVERIFY(m_boxes.isEmpty());
}

void DocumentFilesTest::laterExecutableIsConvertedOnce()
{
    // The hex entries are in from the test before: the file is read once,
    // as the dump that the editor receives.
    QByteArray bytes(3 * 4096, '\x7f');
    QVERIFY(writeFile(file("later.bin"), bytes));
    answerFileDialog(file("later.bin"));
    item("Open1")->trigger();
    QCOMPARE(m_window->RichEdit1->textLength(), 768 * 80);
    QCOMPARE(m_progress, (QStringList{"Reading...  $01000", "Reading...  $02000", "Reading...  $03000"}));
    QVERIFY(m_boxes.isEmpty());
}

void DocumentFilesTest::newAsksOnlyWhenModified_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");  // -1: no question expected
    QTest::addColumn<bool>("cleared");

    // clang-format off
    QTest::newRow("unmodified: cleared without a question") << false << -1 << true;
    QTest::newRow("Cancel changes nothing") << true << int(Dialogs::Answer::Cancel) << false;
    QTest::newRow("No clears") << true << int(Dialogs::Answer::No) << true;
    QTest::newRow("Yes, save dialog cancelled: changes kept") << true << int(Dialogs::Answer::Yes) << false;
    // clang-format on
}

void DocumentFilesTest::newAsksOnlyWhenModified()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, cleared);

    m_window->documentFiles().setDocumentName(file("old.txt"));
    m_window->RichEdit1->setText("some text");
    m_window->RichEdit1->setModified(modified);
    if (answer >= 0)
        answerBox(Dialogs::Answer(answer));
    item("New1")->trigger();

    QCOMPARE(m_boxes.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0)
        QCOMPARE(m_boxes[0].text, QStringLiteral("Save changes to %1?").arg(file("old.txt")));
    QCOMPARE(m_window->RichEdit1->text().isEmpty(), cleared);
    QCOMPARE(m_window->RichEdit1->isModified(), !cleared);
    QCOMPARE(m_window->documentFiles().documentName(), file("old.txt"));
}

void DocumentFilesTest::openAsksBeforeDiscardingChanges()
{
    QVERIFY(writeFile(file("other.txt"), "other"));
    m_window->RichEdit1->setText("unsaved work");
    m_window->RichEdit1->setModified(true);
    answerBox(Dialogs::Answer::Cancel);
    answerFileDialog(file("other.txt"));
    item("Open1")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, QStringLiteral("Save changes to ?"));
    QVERIFY(m_fileRequests.isEmpty());
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("unsaved work"));

    answerBox(Dialogs::Answer::No);
    item("Open1")->trigger();
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("other"));
}

void DocumentFilesTest::openAppliesExtensionRulesAndReadOnly()
{
    QVERIFY(writeFile(file("REPORT.DOC"), "a report"));
    answerFileDialog(file("REPORT.DOC"), true);
    item("Open1")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, Dialogs::Kind::Notice);
    QCOMPARE(m_boxes[0].text, QStringLiteral("Tessaly isn't compitable with .doc files, yet.."));
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("a report"));
    QVERIFY(m_window->RichEdit1->isReadOnly());

    // The dialog offered the open filters, the first selected, in the program's folder.
    QCOMPARE(m_fileRequests[0].filter, FileDialogs::OpenFilter);
    QCOMPARE(m_fileRequests[0].filterIndex, 0);
    QCOMPARE(m_fileRequests[0].initialFolder, m_folder->path() + "/");

    QVERIFY(writeFile(file("plain.txt"), "plain"));
    answerFileDialog(file("plain.txt"), false);
    item("Open1")->trigger();
    QVERIFY(!m_window->RichEdit1->isReadOnly());
    // The last file chosen is preselected next time.
    QCOMPARE(m_fileRequests[1].fileName, file("REPORT.DOC"));
}

void DocumentFilesTest::cancelledDialogsChangeNothing()
{
    m_window->RichEdit1->setText("text");
    m_window->RichEdit1->setModified(true);
    m_window->documentFiles().setDocumentName(file("named.txt"));
    for (const char* name : {"Open1", "Save1", "SaveAs1"}) {
        if (QByteArrayView(name) == "Open1")
            answerBox(Dialogs::Answer::No);
        answerFileDialogCancel();
        item(name)->trigger();
        QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("text"));
        QVERIFY(m_window->RichEdit1->isModified());
        QCOMPARE(m_window->documentFiles().documentName(), file("named.txt"));
    }
    QVERIFY(!QFile::exists(file("named.txt")));
}

void DocumentFilesTest::saveAsChoosesFormatByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rtf");

    // clang-format off
    QTest::newRow("notes.rtf") << "notes.rtf" << true;
    QTest::newRow("NOTES.RTF, case ignored") << "NOTES.RTF" << true;
    QTest::newRow("notes.txt") << "notes.txt" << false;
    QTest::newRow("no extension") << "notes" << false;
    // clang-format on
}

void DocumentFilesTest::saveAsChoosesFormatByExtension()
{
    QFETCH(QString, name);
    QFETCH(bool, rtf);
    m_window->RichEdit1->setText("line one\r\nline two");
    m_window->RichEdit1->setModified(true);
    const QString path = m_folder->filePath(name);
    answerFileDialog(path);
    item("SaveAs1")->trigger();

    const QByteArray written = readAll(path);
    QCOMPARE(written.startsWith("{\\rtf"), rtf);
    if (!rtf)
        QCOMPARE(written, QByteArray("line one\nline two"));
    QVERIFY(!m_window->RichEdit1->isModified());
    QCOMPARE(m_window->documentFiles().documentName(), path);
}

void DocumentFilesTest::saveAsThenOpenKeepsFormatting()
{
    DocumentControl* document = m_window->RichEdit1;
    document->setText("plain bold");
    document->setSelection(6, 10);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    document->textCursor().mergeCharFormat(bold);
    document->setModified(true);
    answerFileDialog(file("styled.rtf"));
    item("SaveAs1")->trigger();

    answerFileDialog(file("styled.rtf"));
    item("Open1")->trigger();
    QCOMPARE(document->text(), QStringLiteral("plain bold"));
    QTextCursor at(document->document());
    at.setPosition(8);
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
    at.setPosition(2);
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Normal));
}

// The error a command reported, whether it reached the caller or the error box.
QString DocumentFilesTest::errorShownBy(const std::function<void()>& command)
{
    m_boxes.clear();
    try {
        command();
    } catch (const TessalyError& e) {
        return e.message();
    }
    for (const Dialogs::Request& box : m_boxes) {
        if (box.kind == Dialogs::Kind::ApplicationError)
            return box.text;
    }
    return QString();
}

void DocumentFilesTest::typeAtEnd(const QString& text)
{
    DocumentControl* document = m_window->RichEdit1;
    document->setFocus();
    document->setSelection(document->textLength(), document->textLength());
    QTest::keyClicks(document, text);
}

void DocumentFilesTest::openTypeSaveKeepsTheFileKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rtf");
    // clang-format off
    QTest::newRow("notes.txt") << "notes.txt" << false;
    QTest::newRow("NOTES.TXT") << "NOTES.TXT" << false;
    QTest::newRow("notes.log") << "notes.log" << false;
    QTest::newRow("notes.rtf") << "notes.rtf" << true;
    QTest::newRow("NOTES.RTF") << "NOTES.RTF" << true;
    // clang-format on
}

void DocumentFilesTest::openTypeSaveKeepsTheFileKind()
{
    // Open, type, File > Save onto the same name, Yes; then open it again.
    QFETCH(QString, name);
    QFETCH(bool, rtf);
    const QString path = m_folder->filePath(name);
    if (rtf) {
        QTextDocument source;
        QTextCursor c(&source);
        c.insertText("plain ");
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText("bold", bold);
        c.insertBlock();
        c.insertText("second", QTextCharFormat());
        QVERIFY(writeFile(path, Rtf::write(source)));
    } else {
        QVERIFY(writeFile(path, "caf\xE9 first\r\nsecond"));
    }
    for (int round = 0; round < 2; ++round) {
        answerFileDialog(path);
        item("Open1")->trigger();
        typeAtEnd(QStringLiteral(" typed"));
        QVERIFY(m_window->RichEdit1->isModified());
        QTRY_VERIFY(item("Save1")->isEnabled());
        answerFileDialog(path);
        answerBox(Dialogs::Answer::Yes);
        item("Save1")->trigger();
        QVERIFY(!m_window->RichEdit1->isModified());
    }
    const QByteArray written = readAll(path);
    QCOMPARE(written.startsWith("{\\rtf"), rtf);
    if (!rtf)
        QCOMPARE(written, QByteArray("caf\xE9 first\r\nsecond typed typed"));

    answerFileDialog(path);
    item("Open1")->trigger();
    DocumentControl* document = m_window->RichEdit1;
    QCOMPARE(document->text(), rtf ? QStringLiteral("plain bold\r\nsecond typed typed")
                                   : QString::fromUtf8("café first\r\nsecond typed typed"));
    if (rtf) {
        QTextCursor at(document->document());
        at.setPosition(8);
        QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
    }
}

void DocumentFilesTest::rtfOpensAsRtfAfterASaveAsText()
{
    DocumentControl* document = m_window->RichEdit1;
    document->setText("plain bold");
    document->setSelection(6, 10);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    document->textCursor().mergeCharFormat(bold);
    document->setModified(true);
    answerFileDialog(file("styled.rtf"));
    item("SaveAs1")->trigger();

    // A Save As to a text name, then the RTF again: read as RTF, not as markup.
    answerFileDialog(file("copy.txt"));
    item("SaveAs1")->trigger();
    QCOMPARE(readAll(file("copy.txt")), QByteArray("plain bold"));
    answerFileDialog(file("styled.rtf"));
    item("Open1")->trigger();
    QCOMPARE(document->text(), QStringLiteral("plain bold"));
    QTextCursor at(document->document());
    at.setPosition(8);
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));

    // Saved to RTF again it is RTF once, not markup written as RTF.
    answerFileDialog(file("again.rtf"));
    item("SaveAs1")->trigger();
    answerFileDialog(file("again.rtf"));
    item("Open1")->trigger();
    QCOMPARE(document->text(), QStringLiteral("plain bold"));
}

void DocumentFilesTest::fifosAndDevicesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("target");  // a FIFO made in the test folder, or a device
    // clang-format off
    QTest::newRow("fifo") << "pipe.txt";
    QTest::newRow("/dev/null") << "/dev/null";
    QTest::newRow("/dev/zero") << "/dev/zero";
    // clang-format on
}

void DocumentFilesTest::fifosAndDevicesAreRefusedAtOnce()
{
    QFETCH(QString, target);
    const bool fifo = !QDir::isAbsolutePath(target);
    const QString path = fifo ? m_folder->filePath(target) : target;
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    TestSupport::FifoGuard guard(fifo ? path : QString());

    DocumentControl* document = m_window->RichEdit1;
    document->setText("kept");
    document->setModified(true);
    m_window->documentFiles().setDocumentName(file("before.txt"));
    const QString cannotOpen = QStringLiteral("Cannot open file %1").arg(path);

    answerBox(Dialogs::Answer::No);
    answerFileDialog(path);
    QVERIFY(errorShownBy([&] { item("Open1")->trigger(); }).startsWith(cannotOpen));
    answerBox(Dialogs::Answer::No);
    QVERIFY(errorShownBy([&] { m_window->documentFiles().openDropped({path}); }).startsWith(cannotOpen));
    answerFileDialog(path);
    answerBox(Dialogs::Answer::Yes);  // overwrite
    QVERIFY(errorShownBy([&] {
                item("SaveAs1")->trigger();
            }).startsWith(QStringLiteral("Cannot create file %1").arg(path)));
    QVERIFY2(!guard.stop(), "a command waited on the FIFO");

    QCOMPARE(document->text(), QStringLiteral("kept"));
    QVERIFY(document->isModified());
    QCOMPARE(m_window->documentFiles().documentName(), file("before.txt"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QVERIFY(fifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode));
}

void DocumentFilesTest::overwriteDeclinedWritesNothing()
{
    QVERIFY(writeFile(file("exists.txt"), "old content"));
    m_window->RichEdit1->setText("new content");
    m_window->RichEdit1->setModified(true);
    answerFileDialog(file("exists.txt"));
    answerBox(Dialogs::Answer::No);
    item("SaveAs1")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, QStringLiteral("File %1 already exists. Ok to Overwrite?").arg(file("exists.txt")));
    QCOMPARE(readAll(file("exists.txt")), QByteArray("old content"));
    QVERIFY(m_window->RichEdit1->isModified());

    answerFileDialog(file("exists.txt"));
    answerBox(Dialogs::Answer::Yes);
    item("SaveAs1")->trigger();
    QCOMPARE(readAll(file("exists.txt")), QByteArray("new content"));
}

void DocumentFilesTest::saveUsesDialogAndNamesTheDocument()
{
    // Without a document name Save is Save As; afterwards Save still shows its
    // dialog, preselecting the file last chosen, and names the file written.
    m_window->RichEdit1->setText("draft");
    m_window->RichEdit1->setModified(true);
    QTRY_VERIFY(item("Save1")->isEnabled());
    answerFileDialog(file("draft.txt"));
    item("Save1")->trigger();
    QCOMPARE(m_window->documentFiles().documentName(), file("draft.txt"));

    m_window->RichEdit1->setText("draft 2");
    m_window->RichEdit1->setModified(true);
    QTRY_VERIFY(item("Save1")->isEnabled());
    answerFileDialog(file("second.txt"));
    item("Save1")->trigger();
    QCOMPARE(m_fileRequests.size(), 2);
    QCOMPARE(m_fileRequests[1].fileName, file("draft.txt"));
    QCOMPARE(m_fileRequests[1].filter, FileDialogs::SaveFilter);
    QCOMPARE(readAll(file("second.txt")), QByteArray("draft 2"));
    QCOMPARE(m_window->documentFiles().documentName(), file("second.txt"));
}

void DocumentFilesTest::failedSaveKeepsOldFileAndChanges()
{
    QVERIFY(writeFile(file("blocker"), "a file, not a folder"));
    m_window->RichEdit1->setText("precious");
    m_window->RichEdit1->setModified(true);
    answerFileDialog(file("blocker") + "/inside.txt");
    item("SaveAs1")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, Dialogs::Kind::ApplicationError);
    QCOMPARE(m_boxes[0].text, QStringLiteral("Cannot create file %1.").arg(file("blocker") + "/inside.txt"));
    QVERIFY(m_window->RichEdit1->isModified());
    QCOMPARE(readAll(file("blocker")), QByteArray("a file, not a folder"));

    // The close prompt's Yes with a save that fails keeps the window open.
    m_boxes.clear();
    answerBox(Dialogs::Answer::Yes);
    answerFileDialog(file("blocker") + "/inside.txt");
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
}

void DocumentFilesTest::failedLoadLeavesStateAsItWas()
{
    m_window->RichEdit1->setText("kept");
    m_window->documentFiles().setDocumentName(file("before.txt"));
    answerFileDialog(file("missing.txt"), true);
    item("Open1")->trigger();
    QVERIFY(!m_boxes.isEmpty());
    QCOMPARE(m_boxes.last().kind, Dialogs::Kind::ApplicationError);
    QCOMPARE(m_boxes.last().text, QStringLiteral("Cannot open file %1.").arg(file("missing.txt")));
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("kept"));
    QCOMPARE(m_window->documentFiles().documentName(), file("before.txt"));
    QVERIFY(!m_window->RichEdit1->isReadOnly());
}

void DocumentFilesTest::oversizedLoadIsRefused()
{
    // 2 MB as a dump would be far beyond the text limit.
    QVERIFY(writeFile(file("big.bin"), QByteArray(2 * 1024 * 1024, 'x')));
    m_window->RichEdit1->setText("kept");
    answerFileDialog(file("big.bin"));
    item("Open1")->trigger();
    QVERIFY(!m_boxes.isEmpty());
    QCOMPARE(m_boxes.last().kind, Dialogs::Kind::ApplicationError);
    QVERIFY2(m_boxes.last().text.contains(file("big.bin")), qPrintable(m_boxes.last().text));
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("kept"));
}

void DocumentFilesTest::droppedFilesOpenTheFirst()
{
    QVERIFY(writeFile(file("one.txt"), "one"));
    QVERIFY(writeFile(file("two.txt"), "two"));
    QVERIFY(writeFile(file("three.txt"), "three"));
    m_window->RichEdit1->setReadOnly(true);
    m_window->documentFiles().openDropped({file("one.txt"), file("two.txt"), file("three.txt")});
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("one"));
    QCOMPARE(m_window->documentFiles().documentName(), file("one.txt"));
    QCOMPARE(m_window->documentFiles().openDialogFileName(), file("one.txt"));
    QVERIFY(m_window->RichEdit1->isReadOnly());
    QVERIFY(!m_window->RichEdit1->isModified());

    // Unsaved work is asked about first.
    m_window->RichEdit1->setReadOnly(false);
    m_window->RichEdit1->setModified(true);
    answerBox(Dialogs::Answer::Cancel);
    m_window->documentFiles().openDropped({file("two.txt")});
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("one"));
}

void DocumentFilesTest::dropOnEditorGoesToWindow()
{
    QVERIFY(writeFile(file("dropped.txt"), "dropped content"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file("dropped.txt"))});
    QWidget* target = m_window->RichEdit1->viewport();
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("dropped content"));
}

void DocumentFilesTest::unopenableExecutableReportsBoth()
{
    // A folder named like an executable cannot be opened as a file.
    QVERIFY(QDir(m_folder->path()).mkdir("locked.exe"));
    m_window->RichEdit1->setText("kept");
    answerFileDialog(file("locked.exe"));
    item("Open1")->trigger();
    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes[0].kind, Dialogs::Kind::Error);
    QCOMPARE(m_boxes[0].caption, QStringLiteral("Error"));
    QCOMPARE(m_boxes[0].text, QStringLiteral("Can't open file locked.exe."));
    QCOMPARE(m_boxes[1].kind, Dialogs::Kind::ApplicationError);
    QCOMPARE(m_boxes[1].text, QStringLiteral("Cannot open file %1.").arg(file("locked.exe")));
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("kept"));
    QCOMPARE(m_window->Panel3->text(), QString());
}

void DocumentFilesTest::printsTitledJobToPdf()
{
    const QString pdf = file("printed.pdf");
    PrintDialogs::setResponder([pdf](PrintDialogs::Kind kind, QPrinter& printer) {
        if (kind == PrintDialogs::Kind::Print) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        }
        return true;
    });
    m_window->RichEdit1->setText("Printed words\r\nsecond line");
    m_window->documentFiles().setDocumentName(file("letter.txt"));
    item("Print1")->trigger();
    QVERIFY(QFile::exists(pdf));

    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Printed words") && printed.contains("second line"), qPrintable(printed));

    QProcess info;
    info.start("pdfinfo", {pdf});
    QVERIFY(info.waitForFinished(20000));
    const QString metadata = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(metadata.contains(file("letter.txt")), qPrintable(metadata));
}

void DocumentFilesTest::printerSetupChoiceIsUsedByLaterPrints()
{
    // The setup chooses a file printer, A5 paper and landscape; the print
    // dialog that follows confirms without a change of its own.
    const QString pdf = file("setup.pdf");
    QList<PrintDialogs::Kind> shown;
    PrintDialogs::setResponder([&](PrintDialogs::Kind kind, QPrinter& printer) {
        shown << kind;
        if (kind == PrintDialogs::Kind::PrinterSetup) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A5));
            printer.setPageOrientation(QPageLayout::Landscape);
        }
        return true;
    });
    m_window->RichEdit1->setText("Set up first");
    item("PrinterSetup1")->trigger();
    QVERIFY(!QFile::exists(pdf));
    item("Print1")->trigger();
    item("Print1")->trigger();
    QCOMPARE(shown, (QList<PrintDialogs::Kind>{PrintDialogs::Kind::PrinterSetup, PrintDialogs::Kind::Print,
                                               PrintDialogs::Kind::Print}));
    QVERIFY(QFile::exists(pdf));

    QProcess info;
    info.start("pdfinfo", {pdf});
    QVERIFY(info.waitForFinished(20000));
    const QString metadata = QString::fromUtf8(info.readAllStandardOutput());
    // A5 landscape: 210 mm wide, 148 mm high (595.3 x 419.5 points).
    const auto size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(metadata);
    QVERIFY2(size.hasMatch(), qPrintable(metadata));
    QVERIFY2(qAbs(size.captured(1).toDouble() - 595.3) < 1 && qAbs(size.captured(2).toDouble() - 419.5) < 1,
             qPrintable(metadata));
}

TESSALY_WIDGET_TEST_MAIN(DocumentFilesTest, QApplication)

#include "DocumentFilesTest.moc"
