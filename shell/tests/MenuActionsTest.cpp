// The menu items that act on the document, its files and the program's
// options, each reached through its real item and, where it has one, its
// shortcut with the document focused and with the find box focused.

#include "accessories/FileViewer.h"
#include "editing/EditCommands.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/system/IniFile.h"
#include "shell/DocumentFiles.h"
#include "shell/MainWindow.h"
#include "shell/ProgramOptions.h"
#include "shell/RecentFiles.h"
#include "shell/tests/MainWindowHarness.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <deque>
#include <functional>
#include <memory>

namespace {

// How a row reaches its command: the item itself, or a key with the focus in
// the document or in the find box.
enum class Via { Item, KeyInDocument, KeyInFindBox };

}  // namespace

// Q_DECLARE_METATYPE specialises a template of Qt's, so it has to stand at global scope, after the
// unnamed namespace has closed. It lets Via travel inside a QVariant, which is how addColumn<Via>
// and QFETCH(Via) carry it from a data row to its test.
Q_DECLARE_METATYPE(Via)

class MenuActionsTest : public MainWindowHarness {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test function and every data row, also
    // when the row failed, so no row inherits the window, the queued files or the PATH of the one
    // before.
    void init();
    void cleanup();

    void textCommands_data();
    void textCommands();
    void clearDocumentIsUndoableAndKeepsTheName();
    void clearClipboardEmptiesIt();
    void toolbarMenuShowHintsKeepsItsOwnMark();
    void findButtonSelectsTheFindText();

    void insertPutsTheFileAtTheCaret_data();
    void insertPutsTheFileAtTheCaret();
    void sendFileAttachesTheDocument_data();
    void sendFileAttachesTheDocument();
    void sendFileSavesChangesFirst();
    void sendFileNeverHandsOnANameThatCouldBeMarkup();
    void sendFileWithoutMailProgramSaysSo();
    void reopenListSurvivesARestart();
    void reopenOfAMissingFileDropsIt();

    void optionsDialogWritesAndAppliesTheBars_data();
    void optionsDialogWritesAndAppliesTheBars();
    void optionsDialogCancelChangesNothing();
    void defaultOptionsRestoreAndKeepForeignSettings();
    void defaultOptionsNeedConfirmation();
    void viewerDefaultsAreTheViewersOwn();

    void colours_data();
    void colours();
    void textColourWithoutSelectionColoursTyping();

private:
    // Runs the command of `name` as `via` says, with `key` for the key rows.
    void run(const char* name, Via via, const QKeySequence& key = {});
    // Acts on the modal dialog that the next command opens, once it runs.
    void onModal(std::function<void(QWidget*)> act);
    QString writeFixture(const QString& name, const QByteArray& bytes);
    QStringList reopenMenuFiles();

    // Text of each request that reached Dialogs, oldest first. Tests check its size as well as its
    // words, so an additional message makes them fail.
    QStringList m_messages;
    // Answers requests of kind Question only; a Confirmation gets Yes whatever is set here.
    Dialogs::Answer m_questionAnswer = Dialogs::Answer::Ok;
    // Results handed out one per file dialog, front first. A test pushes its file before it
    // triggers the command that asks for one.
    std::deque<FileDialogs::Result> m_chosenFiles;
    QList<FileDialogs::Request> m_fileDialogs;  // as asked, oldest first
    // PATH as it was before the test, since the mail tests replace it for the whole process.
    QByteArray m_path;
};

// The folder is made first and the window opened last, with both responders already in place, so
// that a dialog raised while the window opens would be answered too instead of waiting for a user.
void MenuActionsTest::init()
{
    makeProgramFolder();
    m_messages.clear();
    m_chosenFiles.clear();
    m_fileDialogs.clear();
    m_questionAnswer = Dialogs::Answer::Ok;
    m_path = qgetenv("PATH");
    // Records the text before choosing the answer, so that a refused question is counted just like
    // an accepted one.
    Dialogs::setResponder([this](const Dialogs::Request& request) {
        m_messages << request.text;
        switch (request.kind) {
        case Dialogs::Kind::Confirmation: return Dialogs::Answer::Yes;
        case Dialogs::Kind::Question: return m_questionAnswer;
        default: return Dialogs::Answer::Ok;
        }
    });
    FileDialogs::setResponder([this](const FileDialogs::Request& request) {
        m_fileDialogs << request;
        // With nothing queued, the command gets a default-constructed result. The request has been
        // recorded by then, so a test can still see that a file dialog was asked for.
        if (m_chosenFiles.empty())
            return FileDialogs::Result{};
        const FileDialogs::Result chosen = m_chosenFiles.front();
        m_chosenFiles.pop_front();
        return chosen;
    });
    openWindow();
}

