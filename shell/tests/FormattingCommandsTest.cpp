// The formatting and editing commands as the main window wires them: each
// reached through the items a user works (menu items, context items, toolbar
// buttons, keys, the font boxes) and seen to arrive. What the commands do is
// tested beside them, in the editing subsystem's own test.

#include "editing/FontDialog.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/rtf/Rtf.h"
#include "platform/system/IniFile.h"
#include "shell/MainWindow.h"
#include "shell/tests/MainWindowHarness.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <memory>

class FormattingCommandsTest : public MainWindowHarness {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caretMovesTakeTheToolbarAlong();
    void fontSizeStepsThroughEveryWay_data();
    void fontSizeStepsThroughEveryWay();
    void typingIntoSizeBoxAppliesEachKeystroke();
    void sizeBoxReportsWhatIsNoNumber();
    void spinStepsWithoutWrapping();
    void fontBoxShowsTheControlFontAndSetsTheFace();
    void colourSchemesThroughEveryWay_data();
    void colourSchemesThroughEveryWay();
    void fontDialogThroughEveryWay_data();
    void fontDialogThroughEveryWay();

    void clipboardCommandsThroughEveryItem_data();
    void clipboardCommandsThroughEveryItem();
    void conversionsThroughTheEditorMenu_data();
    void conversionsThroughTheEditorMenu();
    void alignmentSetsStayIndependent();
    void wordWrapMarkAndBars();
    void insertIsItsOwnUndoStep_data();
    void insertIsItsOwnUndoStep();

    void readOnlyRefusesChanges_data();
    void readOnlyRefusesChanges();
    void readOnlyKeyboardSelectsAndCopies();
    void readOnlyMarkFollowsEveryPath();

private:
    QToolButton* button(int number) const { return m_window->SpeedButton(number); }
    // The character format of the character at an editor position.
    QTextCharFormat formatAt(int position) const
    {
        QTextCursor at(document()->document());
        at.setPosition(document()->toQtPosition(position) + 1);
        return at.charFormat();
    }
    // Runs one command the way a row names it: "menu:Name", "button:N",
    // "key:Ctrl+X" (the document focused), "findkey:Ctrl+X" (the find box focused).
    void run(const QString& how);
};

void FormattingCommandsTest::init()
{
    makeProgramFolder();
    answerMessageBoxes(Dialogs::Answer::No);
    FileDialogs::setResponder([](const FileDialogs::Request&) { return FileDialogs::Result{}; });
    openWindow();
}

void FormattingCommandsTest::cleanup()
{
    closeWindow();
    FontDialog::setResponder(nullptr);
}

void FormattingCommandsTest::run(const QString& how)
{
    const QString what = how.section(u':', 1);
    if (how.startsWith("menu:")) {
        QAction* action = m_window->menuItem(what);
        QVERIFY2(action, qPrintable(what));
        action->trigger();
    } else if (how.startsWith("button:")) {
        QTest::mouseClick(button(what.toInt()), Qt::LeftButton);
    } else if (how.startsWith("key:") || how.startsWith("findkey:")) {
        const QKeySequence keys(what, QKeySequence::PortableText);
        QWidget* focus = how.startsWith("find") ? part("Fedit") : static_cast<QWidget*>(document());
        focusOn(focus);
        QTest::keyClick(focus, Qt::Key(keys[0].key()), keys[0].keyboardModifiers());
    } else {
        QFAIL(qPrintable("unknown way " + how));
    }
}

// ---------------------------------------------------------------- the toolbar's font controls

void FormattingCommandsTest::caretMovesTakeTheToolbarAlong()
{
    document()->setText("plain bold");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(20);
    document()->setSelection(6, 10);
    document()->textCursor().mergeCharFormat(bold);
    document()->setSelection(2, 2);
    QVERIFY(!button(15)->isChecked());
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("8"));
    document()->setSelection(8, 8);
    press(document(), Qt::Key_Right);
    QVERIFY(button(15)->isChecked());
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("20"));
    // A click takes away the bold the button shows.
    QTest::mouseClick(button(15), Qt::LeftButton);
    QVERIFY(document()->currentCharFormat().fontWeight() < QFont::DemiBold);
    QVERIFY(!button(15)->isChecked());
    // New shows the plain text's format again.
    document()->setSelection(7, 7);
    QVERIFY(button(15)->isChecked());
    item("New1")->trigger();
    QVERIFY(!button(15)->isChecked());
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("8"));
}

