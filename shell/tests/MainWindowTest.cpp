// The main window as a user meets it: layout, menus, shortcut routing, marks,
// the status line, the clock and the hint area.

#include "editing/FindReplace.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/DocumentLayout.h"
#include "platform/system/IniFile.h"
#include "shell/MainWindow.h"
#include "shell/tests/MainWindowHarness.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTimer>
#include <QToolButton>

#include <memory>

class MainWindowTest : public MainWindowHarness {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutAsDesigned_data();
    void layoutAsDesigned();
    void menusCarryCaptionsShortcutsAndMarks_data();
    void menusCarryCaptionsShortcutsAndMarks();
    void noShortcutInQtsShortcutMap();

    void sharedShortcutReachesEditorMenuFirst();
    void optionsShortcutFromFindBoxRereadsMarks();
    void f12RunsSaveAsNeverAbout();
    void disabledSaveSwallowsCtrlS();
    void editingKeysActOnTheFocusedBox_data();
    void editingKeysActOnTheFocusedBox();
    void findKeysWorkFromTheKeyboard();
    void enterAgainInTheFindBoxFindsAgain();
    void escapeFromAMenuGivesTheFocusBack();
    void deleteKeyInDocument();

    void hideKeepsEditorMenuMark();
    void buttonLookPairsAreIndependent();
    void stayOnTopTwiceKeepsDocument();

    void statusLine_data();
    void statusLine();
    void statusLineExactAfterJumpToEnd();
    void typingMarksChangedAndEnablesSave();
    void clockShowsLocalTime();
    void hintAreaShowsHintUnderMouse();
    void calculatorOpensFromBothMenus();
    void findPanelButtonsWorkTheDocument();
    void toolbarButtonsRunTheirCommands_data();
    void toolbarButtonsRunTheirCommands();
};

void MainWindowTest::init()
{
    makeProgramFolder();
    answerMessageBoxes(Dialogs::Answer::Cancel);
    FileDialogs::setResponder([this](const FileDialogs::Request& request) {
        m_dialogsShown << (request.mode == FileDialogs::Mode::Open ? "open dialog" : "save dialog");
        return FileDialogs::Result{};
    });
    openWindow();
}

void MainWindowTest::cleanup()
{
    closeWindow();
}

void MainWindowTest::layoutAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    // clang-format off
    QTest::newRow("New button") << "SpeedButton1" << QRect(8, 16, 25, 25);
    QTest::newRow("no-action button") << "SpeedButton20" << QRect(424, 16, 25, 25);
    QTest::newRow("bold") << "SpeedButton15" << QRect(192, 48, 25, 25);
    QTest::newRow("about") << "SpeedButton24" << QRect(424, 48, 25, 25);
    QTest::newRow("font name") << "FontName" << QRect(8, 54, 121, 21);
    QTest::newRow("font size") << "FontSize" << QRect(136, 54, 31, 21);
    QTest::newRow("spin") << "UpDown1" << QRect(167, 54, 15, 21);
    QTest::newRow("find box") << "Fedit" << QRect(56, 4, 137, 21);
    QTest::newRow("replace box") << "Redit" << QRect(273, 3, 120, 21);
    QTest::newRow("start at top") << "starttop" << QRect(290, 36, 97, 17);
    QTest::newRow("Find Next") << "SpeedButton23" << QRect(400, 3, 65, 17);
    QTest::newRow("Replace Remaining") << "SpeedButton6" << QRect(400, 43, 113, 17);
    // clang-format on
}

void MainWindowTest::layoutAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto* widget = m_window->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->geometry(), geometry);

    QCOMPARE(m_window->Panel1->height(), 81);
    QCOMPARE(part<QFrame>("Panel4")->height(), 64);
    QCOMPARE(m_window->Panel2->height(), 22);
    QCOMPARE(part<QLabel>("Panel5")->width(), 100);
    QCOMPARE(m_window->Panel3->width(), 260);
    QCOMPARE(part<QFrame>("Panel6")->width(), 68);
    QCOMPARE(part<QFrame>("Panel7")->width(), 92);
    QCOMPARE(m_window->speedButtons.size(), size_t(25));
    QVERIFY(m_window->windowState() & Qt::WindowMaximized);
    QVERIFY(m_window->RichEdit1->hasFocus());
    QCOMPARE(part<QFrame>("Bevel1")->width(), m_window->frameGeometry().width());
    QCOMPARE(m_window->findChild<QToolButton*>("SpeedButton25")->text(), QStringLiteral("Replace && Find Next"));
}

