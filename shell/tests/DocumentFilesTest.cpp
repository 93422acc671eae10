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
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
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
    void plainTextSaveOfFormattingTellsOnce();
    void openTypeSaveKeepsTheFileKind_data();
    void openTypeSaveKeepsTheFileKind();
    void rtfOpensAsRtfAfterASaveAsText();
    void fifosAndDevicesAreRefusedAtOnce_data();
    void fifosAndDevicesAreRefusedAtOnce();
    void overwriteDeclinedWritesNothing();
    void saveWritesToTheDocumentsOwnFile_data();
    void saveWritesToTheDocumentsOwnFile();
    void saveKeepsTheKindTheFileWasReadIn_data();
    void saveKeepsTheKindTheFileWasReadIn();
    void documentsWithoutAFileOfTheirOwnAskForOne();
    void dialogsStartInTheDocumentsFolder();
    void saveAsAddsTheChosenKindsExtension_data();
    void saveAsAddsTheChosenKindsExtension();
    void readOnlyBoxCountsForOneOpen();
    void changesOnDiskAreAskedAbout_data();
    void changesOnDiskAreAskedAbout();
    void dumpShowsInTheFixedPitchFont();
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

void DocumentFilesTest::dumpShowsInTheFixedPitchFont()
{
    // The hex entries are in from the first test.
    QVERIFY(writeFile(file("data.bin"), QByteArray(40, 'A')));
    answerFileDialog(file("data.bin"));
    item("Open1")->trigger();
    DocumentControl* document = m_window->RichEdit1;
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (const int position : {0, 40, document->textLength() - 1}) {
        QTextCursor at(document->document());
        at.setPosition(document->toQtPosition(position) + 1);
        QCOMPARE(QFontInfo(at.charFormat().font()).family(), QFontInfo(QFont(fixed)).family());
        QVERIFY(QFontInfo(at.charFormat().font()).fixedPitch());
    }
    QVERIFY(!document->isModified());
    QVERIFY(!document->canUndo());
    // Saved as text, it is the dump's text.
    const QString dump = document->text();
    answerFileDialog(file("dump.txt"));
    item("SaveAs1")->trigger();
    QCOMPARE(QString::fromLatin1(readAll(file("dump.txt"))), dump);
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
    QTest::addColumn<QString>("name");  // of the document's file; empty: none
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");  // -1: no question expected
    QTest::addColumn<bool>("cleared");

    // clang-format off
    QTest::newRow("unmodified: cleared without a question") << "old.txt" << false << -1 << true;
    QTest::newRow("Cancel changes nothing") << "old.txt" << true << int(Dialogs::Answer::Cancel) << false;
    QTest::newRow("No clears") << "old.txt" << true << int(Dialogs::Answer::No) << true;
    QTest::newRow("Yes saves to the document's file, then clears") << "old.txt" << true << int(Dialogs::Answer::Yes) << true;
    QTest::newRow("Yes without a file, save dialog cancelled: changes kept") << "" << true << int(Dialogs::Answer::Yes) << false;
    // clang-format on
}

void DocumentFilesTest::newAsksOnlyWhenModified()
{
    QFETCH(QString, name);
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, cleared);

    const QString path = name.isEmpty() ? QString() : file(name.toLatin1().constData());
    m_window->documentFiles().setDocumentName(path);
    m_window->RichEdit1->setText("some text");
    m_window->RichEdit1->setModified(modified);
    if (answer >= 0)
        answerBox(Dialogs::Answer(answer));
    item("New1")->trigger();

    QCOMPARE(m_boxes.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0)
        QCOMPARE(m_boxes[0].text, QStringLiteral("Save changes to %1?").arg(path.isEmpty() ? "Untitled" : path));
    QCOMPARE(m_window->RichEdit1->text().isEmpty(), cleared);
    QCOMPARE(m_window->RichEdit1->isModified(), !cleared);
    if (answer == int(Dialogs::Answer::Yes) && cleared)
        QCOMPARE(readAll(path), QByteArray("some text"));
    // The new document is no file's: a Save of it asks for a name.
    QCOMPARE(m_window->documentFiles().documentName(), cleared ? QString() : path);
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
    QCOMPARE(m_boxes[0].text, QStringLiteral("Save changes to Untitled?"));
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
    // A document without a file: Save shows the dialog too.
    m_window->RichEdit1->setText("text");
    m_window->RichEdit1->setModified(true);
    QTRY_VERIFY(item("Save1")->isEnabled());
    for (const char* name : {"Open1", "Save1", "SaveAs1"}) {
        if (QByteArrayView(name) == "Open1")
            answerBox(Dialogs::Answer::No);
        answerFileDialogCancel();
        item(name)->trigger();
        QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("text"));
        QVERIFY(m_window->RichEdit1->isModified());
        QCOMPARE(m_window->documentFiles().documentName(), QString());
    }
    QCOMPARE(m_fileRequests.size(), 3);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList());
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