void FormattingCommandsTest::fontSizeStepsThroughEveryWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("size");  // of the control font afterwards, from 8
    // clang-format off
    QTest::newRow("Larger Font, Text menu") << "menu:LargerFont1" << 10;
    QTest::newRow("Larger Font, context menu") << "menu:LargerFont2" << 10;
    QTest::newRow("Larger Font, toolbar") << "button:21" << 10;
    QTest::newRow("Larger Font, F9") << "key:F9" << 10;
    QTest::newRow("Larger Font, F9 in the find box") << "findkey:F9" << 10;
    QTest::newRow("Smaller Font, Text menu") << "menu:SmallerFont1" << 6;
    QTest::newRow("Smaller Font, context menu") << "menu:SmallerFont2" << 6;
    QTest::newRow("Smaller Font, toolbar") << "button:22" << 6;
    QTest::newRow("Smaller Font, F10") << "key:F10" << 6;
    // clang-format on
}

void FormattingCommandsTest::fontSizeStepsThroughEveryWay()
{
    QFETCH(QString, how);
    QFETCH(int, size);
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("8"));
    document()->setText("big small");
    QTextCharFormat big;
    big.setFontPointSize(30);
    document()->setSelection(0, 3);
    document()->textCursor().mergeCharFormat(big);
    document()->setSelection(0, 5);
    run(how);
    QCOMPARE(m_window->FontSize->text(), QString::number(size));
    QCOMPARE(document()->font().pointSize(), size);
    // The size box's change handler, as the window connects it, sized the selection.
    for (int p = 0; p < 5; ++p)
        QCOMPARE(formatAt(p).fontPointSize(), qreal(size));
    QVERIFY(m_dialogsShown.isEmpty());
}

void FormattingCommandsTest::typingIntoSizeBoxAppliesEachKeystroke()
{
    document()->setText("sized");
    document()->setSelection(0, 5);
    QList<qreal> applied;
    connect(document()->document(), &QTextDocument::contentsChange, this,
            [this, &applied](int, int, int) { applied << formatAt(0).fontPointSize(); });
    focusOn(m_window->FontSize);
    m_window->FontSize->selectAll();
    QTest::keyClick(m_window->FontSize, Qt::Key_1);
    QCOMPARE(formatAt(2).fontPointSize(), 1.0);
    QTest::keyClick(m_window->FontSize, Qt::Key_4);
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("14"));
    for (int p = 0; p < 5; ++p)
        QCOMPARE(formatAt(p).fontPointSize(), 14.0);
    QVERIFY(applied.contains(1.0));
}

void FormattingCommandsTest::sizeBoxReportsWhatIsNoNumber()
{
    document()->setText("text");
    document()->setSelection(0, 4);
    m_window->FontSize->setText("ab");
    QCOMPARE(m_dialogsShown, QStringList{"'ab' is not a valid integer value."});
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("ab"));
    QVERIFY(m_window->isVisible());
}

void FormattingCommandsTest::spinStepsWithoutWrapping()
{
    auto* up = part<QWidget>("UpDown1")->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(up);
    m_window->FontSize->setText("99");
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("100"));
    press(m_window->FontSize, Qt::Key_Up);
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("100"));
    m_window->FontSize->setText("1");
    press(m_window->FontSize, Qt::Key_Down);
    press(m_window->FontSize, Qt::Key_Down);
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("0"));
    press(m_window->FontSize, Qt::Key_Up);
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("1"));
}

// ---------------------------------------------------------------- font names

void FormattingCommandsTest::fontBoxShowsTheControlFontAndSetsTheFace()
{
    auto* names = part<QComboBox>("FontName");
    QCOMPARE(names->currentText(), QStringLiteral("MS Sans Serif"));
    QVERIFY(names->count() > 0);
    document()->setText("face");
    document()->setSelection(0, 4);
    const QString family = names->itemText(names->count() - 1);
    names->setCurrentIndex(names->count() - 1);
    emit names->textActivated(family);
    QCOMPARE(formatAt(1).fontFamilies().toStringList().value(0), family);
    // Typing alone applies nothing: the face stays.
    focusOn(names);
    names->lineEdit()->selectAll();
    QTest::keyClicks(names, "zz");
    QCOMPARE(formatAt(1).fontFamilies().toStringList().value(0), family);
}