void MainWindowTest::menusCarryCaptionsShortcutsAndMarks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("mark");  // -1 no mark, 0 unmarked, 1 marked

    // clang-format off
    QTest::newRow("Exit") << "Exit1" << "Exit" << "Alt+X" << -1;
    QTest::newRow("Save As") << "SaveAs1" << "Save As" << "F12" << -1;
    QTest::newRow("About") << "About1" << "About Tessaly" << "F12" << -1;
    QTest::newRow("Date") << "Date1" << "Date" << "Ctrl+F6" << -1;
    QTest::newRow("Left") << "Left1" << "Left" << "" << 1;
    QTest::newRow("Flat") << "Flat1" << "Flat" << "" << 1;
    QTest::newRow("Normal") << "Normal1" << "Normal" << "" << 0;
    QTest::newRow("Stay On Top") << "StayOnTop1" << "Stay On Top" << "Ctrl+4" << 0;
    QTest::newRow("Show Toolbar") << "ShowToolbar1" << "Show Toolbar" << "Ctrl+5" << 1;
    QTest::newRow("Read Only") << "ReadOnly1" << "Read Only" << "Ctrl+9" << 0;
    QTest::newRow("My Ip") << "MyIp1" << "My Ip" << "Alt+F1" << -1;
    QTest::newRow("popup Calculator") << "Calculator4" << "Calculator" << "Alt+F2" << -1;
    QTest::newRow("popup Delete") << "Delete2" << "Delete" << "Del" << -1;
    QTest::newRow("popup Show Hints") << "ShowHints3" << "Show Hints" << "Ctrl+6" << 1;
    QTest::newRow("popup Flat") << "Flat2" << "Flat" << "" << 1;
    QTest::newRow("popup Left") << "Left2" << "Left" << "" << 0;
    QTest::newRow("toolbar Hide") << "Hide1" << "Hide" << "" << -1;
    QTest::newRow("Control Panel page") << "TimeDateProperties2" << "Time / Date Properties" << "" << -1;
    // clang-format on
}

void MainWindowTest::menusCarryCaptionsShortcutsAndMarks()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(int, mark);
    QAction* action = m_window->menuItem(name);
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(action->isCheckable(), mark >= 0);
    if (mark >= 0)
        QCOMPARE(action->isChecked(), mark == 1);

    const QStringList titles = [this] {
        QStringList t;
        for (QAction* a : m_window->menuBar()->actions())
            t << a->text().remove(u'&');
        return t;
    }();
    QCOMPARE(titles, (QStringList{"File", "Edit", "Text", "View", "Options", "Execute", "Help"}));
}

void MainWindowTest::noShortcutInQtsShortcutMap()
{
    // With the router switched off by a focus outside the window, Qt itself
    // must not act on any item's key: a dialog of our own keeps Ctrl+N.
    QDialog other;
    auto* edit = new QLineEdit(&other);
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    m_window->RichEdit1->setText("text");
    m_window->RichEdit1->setModified(true);
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_F12);
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("text"));
    QVERIFY(m_dialogsShown.isEmpty());
}

void MainWindowTest::sharedShortcutReachesEditorMenuFirst()
{
    press(m_window->RichEdit1, Qt::Key_5, Qt::ControlModifier);
    QVERIFY(!item("ShowToolbar2")->isChecked());
    QVERIFY(item("ShowToolbar1")->isChecked());
    QVERIFY(m_window->Panel1->isHidden());

    press(m_window->RichEdit1, Qt::Key_5, Qt::ControlModifier);
    QVERIFY(item("ShowToolbar2")->isChecked());
    QVERIFY(!m_window->Panel1->isHidden());

    // Ctrl+4 from the document flips the editor menu's own Stay On Top.
    press(m_window->RichEdit1, Qt::Key_4, Qt::ControlModifier);
    QVERIFY(item("StayOnTop2")->isChecked());
    QVERIFY(!item("StayOnTop1")->isChecked());
    QVERIFY(stayingOnTop());
    press(m_window->RichEdit1, Qt::Key_4, Qt::ControlModifier);
    QVERIFY(!stayingOnTop());
}