void DocumentFilesTest::plainTextSaveOfFormattingTellsOnce()
{
    DocumentControl* document = m_window->RichEdit1;
    document->setText("plain bold");
    document->setSelection(6, 10);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    document->textCursor().mergeCharFormat(bold);
    document->setModified(true);
    answerFileDialog(file("styled.txt"));
    item("SaveAs1")->trigger();
    QCOMPARE(readAll(file("styled.txt")), QByteArray("plain bold"));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.front().kind, Dialogs::Kind::Notice);
    QVERIFY2(m_boxes.front().text.contains(QStringLiteral("plain text")), qPrintable(m_boxes.front().text));

    document->setModified(true);
    QTRY_VERIFY(item("Save1")->isEnabled());
    item("Save1")->trigger();
    QVERIFY(!document->isModified());
    QCOMPARE(m_boxes.size(), 1);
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
    // Open, type, File > Save; then open it again.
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
        const qsizetype dialogs = m_fileRequests.size();
        item("Save1")->trigger();
        QVERIFY(!m_window->RichEdit1->isModified());
        QCOMPARE(m_fileRequests.size(), dialogs);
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

void DocumentFilesTest::saveWritesToTheDocumentsOwnFile_data()
{
    QTest::addColumn<QString>("how");  // the way the document got its file
    // clang-format off
    QTest::newRow("opened") << "open";
    QTest::newRow("dropped") << "drop";
    QTest::newRow("reopened") << "reopen";
    QTest::newRow("saved as") << "save as";
    // clang-format on
}

void DocumentFilesTest::saveWritesToTheDocumentsOwnFile()
{
    // Ctrl+S after typing: no dialog, no question, the document's file written.
    QFETCH(QString, how);
    QVERIFY(QDir(m_folder->path()).mkdir("sub"));
    const QString path = file("sub/letter.txt");
    QVERIFY(writeFile(path, "first words"));
    QVERIFY(writeFile(file("other.txt"), "another file, chosen in a dialog before"));
    answerFileDialog(file("other.txt"));
    item("Open1")->trigger();
    if (how == "open") {
        answerFileDialog(path);
        item("Open1")->trigger();
    } else if (how == "drop") {
        m_window->documentFiles().openDropped({path});
    } else if (how == "reopen") {
        m_window->documentFiles().reopen(path);
    } else {
        answerFileDialog(path);
        answerBox(Dialogs::Answer::Yes);  // overwrite
        item("SaveAs1")->trigger();
    }
    QCOMPARE(m_window->documentFiles().documentName(), path);
    const qsizetype dialogs = m_fileRequests.size();
    m_boxes.clear();
    typeAtEnd(QStringLiteral(" typed"));
    QTRY_VERIFY(item("Save1")->isEnabled());
    press(m_window->RichEdit1, Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(m_fileRequests.size(), dialogs);
    QVERIFY(m_boxes.isEmpty());
    const QByteArray before = how == "save as" ? "another file, chosen in a dialog before" : "first words";
    QCOMPARE(readAll(path), before + " typed");
    QCOMPARE(readAll(file("other.txt")), QByteArray("another file, chosen in a dialog before"));
    QVERIFY(!m_window->RichEdit1->isModified());

    // Save As offers the document's own name, in its folder.
    answerFileDialogCancel();
    item("SaveAs1")->trigger();
    QCOMPARE(m_fileRequests.last().fileName, path);
    QCOMPARE(m_fileRequests.last().initialFolder, file("sub"));
}

void DocumentFilesTest::saveKeepsTheKindTheFileWasReadIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rtf");  // what the file holds
    // clang-format off
    QTest::newRow("RTF in a .txt stays RTF") << "letter.txt" << true;
    QTest::newRow("plain text in a .rtf stays plain") << "letter.rtf" << false;
    // clang-format on
}