// ---------------------------------------------------------------- colour schemes

void FormattingCommandsTest::colourSchemesThroughEveryWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // clang-format off
    QTest::newRow("Black On Gray, menu") << "menu:BlackOnGray1" << QColor(128, 128, 128) << QColor(0, 0, 0);
    QTest::newRow("Black On Gray, context") << "menu:BlackOnGray2" << QColor(128, 128, 128) << QColor(0, 0, 0);
    QTest::newRow("Black On Gray, Ctrl+2") << "key:Ctrl+2" << QColor(128, 128, 128) << QColor(0, 0, 0);
    QTest::newRow("White On Blue, menu") << "menu:WhiteOnBlue1" << QColor(0, 0, 255) << QColor(255, 255, 255);
    QTest::newRow("White On Blue, Ctrl+3") << "findkey:Ctrl+3" << QColor(0, 0, 255) << QColor(255, 255, 255);
    QTest::newRow("White On Blue, context") << "menu:WhiteOnBlue2" << QColor(0, 0, 255) << QColor(255, 255, 255);
    QTest::newRow("Normal Colors, menu") << "menu:NormalColors1" << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("Normal Colors, Ctrl+1") << "key:Ctrl+1" << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("Normal Colors, context") << "menu:NormalColors2" << QColor(255, 255, 255) << QColor(0, 0, 0);
    // clang-format on
}

void FormattingCommandsTest::colourSchemesThroughEveryWay()
{
    QFETCH(QString, how);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    // Another scheme first, so that the one the row asks for shows.
    item(background == QColor(128, 128, 128) ? "WhiteOnBlue1" : "BlackOnGray1")->trigger();
    QVERIFY(document()->palette().color(QPalette::Base) != background);
    document()->setText("own colour");
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    document()->setSelection(0, 3);
    document()->textCursor().mergeCharFormat(red);
    document()->setSelection(5, 5);
    run(how);
    QCOMPARE(document()->palette().color(QPalette::Base), background);
    QCOMPARE(document()->palette().color(QPalette::Text), text);
    QCOMPARE(formatAt(1).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(item("NormalColors1")->isCheckable(), false);
}

// ---------------------------------------------------------------- the font dialog

void FormattingCommandsTest::fontDialogThroughEveryWay_data()
{
    QTest::addColumn<QString>("how");
    // clang-format off
    QTest::newRow("Text menu") << "menu:Font1";
    QTest::newRow("context menu") << "menu:Font2";
    QTest::newRow("toolbar") << "button:5";
    QTest::newRow("Ctrl+F") << "key:Ctrl+F";
    QTest::newRow("Ctrl+F in the find box") << "findkey:Ctrl+F";
    // clang-format on
}

void FormattingCommandsTest::fontDialogThroughEveryWay()
{
    QFETCH(QString, how);
    document()->setText("abc def");
    document()->setSelection(0, 3);
    QStringList offered;
    FontDialog::setResponder([&offered](const FontDialog::Choice& initial) -> std::optional<FontDialog::Choice> {
        offered << initial.font.family();
        return FontDialog::Choice{QFont(QStringLiteral("DejaVu Serif"), 22), QColor(0, 0, 128)};
    });
    run(how);
    QCOMPARE(offered, QStringList{"MS Sans Serif"});
    QCOMPARE(formatAt(1).fontPointSize(), 22.0);
    QCOMPARE(formatAt(1).foreground().color(), QColor(0, 0, 128));
    QVERIFY(!formatAt(5).hasProperty(QTextFormat::FontPointSize));
    QTRY_VERIFY(document()->hasFocus());
}

// ---------------------------------------------------------------- editing commands

void FormattingCommandsTest::clipboardCommandsThroughEveryItem_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");       // "hello world" with "hello" selected, afterwards
    QTest::addColumn<QString>("clipboard");  // "XY" before
    // clang-format off
    const struct {
        const char* command;
        QStringList ways;
        const char* text;
        const char* clipboard;
    } commands[] = {
        {"cut", {"menu:Cut1", "menu:Cut2", "button:7", "key:Ctrl+X"}, " world", "hello"},
        {"copy", {"menu:Copy1", "menu:Copy2", "button:8", "key:Ctrl+C"}, "hello world", "hello"},
        {"paste", {"menu:Paste1", "menu:Paste2", "button:9", "key:Ctrl+V"}, "XY world", "XY"},
        {"delete", {"menu:Delete1", "menu:Delete2", "button:11", "key:Del"}, " world", "XY"},
        {"select all then delete", {"menu:SelectAll1", "menu:SelectAll2", "key:Ctrl+A"}, "", "XY"},
    };
    for (const auto& c : commands) {
        for (const QString& way : c.ways)
            QTest::addRow("%s, %s", c.command, qPrintable(way)) << way << c.text << c.clipboard;
    }
    // clang-format on
}