// The window closes first, while the test's PATH still applies, and only then does the process get
// its own PATH back.
void MenuActionsTest::cleanup()
{
    closeWindow();
    qputenv("PATH", m_path);
}

// Only the Item way looks the name up. For the key rows the focus and the key alone have to find
// the command, and the name plays no part. A failing QVERIFY2 returns from this helper only; the
// test function goes on with the failure recorded.
void MenuActionsTest::run(const char* name, Via via, const QKeySequence& key)
{
    if (via == Via::Item) {
        QAction* action = item(name);
        QVERIFY2(action, name);
        action->trigger();
        return;
    }
    // The cast gives both branches of the conditional a common type, QWidget*, as the two getters
    // return different widget classes.
    QWidget* focus = via == Via::KeyInDocument ? static_cast<QWidget*>(document()) : findBox();
    focusOn(focus);
    QTest::keySequence(focus, key);
}

// Has to be called before the command is triggered: a modal dialog runs its own event loop and the
// trigger does not return until the dialog closes. The two timers are therefore set up beforehand
// and fire inside that loop.
void MenuActionsTest::onModal(std::function<void(QWidget*)> act)
{
    auto* guard = new QTimer(this);
    guard->setSingleShot(true);
    // If act never closes the dialog, for instance because a check in it failed, this closes
    // whatever modal dialog is still open after ten seconds, so the run goes on instead of
    // hanging. The timer deletes itself once it has fired.
    connect(guard, &QTimer::timeout, guard, [guard] {
        if (QWidget* stray = QApplication::activeModalWidget())
            stray->close();
        guard->deleteLater();
    });
    guard->start(10000);
    // A zero timer fires as soon as an event loop runs, which is the dialog's own. The function is
    // captured by value because onModal has returned by then. A failing check in here leaves the
    // lambda only.
    QTimer::singleShot(0, this, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        act(modal);
    });
}

QString MenuActionsTest::writeFixture(const QString& name, const QByteArray& bytes)
{
    const QString path = m_folder->filePath(name);
    TestSupport::writeFile(path, bytes);
    return path;
}

// Reads the paths from the actions' data and not from their labels, so the result does not depend
// on how a label is written. A missing submenu yields one odd entry, which cannot pass for an
// empty list.
QStringList MenuActionsTest::reopenMenuFiles()
{
    QMenu* menu = item("Reopen2")->menu();
    if (!menu)
        return {QStringLiteral("no submenu")};
    // Nobody opens the menu on screen, so the signal is emitted by hand to let the window bring
    // the entries up to date as it would before showing them.
    emit menu->aboutToShow();
    QStringList files;
    for (QAction* a : menu->actions()) {
        // Actions without data, such as separators or a placeholder, are not files and are left
        // out.
        if (a->data().isValid())
            files << a->data().toString();
    }
    return files;
}

// ---------------------------------------------------------------- text

void MenuActionsTest::textCommands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Via>("via");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("after");  // <date> and <time> stand for the clock's texts

    const QKeySequence none;
    // Positions count from 0 with the end exclusive: 0 to 5 is "Hello" and 6 to 11 is "World",
    // ending just before the line break. The Ä shows that case conversion reaches beyond ASCII and
    // past the first line.
    const QString mixed = QStringLiteral("Hello World\r\nÄbc");
    // clang-format off
    QTest::newRow("Clear > Document") << "Document1" << Via::Item << none << mixed << 0 << 0 << "";
    QTest::newRow("Convert > All Lowercase") << "AllLowercase1" << Via::Item << none << mixed << 0 << 0 << "hello world\r\näbc";
    QTest::newRow("Convert > All Uppercase") << "AllUppercase1" << Via::Item << none << mixed << 0 << 0 << "HELLO WORLD\r\nÄBC";
    QTest::newRow("Convert > Selected LowerCase") << "SelectedLowerCase1" << Via::Item << none << mixed << 6 << 11 << "Hello world\r\nÄbc";
    QTest::newRow("Convert > Selected Uppercase") << "SelectedUppercase1" << Via::Item << none << mixed << 0 << 5 << "HELLO World\r\nÄbc";

    const struct {
        const char* menuBar;
        const char* editorMenu;
        const char* key;
        const char* text;
    } clock[] = {{"Date1", "Date2", "Ctrl+F6", "<date>"},
                 {"Time1", "Time2", "Ctrl+F7", "<time>"},
                 {"DateAndTime1", "DateAndTime2", "Ctrl+F8", "<date> - <time>"}};
    // Three rows for each clock command: the editor menu's item, the key with the focus in the
    // document and the key with the focus in the find box. Selecting 2 to 3 in "abXcd" marks the
    // X, so the text has to replace the selection and leave "ab" and "cd" around it.
    for (const auto& c : clock) {
        const QString after = QStringLiteral("ab%1cd").arg(QString::fromLatin1(c.text));
        const QKeySequence key(QString::fromLatin1(c.key));
        QTest::addRow("editor menu %s", c.editorMenu) << c.editorMenu << Via::Item << none << "abXcd" << 2 << 3 << after;
        QTest::addRow("%s, document focused", c.key) << c.editorMenu << Via::KeyInDocument << key << "abXcd" << 2 << 3 << after;
        QTest::addRow("%s, find box focused", c.key) << c.menuBar << Via::KeyInFindBox << key << "abXcd" << 2 << 3 << after;
    }
    // clang-format on
}