void MainWindowTest::optionsShortcutFromFindBoxRereadsMarks()
{
    // Hide the toolbar through the toolbar menu: the menu bar's mark clears.
    item("Hide1")->trigger();
    QVERIFY(m_window->Panel1->isHidden());
    QVERIFY(!item("ShowToolbar1")->isChecked());
    // Show it through the editor menu's own mark, which was still set: the
    // mark flips off and the bar follows it, staying hidden.
    item("ShowToolbar2")->trigger();
    QVERIFY(!item("ShowToolbar2")->isChecked());
    QVERIFY(m_window->Panel1->isHidden());
    m_window->Panel1->show();
    QVERIFY(!item("ShowToolbar1")->isChecked());

    // From the find box Ctrl+5 reaches the menu bar: Options1Click first sets
    // the mark from the bar (shown), then the item flips it and hides the bar.
    press(findBox(), Qt::Key_5, Qt::ControlModifier);
    QVERIFY(!item("ShowToolbar1")->isChecked());
    QVERIFY(m_window->Panel1->isHidden());
    QVERIFY(!item("ShowToolbar2")->isChecked());
}

void MainWindowTest::f12RunsSaveAsNeverAbout()
{
    press(m_window->RichEdit1, Qt::Key_F12);
    QCOMPARE(m_dialogsShown, QStringList{"save dialog"});
    press(findBox(), Qt::Key_F12);
    QCOMPARE(m_dialogsShown, (QStringList{"save dialog", "save dialog"}));
}