void DocumentFilesTest::saveKeepsTheKindTheFileWasReadIn()
{
    QFETCH(QString, name);
    QFETCH(bool, rtf);
    const QString path = m_folder->filePath(name);
    QVERIFY(writeFile(path, rtf ? "{\\rtf1 plain {\\b bold}}" : "just words"));
    answerFileDialog(path);
    item("Open1")->trigger();
    typeAtEnd(QStringLiteral(" more"));
    QTRY_VERIFY(item("Save1")->isEnabled());
    item("Save1")->trigger();
    QCOMPARE(readAll(path).startsWith("{\\rtf"), rtf);
    answerFileDialog(path);
    item("Open1")->trigger();
    QCOMPARE(m_window->RichEdit1->text(), rtf ? QStringLiteral("plain bold more") : QStringLiteral("just words more"));
    if (rtf) {
        QTextCursor at(m_window->RichEdit1->document());
        at.setPosition(8);
        QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
    }
    // Save As decides by the new name.
    answerFileDialog(file("copy.txt"));
    item("SaveAs1")->trigger();
    QVERIFY(!readAll(file("copy.txt")).startsWith("{\\rtf"));
}

void DocumentFilesTest::documentsWithoutAFileOfTheirOwnAskForOne()
{
    // A new document, and a hex dump, whose text is not its file's: Save
    // shows the dialog, naming no file, in the folder last used.
    QVERIFY(QDir(m_folder->path()).mkdir("sub"));
    QVERIFY(writeFile(file("sub/first.txt"), "first"));
    answerFileDialog(file("sub/first.txt"));
    item("Open1")->trigger();
    answerBox(Dialogs::Answer::No);
    item("New1")->trigger();
    typeAtEnd(QStringLiteral("draft"));
    QTRY_VERIFY(item("Save1")->isEnabled());
    answerFileDialogCancel();
    item("Save1")->trigger();
    QCOMPARE(m_fileRequests.last().mode, FileDialogs::Mode::Save);
    QCOMPARE(m_fileRequests.last().fileName, QString());
    QCOMPARE(m_fileRequests.last().initialFolder, file("sub"));
    QCOMPARE(readAll(file("sub/first.txt")), QByteArray("first"));

    const QByteArray binary("MZ\x90\0\3\0\0\0", 8);
    QVERIFY(writeFile(file("sub/TOOL.bin"), binary));
    answerBox(Dialogs::Answer::No);
    answerFileDialog(file("sub/TOOL.bin"));
    item("Open1")->trigger();
    typeAtEnd(QStringLiteral("note"));
    QTRY_VERIFY(item("Save1")->isEnabled());
    answerFileDialogCancel();
    item("Save1")->trigger();
    QCOMPARE(m_fileRequests.last().mode, FileDialogs::Mode::Save);
    QCOMPARE(m_fileRequests.last().fileName, QString());
    QCOMPARE(m_fileRequests.last().initialFolder, file("sub"));
    QCOMPARE(readAll(file("sub/TOOL.bin")), binary);
}

void DocumentFilesTest::dialogsStartInTheDocumentsFolder()
{
    QVERIFY(QDir(m_folder->path()).mkpath("one"));
    QVERIFY(QDir(m_folder->path()).mkpath("two"));
    QVERIFY(writeFile(file("one/a.txt"), "a"));
    QVERIFY(writeFile(file("two/b.txt"), "b"));
    answerFileDialog(file("one/a.txt"));
    item("Open1")->trigger();
    // Saved elsewhere, the document's folder is the new one.
    answerFileDialog(file("two/c.txt"));
    item("SaveAs1")->trigger();
    answerFileDialogCancel();
    item("Open1")->trigger();
    QCOMPARE(m_fileRequests.last().initialFolder, file("two"));
    // The name last opened lies elsewhere: it would take the dialog there.
    QCOMPARE(m_fileRequests.last().fileName, QString());
    answerFileDialogCancel();
    item("Insert1")->trigger();
    QCOMPARE(m_fileRequests.last().initialFolder, file("two"));
    answerFileDialogCancel();
    item("SaveAs1")->trigger();
    QCOMPARE(m_fileRequests.last().initialFolder, file("two"));
    QCOMPARE(m_fileRequests.last().fileName, file("two/c.txt"));
}

void DocumentFilesTest::saveAsAddsTheChosenKindsExtension_data()
{
    QTest::addColumn<int>("entry");  // of the save dialog's list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("rtf");
    // clang-format off
    QTest::newRow("Rich Text Files, bare name") << 12 << "notes" << "notes.rtf" << true;
    QTest::newRow("Text Files, bare name") << 0 << "notes" << "notes.txt" << false;
    QTest::newRow("Rich Text Files, a .txt name") << 12 << "notes.txt" << "notes.txt" << false;
    QTest::newRow("Text Files, a .rtf name") << 0 << "notes.rtf" << "notes.rtf" << true;
    QTest::newRow("All Files, bare name") << 13 << "notes" << "notes" << false;
    // clang-format on
}