void MenuActionsTest::textCommands()
{
    QFETCH(QString, name);
    QFETCH(Via, via);
    QFETCH(QKeySequence, key);
    QFETCH(QString, before);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, after);

    document()->setText(before);
    document()->setSelection(start, end);
    // Works on a copy because replace changes the string in place, and the placeholders have to be
    // there again for the second call.
    const auto expected = [&after] {
        return QString(after)
            .replace(QLatin1String("<date>"), EditCommands::shortDateText())
            .replace(QLatin1String("<time>"), EditCommands::timeText());
    };
    // The clock may move on while the command runs. The expected text is taken before and after
    // it, and either one counts as right: a minute that changes in between gives two different
    // texts, of which the document shows one.
    const QString early = expected();
    run(name.toLatin1().constData(), via, key);
    const QString late = expected();
    const QString shown = document()->text();
    QVERIFY2(shown == early || shown == late, qPrintable(shown + " / expected " + late));
    QVERIFY(document()->isModified());
}

void MenuActionsTest::clearDocumentIsUndoableAndKeepsTheName()
{
    m_window->documentFiles().setDocumentName(QStringLiteral("/somewhere/kept.txt"));
    document()->setText("some text");
    // Resets the mark so that the check after the trigger proves that clearing itself sets it.
    document()->setModified(false);
    item("Document1")->trigger();
    QCOMPARE(document()->text(), QString());
    QVERIFY(document()->isModified());
    QCOMPARE(m_window->documentFiles().documentName(), QStringLiteral("/somewhere/kept.txt"));
    // Clearing raises no question, even though text is lost, because undo brings it back.
    QVERIFY(m_messages.isEmpty());
    document()->undo();
    QCOMPARE(document()->text(), QStringLiteral("some text"));

    // A read-only document keeps its text.
    document()->setReadOnly(true);
    item("Document1")->trigger();
    QCOMPARE(document()->text(), QStringLiteral("some text"));
}

void MenuActionsTest::clearClipboardEmptiesIt()
{
    QApplication::clipboard()->setText("on the clipboard");
    item("Clipboard1")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString());
}

void MenuActionsTest::toolbarMenuShowHintsKeepsItsOwnMark()
{
    QVERIFY(item("ShowHints2")->isChecked());
    item("ShowHints2")->trigger();
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also depend on
    // the widgets around it.
    QVERIFY(m_window->Panel3->isHidden());
    QVERIFY(!item("ShowHints2")->isChecked());
    // The click took the mark off ShowHints2 alone. ShowHints3 stays checked while the panel is
    // hidden, so the two must not be tied together.
    QVERIFY(item("ShowHints3")->isChecked());
    item("ShowHints2")->trigger();
    QVERIFY(!m_window->Panel3->isHidden());
    QVERIFY(item("ShowHints2")->isChecked());
}

void MenuActionsTest::findButtonSelectsTheFindText()
{
    findBox()->setText("needle");
    focusOn(document());
    QTest::mouseClick(m_window->SpeedButton(20), Qt::LeftButton);
    // Focus may arrive only after events have been processed, so the check is retried for a while.
    QTRY_VERIFY(findBox()->hasFocus());
    QCOMPARE(findBox()->selectedText(), QStringLiteral("needle"));
    // Typed characters replace a selection. Had "needle" only been shown and not really selected,
    // the box would now hold both words.
    QTest::keyClicks(findBox(), "pin");
    QCOMPARE(findBox()->text(), QStringLiteral("pin"));
}

// ---------------------------------------------------------------- files