void FormattingCommandsTest::clipboardCommandsThroughEveryItem()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QApplication::clipboard()->setText("XY");
    document()->setText("hello world");
    document()->setSelection(0, 5);
    run(how);
    if (how.contains("SelectAll") || how.contains("Ctrl+A")) {
        QCOMPARE(document()->selectionStart(), 0);
        QCOMPARE(document()->selectionEnd(), 11);
        item("Delete1")->trigger();
    }
    QCOMPARE(document()->text(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void FormattingCommandsTest::conversionsThroughTheEditorMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("All Lowercase") << "AllLowercase2" << QString::fromUtf8("mixed ünïcode éà ß");
    QTest::newRow("All Uppercase") << "AllUppercase2" << QString::fromUtf8("MIXED ÜNÏCODE ÉÀ ß");
    QTest::newRow("Selected LowerCase") << "SelectedLowerCase2" << QString::fromUtf8("mixed ünïcode éÀ ß");
    QTest::newRow("Selected Uppercase") << "SelectedUppercase2" << QString::fromUtf8("MIXED ÜNÏCODE éÀ ß");
    // clang-format on
}

void FormattingCommandsTest::conversionsThroughTheEditorMenu()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    document()->setText(QString::fromUtf8("Mixed ÜnïCODE éÀ ß"));
    document()->setSelection(0, item.startsWith("All") ? 3 : 13);
    m_window->menuItem(item)->trigger();
    QCOMPARE(document()->text(), text);
}

void FormattingCommandsTest::alignmentSetsStayIndependent()
{
    document()->setText("para");
    auto alignment = [this] { return document()->document()->firstBlock().blockFormat().alignment(); };
    auto marks = [this](const char* a, const char* b, const char* c) {
        return QString("%1%2%3").arg(item(a)->isChecked()).arg(item(b)->isChecked()).arg(item(c)->isChecked());
    };
    auto pressed = [this] {
        return QString("%1%2%3").arg(button(12)->isChecked()).arg(button(13)->isChecked()).arg(button(14)->isChecked());
    };
    QCOMPARE(marks("Left1", "Right1", "Center1"), QStringLiteral("100"));
    QCOMPARE(marks("Left2", "Right2", "Center2"), QStringLiteral("000"));
    QCOMPARE(pressed(), QStringLiteral("100"));

    item("Center1")->trigger();
    QVERIFY(alignment() & Qt::AlignHCenter);
    QCOMPARE(marks("Left1", "Right1", "Center1"), QStringLiteral("001"));
    QCOMPARE(marks("Left2", "Right2", "Center2"), QStringLiteral("000"));
    QCOMPARE(pressed(), QStringLiteral("100"));

    item("Right2")->trigger();
    QVERIFY(alignment() & Qt::AlignRight);
    QCOMPARE(marks("Left1", "Right1", "Center1"), QStringLiteral("001"));
    QCOMPARE(marks("Left2", "Right2", "Center2"), QStringLiteral("010"));
    QCOMPARE(pressed(), QStringLiteral("100"));

    QTest::mouseClick(button(13), Qt::LeftButton);
    QVERIFY(alignment() & Qt::AlignHCenter);
    QCOMPARE(pressed(), QStringLiteral("010"));
    QCOMPARE(marks("Left2", "Right2", "Center2"), QStringLiteral("010"));
    // The pressed button applies its alignment again.
    item("Left1")->trigger();
    QTest::mouseClick(button(13), Qt::LeftButton);
    QVERIFY(alignment() & Qt::AlignHCenter);
    QCOMPARE(pressed(), QStringLiteral("010"));
}