void DocumentFilesTest::saveAsAddsTheChosenKindsExtension()
{
    QFETCH(int, entry);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, rtf);
    m_window->RichEdit1->setText("line one\r\nline two");
    m_window->RichEdit1->setModified(true);
    FileDialogs::Result chosen{true, m_folder->filePath(typed), false};
    chosen.filterIndex = entry;
    m_files.push_back(chosen);
    item("SaveAs1")->trigger();
    const QString path = m_folder->filePath(written);
    QCOMPARE(readAll(path).startsWith("{\\rtf"), rtf);
    QCOMPARE(m_window->documentFiles().documentName(), path);
    if (typed != written)
        QVERIFY(!QFile::exists(m_folder->filePath(typed)));

    // The name with its extension is the one asked about.
    m_files.push_back(chosen);
    answerBox(Dialogs::Answer::No);
    item("SaveAs1")->trigger();
    QCOMPARE(m_boxes.last().text, QStringLiteral("File %1 already exists. Ok to Overwrite?").arg(path));
}

void DocumentFilesTest::readOnlyBoxCountsForOneOpen()
{
    QVERIFY(writeFile(file("plain.txt"), "plain"));
    answerFileDialog(file("plain.txt"), true);
    item("Open1")->trigger();
    QVERIFY(m_window->RichEdit1->isReadOnly());
    answerFileDialog(file("plain.txt"), false);
    item("Open1")->trigger();
    QVERIFY(!m_fileRequests.last().readOnly);
    QVERIFY(!m_window->RichEdit1->isReadOnly());
}

void DocumentFilesTest::changesOnDiskAreAskedAbout_data()
{
    QTest::addColumn<QString>("change");  // what another program does to the file
    QTest::addColumn<int>("answer");      // -1: no question expected
    QTest::addColumn<QByteArray>("after");
    // clang-format off
    QTest::newRow("rewritten, Yes: the document wins") << "rewrite" << int(Dialogs::Answer::Yes) << QByteArray("mine typed");
    QTest::newRow("rewritten, No: the other program's text stays") << "rewrite" << int(Dialogs::Answer::No) << QByteArray("theirs");
    QTest::newRow("replaced by another file, Cancel") << "replace" << int(Dialogs::Answer::Cancel) << QByteArray("theirs");
    QTest::newRow("touched, Yes") << "touch" << int(Dialogs::Answer::Yes) << QByteArray("mine typed");
    QTest::newRow("deleted: made again, no question") << "delete" << -1 << QByteArray("mine typed");
    // clang-format on
}

void DocumentFilesTest::changesOnDiskAreAskedAbout()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(QByteArray, after);
    const QString path = file("shared.txt");
    QVERIFY(writeFile(path, "mine"));
    answerFileDialog(path);
    item("Open1")->trigger();
    typeAtEnd(QStringLiteral(" typed"));
    QTRY_VERIFY(item("Save1")->isEnabled());

    if (change == "rewrite") {
        QVERIFY(writeFile(path, "theirs"));
    } else if (change == "replace") {
        QVERIFY(writeFile(path + ".new", "theirs"));
        QVERIFY(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);
    } else if (change == "touch") {
        QFile touched(path);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    } else {
        QVERIFY(QFile::remove(path));
    }
    m_boxes.clear();
    if (answer >= 0)
        answerBox(Dialogs::Answer(answer));
    item("Save1")->trigger();

    QCOMPARE(m_boxes.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        QCOMPARE(m_boxes[0].kind, Dialogs::Kind::Confirmation);
        QCOMPARE(m_boxes[0].text,
                 QStringLiteral("File %1 has changed on disk since it was opened. Overwrite it with the document?")
                     .arg(path));
    }
    QCOMPARE(readAll(path), after);
    QCOMPARE(m_window->RichEdit1->isModified(), answer >= 0 && answer != int(Dialogs::Answer::Yes));
    // Once saved, the file as written is the one compared with.
    if (!m_window->RichEdit1->isModified()) {
        typeAtEnd(QStringLiteral(" again"));
        QTRY_VERIFY(item("Save1")->isEnabled());
        m_boxes.clear();
        item("Save1")->trigger();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(readAll(path), after + " again");
    }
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