void MenuActionsTest::insertPutsTheFileAtTheCaret_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Via>("via");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<bool>("bold");   // the inserted text's first character
    QTest::addColumn<bool>("fixed");  // in a font whose characters are all as wide

    // The two bytes C3 A9 are é in UTF-8, and the bare line feed becomes CR LF in the document's
    // text, so the row covers decoding and line ends together.
    const QByteArray plain = "first\nsecond \xC3\xA9";
    const QString plainText = QStringLiteral("first\r\nsecond é");
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b Bold} plain}";
    // Read as Open reads it, before any open of a binary file in this run.
    const QByteArray binary("\0AB", 3);
    // The dump of the three bytes 00 41 42: an offset, the bytes in hex, padding up to the text
    // column, then the characters, with a dot for the zero byte. The length is passed to the array
    // above because a plain C string would end at that zero.
    const QString dump = ";00000  00 41 42 " + QString(45, u' ') + ".AB\r\n";
    // clang-format off
    QTest::newRow("File > Insert, plain") << "Insert1" << Via::Item << "piece.txt" << plain << plainText << false << false;
    QTest::newRow("editor menu Insert, plain") << "Insert2" << Via::Item << "piece.txt" << plain << plainText << false << false;
    QTest::newRow("Ctrl+I in the document, RTF") << "Insert1" << Via::KeyInDocument << "piece.rtf" << rtf << "Bold plain" << true << false;
    QTest::newRow("Ctrl+I in the find box, RTF") << "Insert1" << Via::KeyInFindBox << "piece.rtf" << rtf << "Bold plain" << true << false;
    QTest::newRow("editor menu Insert, RTF") << "Insert2" << Via::Item << "piece.rtf" << rtf << "Bold plain" << true << false;
    QTest::newRow("File > Insert, a binary file as its dump") << "Insert1" << Via::Item << "piece.bin" << binary << dump << false << true;
    // The same RTF bytes under a .txt name still have to arrive formatted, so the content decides
    // and not the extension.
    QTest::newRow("File > Insert, RTF markup in a text file") << "Insert1" << Via::Item << "piece.txt" << rtf << "Bold plain" << true << false;
    // clang-format on
}

void MenuActionsTest::insertPutsTheFileAtTheCaret()
{
    QFETCH(QString, name);
    QFETCH(Via, via);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, inserted);
    QFETCH(bool, bold);
    QFETCH(bool, fixed);

    const QString path = writeFixture(file, content);
    m_chosenFiles.push_back({true, path, false});
    document()->setText("abXYcd");
    document()->setModified(false);
    m_window->documentFiles().setDocumentName(QStringLiteral("/the/document.txt"));
    // Selects "XY", so the insertion has to replace it: "ab", the file's text, "cd".
    document()->setSelection(2, 4);
    run(name.toLatin1().constData(), via, QKeySequence(QStringLiteral("Ctrl+I")));

    QCOMPARE(document()->text(), "ab" + inserted + "cd");
    // The file is only read: the dialog offers no read-only box.
    QCOMPARE(m_fileDialogs.size(), 1);
    // Reads the recorded request, which exists because the size was checked just before.
    QVERIFY(!m_fileDialogs.constFirst().offersReadOnly);
    QVERIFY(document()->isModified());
    // Inserting a file must not turn the document into that file: the name stays, while the
    // modified mark checked above is set.
    QCOMPARE(m_window->documentFiles().documentName(), QStringLiteral("/the/document.txt"));
    QTextCursor at(document()->document());
    // charFormat describes the character before the cursor. The inserted text begins at 2, so
    // position 3 reads its first character, for instance the B of "Bold". The position is
    // converted because the document's own counting can differ from Qt's.
    at.setPosition(document()->toQtPosition(3));
    QCOMPARE(at.charFormat().fontWeight() >= QFont::Bold, bold);
    QCOMPARE(at.charFormat().fontFixedPitch(), fixed);
    // A single undo has to take back the whole insertion and return the replaced "XY" as well.
    document()->undo();
    QCOMPARE(document()->text(), QStringLiteral("abXYcd"));
}

void MenuActionsTest::sendFileAttachesTheDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Via>("via");
    // clang-format off
    QTest::newRow("File > Send File") << "SendFile1" << Via::Item;
    QTest::newRow("editor menu Send File") << "SendFile2" << Via::Item;
    QTest::newRow("F4 in the document") << "SendFile1" << Via::KeyInDocument;
    QTest::newRow("F4 in the find box") << "SendFile1" << Via::KeyInFindBox;
    // clang-format on
}

// A mail handler of our own on a PATH of its own: it writes its arguments, one a line.
static QString installFakeMailer(const QTemporaryDir& folder)
{
    const QString bin = folder.filePath("bin");
    QDir().mkpath(bin);
    const QString record = folder.filePath("mailer-arguments");
    const QString script = bin + "/xdg-email";
    // The arguments go to a .part file that is then renamed, so the record appears only when it is
    // complete and a test waiting for it to exist never reads half of it. The shell and mv are
    // named by full path because PATH will hold nothing but the bin folder.
    TestSupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + ".part'\n/bin/mv '" +
                                       record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
    QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Replaces PATH instead of extending it, so that no mail program installed on the machine can
    // be found by name. cleanup puts the old value back.
    qputenv("PATH", bin.toUtf8());
    return record;
}