void FormattingCommandsTest::wordWrapMarkAndBars()
{
    auto state = [this] {
        const bool wraps = document()->lineWrapMode() != QTextEdit::NoWrap;
        return QString("%1 %2 %3")
            .arg(wraps ? "wraps" : "no wrap")
            .arg(document()->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? "vertical bar" : "both bars")
            .arg(item("WordWrap1")->isChecked() ? "checked" : "unchecked");
    };
    const QString on = "wraps vertical bar checked";
    const QString off = "no wrap both bars unchecked";
    QCOMPARE(state(), on);
    QCOMPARE(document()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    press(document(), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(state(), off);
    item("WordWrap1")->trigger();
    QCOMPARE(state(), on);
    item("WordWrap2")->trigger();
    QCOMPARE(state(), off);
    QVERIFY(!item("WordWrap2")->isCheckable());
    press(part("Fedit"), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(state(), on);
}

void FormattingCommandsTest::insertIsItsOwnUndoStep_data()
{
    QTest::addColumn<QString>("how");
    // clang-format off
    QTest::newRow("date") << "findkey:Ctrl+F6";
    QTest::newRow("time") << "menu:Time1";
    QTest::newRow("date and time") << "menu:DateAndTime1";
    QTest::newRow("paste") << "key:Ctrl+V";
    // clang-format on
}

void FormattingCommandsTest::insertIsItsOwnUndoStep()
{
    QFETCH(QString, how);
    QApplication::clipboard()->setText("pasted");
    document()->setText("");
    focusOn(document());
    QTest::keyClicks(document(), "abc");
    run(how);
    QVERIFY(document()->text().size() > 3);
    QVERIFY(document()->text().startsWith("abc"));
    press(document(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(document()->text(), QStringLiteral("abc"));
}

// ---------------------------------------------------------------- read-only

void FormattingCommandsTest::readOnlyRefusesChanges_data()
{
    QTest::addColumn<QString>("how");
    // clang-format off
    for (const char* way : {"key:X",
                            "key:Return",
                            "key:Backspace",
                            "key:Del",
                            "key:Ctrl+X",
                            "menu:Cut1",
                            "key:Ctrl+V",
                            "button:9",
                            "menu:Delete2",
                            "key:Ctrl+Z",
                            "key:Ctrl+Shift+Z",
                            "menu:Undo1",
                            "menu:Undo2",
                            "button:10",
                            "menu:AllUppercase2",
                            "menu:AllLowercase2",
                            "menu:SelectedUppercase2",
                            "menu:SelectedLowerCase2",
                            "menu:Right1",
                            "menu:Center2",
                            "button:14",
                            "button:15",
                            "button:16",
                            "button:17",
                            "button:18",
                            "button:19",
                            "key:F9",
                            "menu:SmallerFont1",
                            "button:21",
                            "key:Ctrl+F",
                            "findkey:Ctrl+F6",
                            "menu:Time1",
                            "menu:DateAndTime1"})
        QTest::newRow(way) << QString::fromLatin1(way);
    QTest::newRow("size box") << "size:20";
    QTest::newRow("font name") << "name:last";
    // clang-format on
}

void FormattingCommandsTest::readOnlyRefusesChanges()
{
    QFETCH(QString, how);
    QApplication::clipboard()->setText("clip");
    FontDialog::setResponder([](const FontDialog::Choice&) {
        return std::optional<FontDialog::Choice>(FontDialog::Choice{QFont("DejaVu Serif", 30), QColor(Qt::red)});
    });
    document()->setText("");
    focusOn(document());
    QTest::keyClicks(document(), "Some text");
    document()->setSelection(2, 6);
    item("ReadOnly1")->trigger();
    QVERIFY(document()->isReadOnly());
    const QByteArray before = Rtf::write(*document()->document());
    const QString beforeSize = m_window->FontSize->text();
    auto state = [this] {
        QStringList s;
        for (const char* name : {"Left1", "Right1", "Center1", "Left2", "Right2", "Center2", "ReadOnly1"})
            s << QString::number(item(name)->isChecked());
        for (int n : {12, 13, 14, 15, 16, 17, 18, 19})
            s << QString::number(button(n)->isChecked());
        s << QString::number(document()->font().pointSize());
        return s.join(u' ');
    };
    const QString marks = state();

    if (how.startsWith("size:")) {
        m_window->FontSize->setText(how.mid(5));
    } else if (how == "name:last") {
        auto* names = part<QComboBox>("FontName");
        names->setCurrentIndex(names->count() - 1);
    } else {
        run(how);
    }
    QCOMPARE(document()->text(), QStringLiteral("Some text"));
    QCOMPARE(Rtf::write(*document()->document()), before);
    if (!how.startsWith("size:"))
        QCOMPARE(m_window->FontSize->text(), beforeSize);
    QCOMPARE(state(), marks);
    QVERIFY(m_dialogsShown.isEmpty());
}

void FormattingCommandsTest::readOnlyKeyboardSelectsAndCopies()
{
    document()->setText("first line\nsecond");
    document()->setSelection(0, 0);
    press(document(), Qt::Key_9, Qt::ControlModifier);
    QVERIFY(document()->isReadOnly());
    QVERIFY(item("ReadOnly1")->isChecked());
    press(document(), Qt::Key_Right);
    press(document(), Qt::Key_Right);
    QCOMPARE(document()->caretPosition(), 2);
    press(document(), Qt::Key_Right, Qt::ShiftModifier);
    press(document(), Qt::Key_Right, Qt::ShiftModifier);
    press(document(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(document()->selectedText(), QStringLiteral("rst"));
    press(document(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("rst"));
    press(document(), Qt::Key_End);
    QCOMPARE(document()->caretPosition(), 10);
    press(document(), Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(document()->selectedText(), QStringLiteral("first line"));
    press(document(), Qt::Key_Down);
    QCOMPARE(document()->lineFromChar(document()->caretPosition()), 1);
    press(document(), Qt::Key_PageUp, Qt::ShiftModifier);
    QCOMPARE(document()->selectionStart(), 0);
    press(document(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(document()->caretPosition(), 18);
    QCOMPARE(document()->text(), QStringLiteral("first line\r\nsecond"));
}

void FormattingCommandsTest::readOnlyMarkFollowsEveryPath()
{
    const QString path = m_folder->filePath("doc.txt");
    QVERIFY(TestSupport::writeFile(path, "read me"));
    bool askReadOnly = true;
    int saves = 0;
    FileDialogs::setResponder([&](const FileDialogs::Request& request) {
        const bool open = request.mode == FileDialogs::Mode::Open;
        return FileDialogs::Result{true, open ? path : m_folder->filePath(QString("saved%1.txt").arg(++saves)),
                                   askReadOnly};
    });
    auto* status = part<QLabel>("Label1");
    item("Open1")->trigger();
    QVERIFY(document()->isReadOnly());
    QVERIFY(item("ReadOnly1")->isChecked());
    QTRY_COMPARE(status->text(), QStringLiteral("Read only"));
    // The first Ctrl+9 makes it editable.
    press(document(), Qt::Key_9, Qt::ControlModifier);
    QVERIFY(!document()->isReadOnly());
    QVERIFY(!item("ReadOnly1")->isChecked());
    QTRY_COMPARE(status->text(), QStringLiteral("Unchanged"));
    // Save As with the box ticked.
    item("SaveAs1")->trigger();
    QVERIFY(document()->isReadOnly());
    QVERIFY(item("ReadOnly1")->isChecked());
    askReadOnly = false;
    item("SaveAs1")->trigger();
    QVERIFY(!document()->isReadOnly());
    QVERIFY(!item("ReadOnly1")->isChecked());
    QTRY_COMPARE(status->text(), QStringLiteral("Unchanged"));
}

TESSALY_WIDGET_TEST_MAIN(FormattingCommandsTest, QApplication)

#include "FormattingCommandsTest.moc"