void MainWindowTest::disabledSaveSwallowsCtrlS()
{
    QTest::qWait(10);
    QVERIFY(!item("Save1")->isEnabled());
    QVERIFY(!m_window->SpeedButton(3)->isEnabled());
    press(findBox(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_dialogsShown.isEmpty());
}

void MainWindowTest::editingKeysActOnTheFocusedBox_data()
{
    QTest::addColumn<QString>("box");
    // clang-format off
    QTest::newRow("find box") << "Fedit";
    QTest::newRow("replace box") << "Redit";
    QTest::newRow("font name") << "FontName";
    QTest::newRow("font size") << "FontSize";
    // clang-format on
}

void MainWindowTest::editingKeysActOnTheFocusedBox()
{
    QFETCH(QString, box);
    DocumentControl* document = m_window->RichEdit1;
    document->setText("hello world");
    document->setSelection(0, 5);
    QWidget* focus = part(box.toLatin1().constData());
    auto* combo = qobject_cast<QComboBox*>(focus);
    QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(focus);
    QVERIFY(line);
    // Two characters at least; the size box keeps a number all along.
    if (line->text().size() < 2) {
        focusOn(focus);
        line->selectAll();
        QTest::keyClicks(focus, box == "FontSize" ? "12" : "word");
    }
    const QString text = line->text();

    press(focus, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(line->selectedText(), text);
    press(focus, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
    press(focus, Qt::Key_Home);
    press(focus, Qt::Key_Delete);
    QCOMPARE(line->text(), text.mid(1));
    press(focus, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(line->text(), text);
    press(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(line->text(), text.mid(1));
    press(focus, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(line->text(), text);
    press(focus, Qt::Key_Home);
    press(focus, Qt::Key_Right, Qt::ShiftModifier);
    press(focus, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(line->text(), text.mid(1));
    QCOMPARE(QApplication::clipboard()->text(), text.left(1));
    press(focus, Qt::Key_Home);
    press(focus, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(line->text(), text);
    QCOMPARE(document->text(), QStringLiteral("hello world"));
    QCOMPARE(document->selectedText(), QStringLiteral("hello"));

    // Other keys keep their routing, and the menu's items still act on the
    // document: a click on Paste, and Ctrl+F7 through the menu bar.
    QApplication::clipboard()->setText("XY");
    focusOn(focus);
    item("Paste1")->trigger();
    QCOMPARE(document->text(), QStringLiteral("XY world"));
    QCOMPARE(line->text(), text);
    press(focus, Qt::Key_F7, Qt::ControlModifier);
    QVERIFY2(document->text().size() > 8, qPrintable(document->text()));
    QCOMPARE(line->text(), text);
}

void MainWindowTest::findKeysWorkFromTheKeyboard()
{
    DocumentControl* document = m_window->RichEdit1;
    document->setText("abc foo xyz foo");
    document->setSelection(0, 0);
    auto* searchUp = part<QCheckBox>("searchup");
    focusOn(findBox());
    QTest::keyClicks(findBox(), "foo");

    // Enter is Find Next; with Shift it looks upwards once.
    press(findBox(), Qt::Key_Return);
    QCOMPARE(document->selectionStart(), 4);
    QCOMPARE(document->selectionEnd(), 7);
    press(findBox(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(document->selectionStart(), 12);
    press(findBox(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(document->selectionStart(), 4);
    QVERIFY(!searchUp->isChecked());
    // F3 and Shift+F3 from wherever the focus is.
    press(document, Qt::Key_F3);
    QCOMPARE(document->selectionStart(), 12);
    press(part("Redit"), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(document->selectionStart(), 4);
    QVERIFY(!searchUp->isChecked());
    QVERIFY(m_dialogsShown.isEmpty());
    // With "search up" ticked, F3 goes up and the tick stays.
    searchUp->setChecked(true);
    press(findBox(), Qt::Key_F3, Qt::ShiftModifier);
    QVERIFY(searchUp->isChecked());
    QCOMPARE(m_dialogsShown, QStringList{"\"foo\" cannot be found"});

    // The find buttons come with Tab after the check boxes; Space presses one.
    press(part("starttop"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), part("SpeedButton23"));
    searchUp->setChecked(false);
    document->setSelection(0, 0);
    press(part("SpeedButton23"), Qt::Key_Space);
    QCOMPARE(document->selectionStart(), 4);

    // Escape in either box goes back to the text, the selection kept.
    for (const char* box : {"Fedit", "Redit"}) {
        focusOn(part(box));
        press(part(box), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), document);
        QCOMPARE(document->selectionStart(), 4);
    }
}

void MainWindowTest::enterAgainInTheFindBoxFindsAgain()
{
    // Keys as the user presses them, each to whatever then has the focus.
    DocumentControl* document = m_window->RichEdit1;
    document->setText("foo bar foo baz foo");
    document->setSelection(0, 0);
    focusOn(findBox());
    QTest::keyClicks(findBox(), "foo");
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
    QCOMPARE(document->text(), QStringLiteral("foo bar foo baz foo"));
    QCOMPARE(document->selectionStart(), 8);
    QCOMPARE(document->selectionEnd(), 11);
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(document->selectionStart(), 0);
    QCOMPARE(QApplication::focusWidget(), findBox());
    QVERIFY(m_dialogsShown.isEmpty());
    // After the message that nothing more is found, the box still has the
    // keys, with its text as it was.
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(m_dialogsShown, QStringList{"\"foo\" cannot be found"});
    QCOMPARE(QApplication::focusWidget(), findBox());
    QTest::keyClick(m_window->windowHandle(), Qt::Key_X);
    QCOMPARE(findBox()->text(), QStringLiteral("foox"));
    QCOMPARE(document->text(), QStringLiteral("foo bar foo baz foo"));
}

void MainWindowTest::escapeFromAMenuGivesTheFocusBack()
{
    DocumentControl* document = m_window->RichEdit1;
    focusOn(document);
    QMenuBar* bar = m_window->menuBar();
    QAction* edit = item("Edit1");
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(edit).center());
    QTRY_COMPARE(QApplication::activePopupWidget(), edit->menu());
    QTest::keyClick(edit->menu(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(m_window->focusWidget(), document);
    // Letters are typing again, not menu keys.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window->windowHandle(), Qt::Key_E);
    QTest::keyClick(m_window->windowHandle(), Qt::Key_F);
    QCOMPARE(document->text(), QStringLiteral("ef"));
    QVERIFY(!QApplication::activePopupWidget());
}

void MainWindowTest::deleteKeyInDocument()
{
    DocumentControl* document = m_window->RichEdit1;
    document->setText("abcdef");
    document->setSelection(1, 3);
    press(document, Qt::Key_Delete);
    QCOMPARE(document->text(), QStringLiteral("adef"));
    document->setSelection(1, 1);
    press(document, Qt::Key_Delete);
    QCOMPARE(document->text(), QStringLiteral("aef"));
    // The menu item on an empty selection deletes nothing.
    item("Delete1")->trigger();
    QCOMPARE(document->text(), QStringLiteral("aef"));
}

void MainWindowTest::hideKeepsEditorMenuMark()
{
    item("Hide1")->trigger();
    QVERIFY(m_window->Panel1->isHidden());
    QVERIFY(!item("ShowToolbar1")->isChecked());
    QVERIFY(item("ShowToolbar2")->isChecked());
}

void MainWindowTest::buttonLookPairsAreIndependent()
{
    auto allFlat = [this](bool flat) {
        for (QToolButton* b : m_window->speedButtons) {
            if (b->autoRaise() != flat)
                return false;
        }
        return true;
    };
    QVERIFY(allFlat(true));
    item("Normal1")->trigger();
    QVERIFY(allFlat(false));
    QVERIFY(item("Normal1")->isChecked());
    QVERIFY(!item("Flat1")->isChecked());
    QVERIFY(item("Flat2")->isChecked());
    QVERIFY(!item("Normal2")->isChecked());

    item("Flat2")->trigger();
    QVERIFY(allFlat(true));
    QVERIFY(item("Normal1")->isChecked());
    QVERIFY(item("Flat2")->isChecked());
    item("Normal2")->trigger();
    QVERIFY(allFlat(false));
    QVERIFY(item("Normal2")->isChecked());
    QVERIFY(!item("Flat2")->isChecked());
    item("Flat1")->trigger();
    QVERIFY(allFlat(true));
    QVERIFY(item("Normal2")->isChecked());
}

void MainWindowTest::stayOnTopTwiceKeepsDocument()
{
    DocumentControl* document = m_window->RichEdit1;
    document->setText("kept");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    document->setSelection(0, 2);
    document->textCursor().mergeCharFormat(bold);
    document->setModified(true);

    item("StayOnTop1")->trigger();
    QVERIFY(stayingOnTop());
    QVERIFY(item("StayOnTop1")->isChecked());
    item("StayOnTop1")->trigger();
    QVERIFY(!stayingOnTop());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->windowState() & Qt::WindowMaximized);
    QCOMPARE(document->text(), QStringLiteral("kept"));
    QVERIFY(document->isModified());
    QTextCursor at(document->document());
    at.setPosition(1);
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
}

void MainWindowTest::statusLine_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("shown");

    // clang-format off
    QTest::newRow("empty document") << "" << 0 << 0 << "1 : 1 : 0";
    QTest::newRow("two lines, caret at end") << "ab\r\nc" << 5 << 5 << "2 : 2 : 5";
    QTest::newRow("forward selection across a break") << "abc\r\ndef" << 2 << 7 << "1 : 3 : 8";
    QTest::newRow("caret at start of a later line") << "a\r\nb\r\nc" << 6 << 6 << "3 : 1 : 7";
    // clang-format on
}

void MainWindowTest::statusLine()
{
    QFETCH(QString, content);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, shown);
    m_window->RichEdit1->setText(content);
    m_window->RichEdit1->setSelection(start, end);
    QTRY_COMPARE(part<QLabel>("Panel5")->text(), shown);
    QCOMPARE(part<QLabel>("Label1")->text(), QStringLiteral("Unchanged"));
}

void MainWindowTest::statusLineExactAfterJumpToEnd()
{
    // Paragraphs of wide letters wrap into more lines than their estimates
    // say. Right after Ctrl+End the line shown may be an estimate; once the
    // paragraphs above have been measured, with no key pressed, it is the
    // exact line, and the caret is still in view.
    DocumentControl* control = document();
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QString::number(i) + QStringLiteral(" WWWWW mm").repeated(i % 5 * 6) + "\r\n";
    control->setText(text);
    QTest::keyClick(control, Qt::Key_End, Qt::ControlModifier);
    auto* layout = qobject_cast<DocumentLayout*>(control->document()->documentLayout());
    QVERIFY(layout && !layout->isComplete());
    QTRY_VERIFY_WITH_TIMEOUT(layout->isComplete(), 60000);
    QVERIFY(control->lineCount() > control->document()->blockCount());
    const QString exact = QStringLiteral("%1 : 1 : %2").arg(control->lineCount()).arg(control->textLength());
    QTRY_COMPARE(part<QLabel>("Panel5")->text(), exact);
    QVERIFY(control->viewport()->rect().contains(control->cursorRect().center()));
}

void MainWindowTest::typingMarksChangedAndEnablesSave()
{
    QTRY_COMPARE(part<QLabel>("Label1")->text(), QStringLiteral("Unchanged"));
    press(m_window->RichEdit1, Qt::Key_X);
    QTRY_COMPARE(part<QLabel>("Panel5")->text(), QStringLiteral("1 : 2 : 1"));
    QCOMPARE(part<QLabel>("Label1")->text(), QStringLiteral("Changed"));
    QVERIFY(item("Save1")->isEnabled());
    QVERIFY(m_window->SpeedButton(3)->isEnabled());
    QVERIFY(m_window->SpeedButton(10)->isEnabled());
}

void MainWindowTest::clockShowsLocalTime()
{
    // Until the clock's first tick the panel shows its design text; a window
    // made here has not been through the event loop yet. (The fixture's own
    // window may already have ticked on a slow machine.)
    {
        const std::unique_ptr<TForm1> fresh = startWindow();
        QCOMPARE(fresh->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("00:00:00"));
        fresh->RichEdit1->setModified(false);
    }
    QTRY_VERIFY_WITH_TIMEOUT(part<QLabel>("Label2")->text() != QStringLiteral("00:00:00"), 2500);
    const QString shown = part<QLabel>("Label2")->text();
    QVERIFY2(!shown.contains("UTC"), qPrintable(shown));
    QVERIFY2(shown.contains(u':'), qPrintable(shown));
}

void MainWindowTest::hintAreaShowsHintUnderMouse()
{
    // A control with a hint in another window of the program.
    QDialog other;
    auto* hinted = new QLabel("x", &other);
    hinted->setToolTip("the other window's hint");
    other.show();
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(hinted, &enter);
    QCOMPARE(m_window->Panel3->text(), QStringLiteral("the other window's hint"));
    // The main window's own controls carry no hint.
    QApplication::sendEvent(m_window->RichEdit1, &enter);
    QCOMPARE(m_window->Panel3->text(), QString());
}

void MainWindowTest::calculatorOpensFromBothMenus()
{
    for (QWidget* focus : {static_cast<QWidget*>(m_window->RichEdit1), static_cast<QWidget*>(findBox())}) {
        QString title;
        const TestSupport::ModalGuard guard(5000);
        focusOn(focus);
        // Runs inside the calculator's modal loop.
        QTimer::singleShot(0, [&title] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                title = modal->windowTitle() + "/" + modal->objectName();
                modal->close();
            }
        });
        QTest::keyClick(focus, Qt::Key_F2, Qt::AltModifier);
        QCOMPARE(title, QStringLiteral("Tessaly Calculator/TForm5"));
    }
}

void MainWindowTest::findPanelButtonsWorkTheDocument()
{
    DocumentControl* document = m_window->RichEdit1;
    document->setText("the cat and the CAT");
    document->setSelection(0, 0);
    QTest::keyClicks(findBox(), "cat");
    QTest::keyClicks(part<QLineEdit>("Redit"), "Dog");
    QTest::mouseClick(m_window->findChild<QToolButton*>("SpeedButton23"), Qt::LeftButton);
    QCOMPARE(document->selectionStart(), 4);
    QCOMPARE(document->selectionEnd(), 7);
    QVERIFY(document->hasFocus());

    QTest::mouseClick(m_window->findChild<QToolButton*>("SpeedButton6"), Qt::LeftButton);
    QCOMPARE(document->text(), QStringLiteral("the Dog and the Dog"));
    QCOMPARE(m_dialogsShown, QStringList{"\"cat\" cannot be found"});
    QVERIFY(!m_window->findPanel().isReplacingRemaining());
}

void MainWindowTest::toolbarButtonsRunTheirCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");   // the document after the click
    QTest::addColumn<int>("alignment");  // of its paragraph after the click
    QTest::addColumn<bool>("pressed");   // the button after the click
    QTest::addColumn<int>("style");      // of the selected text: 1 bold, 2 italic, 4 underline, 8 strike out
    QTest::addColumn<bool>("bullet");    // its paragraph after the click
    const int left = Qt::AlignLeft;
    // clang-format off
    QTest::newRow("cut") << "SpeedButton7" << " world" << left << false << 0 << false;
    QTest::newRow("delete") << "SpeedButton11" << " world" << left << false << 0 << false;
    QTest::newRow("align right") << "SpeedButton14" << "hello world" << int(Qt::AlignRight) << true << 0 << false;
    QTest::newRow("align center") << "SpeedButton13" << "hello world" << int(Qt::AlignHCenter) << true << 0 << false;
    QTest::newRow("align left") << "SpeedButton12" << "hello world" << left << true << 0 << false;
    QTest::newRow("bold") << "SpeedButton15" << "hello world" << left << true << 1 << false;
    QTest::newRow("italic") << "SpeedButton16" << "hello world" << left << true << 2 << false;
    QTest::newRow("underline") << "SpeedButton17" << "hello world" << left << true << 4 << false;
    QTest::newRow("strike out") << "SpeedButton18" << "hello world" << left << true << 8 << false;
    QTest::newRow("bullets") << "SpeedButton19" << "hello world" << left << true << 0 << true;
    // clang-format on
}

void MainWindowTest::toolbarButtonsRunTheirCommands()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, pressed);
    QFETCH(int, style);
    QFETCH(bool, bullet);
    DocumentControl* document = m_window->RichEdit1;
    document->setText("hello world");
    document->setSelection(0, 5);
    auto* clicked = m_window->findChild<QToolButton*>(button);
    QVERIFY(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QCOMPARE(document->text(), text);
    QCOMPARE(clicked->isChecked(), pressed);

    QTextCursor at(document->document());
    at.setPosition(1);
    const Qt::Alignment shown = at.blockFormat().alignment();
    QCOMPARE(int(shown & Qt::AlignRight     ? Qt::AlignRight
                 : shown & Qt::AlignHCenter ? Qt::AlignHCenter
                                            : Qt::AlignLeft),
             alignment);
    // Of the alignment buttons only the one clicked stays pressed; the other
    // buttons leave the group as it started.
    const QStringList group{"SpeedButton12", "SpeedButton13", "SpeedButton14"};
    for (const QString& other : group) {
        const bool expected = group.contains(button) ? other == button : other == group.first();
        QCOMPARE(part<QToolButton>(qPrintable(other))->isChecked(), expected);
    }
    const QFont font = at.charFormat().font();
    QCOMPARE(
        int((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0)),
        style);
    QCOMPARE(at.currentList() != nullptr, bullet);
    // The text after the selection keeps its own format.
    if (text == QLatin1String("hello world")) {
        at.setPosition(8);
        QVERIFY(!at.charFormat().font().bold() && !at.charFormat().font().italic());
    }
}

TESSALY_WIDGET_TEST_MAIN(MainWindowTest, QApplication)

#include "MainWindowTest.moc"