void MenuActionsTest::sendFileAttachesTheDocument()
{
    QFETCH(QString, name);
    QFETCH(Via, via);
    const QString record = installFakeMailer(*m_folder);
    // The blanks show that the path is handed over as one argument. Split at them, it would come
    // out as several lines in the record.
    const QString path = writeFixture(QStringLiteral("letter with blanks.txt"), "Dear reader");
    m_chosenFiles.push_back({true, path, false});
    item("Open1")->trigger();
    QCOMPARE(document()->text(), QStringLiteral("Dear reader"));

    run(name.toLatin1().constData(), via, QKeySequence(Qt::Key_F4));
    QTRY_VERIFY(QFile::exists(record));
    // Exactly two arguments in this order, each ended by the line feed that the script prints.
    QCOMPARE(TestSupport::readAll(record), "--attach\n" + path.toUtf8() + "\n");
    QVERIFY(m_messages.isEmpty());
}

void MenuActionsTest::sendFileSavesChangesFirst()
{
    const QString record = installFakeMailer(*m_folder);
    const QString path = writeFixture(QStringLiteral("letter.txt"), "old");
    m_chosenFiles.push_back({true, path, false});
    item("Open1")->trigger();
    document()->setText("new words");
    document()->setModified(true);
    // Save changes? Yes: the document's own file is written.
    item("SendFile1")->trigger();
    QTRY_VERIFY(QFile::exists(record));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.at(0).startsWith("Save changes to"));
    // Checking the file's content as well as the path shows that the attachment holds the new
    // words and not the "old" that was on disk.
    QCOMPARE(TestSupport::readAll(path), QByteArray("new words"));
    QCOMPARE(TestSupport::readAll(record), "--attach\n" + path.toUtf8() + "\n");
}

void MenuActionsTest::sendFileNeverHandsOnANameThatCouldBeMarkup()
{
    // Mail programs may be started with a compose string built from the name.
    const QString record = installFakeMailer(*m_folder);
    // The quotes, commas, equals signs and the at sign are valid in a file name but fall outside
    // the characters that the check below accepts, so the document's own path cannot be what gets
    // attached.
    const QString path = writeFixture(QStringLiteral("a',to='victim@example.org',body='x.txt"), "Dear reader");
    m_chosenFiles.push_back({true, path, false});
    item("Open1")->trigger();
    item("SendFile1")->trigger();
    QTRY_VERIFY(QFile::exists(record));
    // The record ends with a line feed, which would give an empty last part; skipping it leaves
    // one entry for each argument.
    const QStringList arguments = QString::fromUtf8(TestSupport::readAll(record)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(arguments.size(), 2);
    QCOMPARE(arguments[0], QStringLiteral("--attach"));
    const QString attached = arguments[1];
    QVERIFY2(QRegularExpression("^/[A-Za-z0-9._/ -]+$").match(attached).hasMatch(), qPrintable(attached));
    QVERIFY(attached.endsWith(".txt"));
    // The attached file is a copy under a plain name, so its content is compared with the
    // document's.
    QCOMPARE(TestSupport::readAll(attached), QByteArray("Dear reader"));
    const QString folder = QFileInfo(attached).absolutePath();
    // In Qt's permission flags the two lowest hex digits stand for group and others. A folder open
    // to its owner alone has flags such as 0x7700, and masked with 0x0077 that leaves nothing.
    QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
    QVERIFY(m_messages.isEmpty());
    // The copy goes with the program.
    closeWindow();
    QVERIFY(!QFileInfo::exists(folder));
}

void MenuActionsTest::sendFileWithoutMailProgramSaysSo()
{
    const QString empty = m_folder->filePath("nothing");
    QDir().mkpath(empty);
    // PATH names a folder that exists but is empty, so the search for a mail program comes to
    // nothing on any machine.
    qputenv("PATH", empty.toUtf8());
    const QString path = writeFixture(QStringLiteral("letter.txt"), "text");
    m_chosenFiles.push_back({true, path, false});
    item("Open1")->trigger();
    item("SendFile1")->trigger();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.at(0).startsWith("No mail program is set up"), qPrintable(m_messages.at(0)));

    // A document never saved has no file to attach.
    m_messages.clear();
    item("New1")->trigger();
    // Makes sure the document has no name, so that the next message comes from the missing file
    // and not from the missing mail program.
    m_window->documentFiles().setDocumentName(QString());
    item("SendFile1")->trigger();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.at(0).contains("Save the document"));
}

void MenuActionsTest::reopenListSurvivesARestart()
{
    QCOMPARE(reopenMenuFiles(), QStringList());
    const QString first = writeFixture(QStringLiteral("first.txt"), "one");
    const QString second = writeFixture(QStringLiteral("second.txt"), "two");
    // An ampersand in a menu label marks a shortcut letter, so this name checks that the stored
    // path stays intact whatever the label needs.
    const QString saved = m_folder->filePath(QStringLiteral("saved & kept.rtf"));
    m_chosenFiles.push_back({true, first, false});
    item("Open1")->trigger();
    m_chosenFiles.push_back({true, second, false});
    item("Open1")->trigger();
    m_chosenFiles.push_back({true, saved, false});
    item("SaveAs1")->trigger();
    m_chosenFiles.push_back({true, first, false});
    item("Open1")->trigger();
    // Newest first and without duplicates. The list grows as first; second, first; saved, second,
    // first; and opening first again moves it to the front: first, saved, second. Save As counts
    // just like Open.
    const QStringList expected{first, saved, second};
    QCOMPARE(reopenMenuFiles(), expected);

    // Destroying the window drops all it held in memory, so the list read afterwards has to come
    // from the settings file.
    m_window.reset();
    openWindow();
    QCOMPARE(reopenMenuFiles(), expected);
    QCOMPARE(RecentFiles::read(settings()), expected);
    // The keys count from 1, so File2 is the entry at index 1 of the list.
    QCOMPARE(IniFile(settings()).readString("Reopen", "File2", QString()), saved);

    // Choosing an entry opens it as Open does and moves it to the front.
    QMenu* menu = item("Reopen2")->menu();
    // The menu was filled by reopenMenuFiles a few lines above, so index 1 is the saved file. The
    // pointer is fetched anew because the old window's menu is gone.
    menu->actions().at(1)->trigger();
    QCOMPARE(document()->text(), QStringLiteral("two"));
    QVERIFY(!document()->isModified());
    QCOMPARE(m_window->documentFiles().documentName(), saved);
    QCOMPARE(reopenMenuFiles(), (QStringList{saved, first, second}));
}

void MenuActionsTest::reopenOfAMissingFileDropsIt()
{
    const QString kept = writeFixture(QStringLiteral("kept.txt"), "kept");
    const QString gone = writeFixture(QStringLiteral("gone.txt"), "gone");
    // Written past the open window on purpose: the menu has to read the list again when it is
    // about to show.
    RecentFiles::write(settings(), {gone, kept});
    QFile::remove(gone);
    document()->setText("unsaved");
    document()->setModified(true);
    QCOMPARE(reopenMenuFiles(), (QStringList{gone, kept}));
    item("Reopen2")->menu()->actions().at(0)->trigger();
    // Just one message, which names the missing file. A question about the unsaved text would have
    // made two, so the file is found missing before the document is touched.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.at(0).contains(gone), qPrintable(m_messages.at(0)));
    QCOMPARE(document()->text(), QStringLiteral("unsaved"));
    QCOMPARE(reopenMenuFiles(), QStringList{kept});
}

// ---------------------------------------------------------------- options

void MenuActionsTest::optionsDialogWritesAndAppliesTheBars_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Via>("via");
    // clang-format off
    QTest::newRow("Options > Edit Tessaly Options") << "EditTessalyOptions1" << Via::Item;
    QTest::newRow("editor menu Edit Tessaly Options") << "EditTessalyOptions2" << Via::Item;
    QTest::newRow("F11 in the document") << "EditTessalyOptions2" << Via::KeyInDocument;
    QTest::newRow("F11 in the find box") << "EditTessalyOptions1" << Via::KeyInFindBox;
    // clang-format on
}

void MenuActionsTest::optionsDialogWritesAndAppliesTheBars()
{
    QFETCH(QString, name);
    QFETCH(Via, via);
    // Stored in lower case, so that the dialog has to show it, and later write it back, in
    // capitals.
    IniFile(settings()).writeString("Viewer", "Pictures", ".png.bmp");
    QString shownPictures;
    bool toolbarShownAsOn = false;
    // Capturing by reference works because the dialog's event loop runs inside the call to run
    // below, while these locals still exist.
    onModal([&](QWidget* dialog) {
        toolbarShownAsOn = dialog->findChild<QCheckBox*>("ShowToolbar")->isChecked();
        shownPictures = dialog->findChild<QLineEdit*>("Pictures")->text();
        dialog->findChild<QCheckBox*>("ShowToolbar")->setChecked(false);
        dialog->findChild<QCheckBox*>("ShowStatusbar")->setChecked(false);
        dialog->findChild<QLineEdit*>("Text")->setText(".txt.md");
        static_cast<QDialog*>(dialog)->accept();
    });
    run(name.toLatin1().constData(), via, QKeySequence(Qt::Key_F11));

    QVERIFY(toolbarShownAsOn);
    QCOMPARE(shownPictures, QStringLiteral(".PNG.BMP"));
    QVERIFY(m_window->Panel1->isHidden());
    QVERIFY(m_window->Panel2->isHidden());
    QVERIFY(!m_window->Panel3->isHidden());
    for (const char* mark : {"ShowToolbar1", "ShowToolbar2", "ShowStatusbar1", "ShowStatusbar2"})
        QVERIFY2(!item(mark)->isChecked(), mark);
    QVERIFY(item("ShowHints1")->isChecked());
    const IniFile ini(settings());
    // The "?" is returned for a missing key and matches no expected value, so a setting that was
    // never written fails the check instead of passing as a default.
    QCOMPARE(ini.readString("Appearance", "Toolbar", "?"), QStringLiteral("0"));
    QCOMPARE(ini.readString("Appearance", "StatusBar", "?"), QStringLiteral("0"));
    QCOMPARE(ini.readString("Appearance", "Hints", "?"), QStringLiteral("1"));
    QCOMPARE(ini.readString("Viewer", "Text", "?"), QStringLiteral(".TXT.MD"));
    QCOMPARE(ini.readString("Viewer", "Pictures", "?"), QStringLiteral(".PNG.BMP"));
    // Filter was neither in the file nor changed in the dialog. Accepting writes it all the same,
    // with its default value.
    QCOMPARE(ini.readString("Viewer", "Filter", "?"), ViewerSettings::defaults().filter);

    // The viewer opened afterwards works with what the dialog wrote.
    TForm9 viewer;
    QCOMPARE(viewer.TextExtensions, QStringLiteral(".TXT.MD"));
}

void MenuActionsTest::optionsDialogCancelChangesNothing()
{
    onModal([](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("ShowHints")->setChecked(false);
        static_cast<QDialog*>(dialog)->reject();
    });
    item("EditTessalyOptions1")->trigger();
    QVERIFY(!m_window->Panel3->isHidden());
    // The program folder is new for each test, so the missing file shows that neither opening the
    // window nor cancelling the dialog has written settings.
    QVERIFY(!QFile::exists(settings()));
}

void MenuActionsTest::defaultOptionsRestoreAndKeepForeignSettings()
{
    // Mixes values that the command must reset, such as Text=.FOO, with ones it must leave alone:
    // a section of its own, an unknown key inside Viewer, the window's size and the reopen list.
    TestSupport::writeFile(settings(),
                           "[Mine]\nkey=value\n[Viewer]\nText=.FOO\nForeign=kept\n"
                           "[FormSize]\nTop=42\n[Reopen]\nFile1=/a/file.txt\n");
    // Moves bars, button style and stay-on-top away from their defaults first, so that the checks
    // below cannot pass by doing nothing.
    item("Hide1")->trigger();
    item("ShowHints3")->trigger();
    item("ShowStatusbar1")->trigger();
    item("Normal1")->trigger();
    item("Normal2")->trigger();
    item("StayOnTop2")->trigger();
    QVERIFY(stayingOnTop());

    item("DefaultOptions1")->trigger();
    QCOMPARE(m_messages.size(), 1);
    for (QWidget* bar : {static_cast<QWidget*>(m_window->Panel1), static_cast<QWidget*>(m_window->Panel2),
                         static_cast<QWidget*>(m_window->Panel3)})
        QVERIFY(!bar->isHidden());
    for (const char* mark : {"ShowToolbar1", "ShowToolbar2", "ShowHints1", "ShowHints2", "ShowHints3", "ShowStatusbar1",
                             "ShowStatusbar2", "Flat1", "Flat2"})
        QVERIFY2(item(mark)->isChecked(), mark);
    for (const char* mark : {"Normal1", "Normal2", "StayOnTop1", "StayOnTop2"})
        QVERIFY2(!item(mark)->isChecked(), mark);
    for (QToolButton* button : m_window->speedButtons)
        QVERIFY(button->autoRaise());
    QVERIFY(!stayingOnTop());
    // Qt hides a window when its flags are changed, so a change to stay-on-top that does not show
    // the window again would fail here.
    QVERIFY(m_window->isVisible());

    const IniFile ini(settings());
    QCOMPARE(ini.readString("Viewer", "Text", "?"), ViewerSettings::defaults().text);
    // Compares all the viewer settings at once, as they read back from the file, after the single
    // check of Text above.
    QCOMPARE(readViewerSettings(settings()), ViewerSettings::defaults());
    QCOMPARE(ini.readString("Viewer", "Foreign", "?"), QStringLiteral("kept"));
    QCOMPARE(ini.readString("Mine", "key", "?"), QStringLiteral("value"));
    QCOMPARE(ini.readString("FormSize", "Top", "?"), QStringLiteral("42"));
    QCOMPARE(ini.readString("Reopen", "File1", "?"), QStringLiteral("/a/file.txt"));
}

void MenuActionsTest::defaultOptionsNeedConfirmation()
{
    // Refuses the question this time, so the hidden bar and the button style have to stay as they
    // were just set. The last check shows that setting them writes no file either.
    m_questionAnswer = Dialogs::Answer::Cancel;
    item("Hide1")->trigger();
    item("Normal1")->trigger();
    item("DefaultOptions1")->trigger();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_window->Panel1->isHidden());
    QVERIFY(item("Normal1")->isChecked());
    QVERIFY(!QFile::exists(settings()));
}

void MenuActionsTest::viewerDefaultsAreTheViewersOwn()
{
    // Without a settings file the viewer can only show its built-in values, so the comparison
    // keeps those in step with the defaults that the options code writes.
    QVERIFY(!QFile::exists(settings()));
    TForm9 viewer;
    const ViewerSettings defaults = ViewerSettings::defaults();
    QCOMPARE(viewer.Filter, defaults.filter);
    QCOMPARE(viewer.TextExtensions, defaults.text);
    QCOMPARE(viewer.PictureExtensions, defaults.pictures);
    QCOMPARE(viewer.MultiMedExtensions, defaults.multiMed);
    QCOMPARE(viewer.DBeesExtensions, defaults.dBees);
}

// ---------------------------------------------------------------- colours

void MenuActionsTest::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("background");
    // clang-format off
    QTest::newRow("Text > Colours > Background Color") << "BackgroundColor1" << true;
    QTest::newRow("editor menu Color > Background Color") << "BackgroundColor2" << true;
    QTest::newRow("Text > Colours > Text Color") << "TextColor1" << false;
    QTest::newRow("editor menu Color > Text Color") << "TextColor2" << false;
    // clang-format on
}

void MenuActionsTest::colours()
{
    QFETCH(QString, name);
    QFETCH(bool, background);
    const QColor chosen(0x12, 0x80, 0x40);
    document()->setText("hello world");
    document()->setSelection(0, 5);
    const QColor textBefore = QTextCursor(document()->document()).charFormat().foreground().color();

    onModal([chosen](QWidget* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        // The cast gives null for any other dialog, so this also checks that the command opens
        // Qt's colour dialog.
        QVERIFY(colours);
        colours->setCurrentColor(chosen);
        colours->accept();
    });
    item(name.toLatin1().constData())->trigger();

    // Gives the colour of the character before the position: 3 reads the first l of "hello",
    // inside the selection 0 to 5, and 8 reads the o of "world", outside it.
    auto colourAt = [this](int position) {
        QTextCursor at(document()->document());
        at.setPosition(position);
        return at.charFormat().foreground().color();
    };
    if (background) {
        // The background belongs to the document as a whole, so it is read from there, while the
        // selected text has to keep its colour.
        QCOMPARE(EditCommands::backgroundColor(*document()), chosen);
        QCOMPARE(colourAt(3), textBefore);
    } else {
        QCOMPARE(colourAt(3), chosen);
        QCOMPARE(colourAt(8), textBefore);
        QVERIFY(EditCommands::backgroundColor(*document()) != chosen);
    }

    // Cancel changes nothing.
    onModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    // Now "world" is selected, so position 8 lies inside the selection and would show a text
    // colour applied in spite of the cancel.
    document()->setSelection(6, 11);
    item(name.toLatin1().constData())->trigger();
    QCOMPARE(colourAt(8), textBefore);
}

void MenuActionsTest::textColourWithoutSelectionColoursTyping()
{
    const QColor chosen(Qt::red);
    document()->setText("ab");
    // An empty selection between a and b: there is nothing to colour, so the chosen colour has to
    // wait for the next typed character.
    document()->setSelection(1, 1);
    onModal([chosen](QWidget* dialog) {
        qobject_cast<QColorDialog*>(dialog)->setCurrentColor(chosen);
        static_cast<QDialog*>(dialog)->accept();
    });
    item("TextColor1")->trigger();
    focusOn(document());
    QTest::keyClicks(document(), "X");
    QCOMPARE(document()->text(), QStringLiteral("aXb"));
    QTextCursor at(document()->document());
    // Position 2 reads the typed X, and position 1 below reads the a before it, which must not
    // have taken the colour.
    at.setPosition(2);
    QCOMPARE(at.charFormat().foreground().color(), chosen);
    at.setPosition(1);
    QVERIFY(at.charFormat().foreground().color() != chosen);
}

TESSALY_WIDGET_TEST_MAIN(MenuActionsTest, QApplication)

#include "MenuActionsTest.moc"
