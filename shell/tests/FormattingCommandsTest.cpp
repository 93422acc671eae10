// The formatting and editing commands of the main window, each reached through
// the items a user works: menu items, context items, toolbar buttons, keys.

#include "editing/FontDialog.h"
#include "editing/Formatting.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/rtf/Rtf.h"
#include "platform/system/IniFile.h"
#include "shell/MainWindow.h"
#include "shell/tests/MainWindowHarness.h"
#include "testing/Office.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <QToolButton>

#include <memory>

class FormattingCommandsTest : public MainWindowHarness {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void integerFromText_data();
    void integerFromText();

    void styleToggles_data();
    void styleToggles();
    void caretMovesLeaveTheToolbar();
    void largerFontSizesSelectionToControlFont_data();
    void largerFontSizesSelectionToControlFont();
    void smallerFontFiveTimesFromEight();
    void typingIntoSizeBoxAppliesEachKeystroke();
    void sizeBoxTexts_data();
    void sizeBoxTexts();
    void spinStepsWithoutWrapping();
    void fontNameFromListOnly();
    void fontNamesSortedIgnoringCase();
    void colourSchemes_data();
    void colourSchemes();
    void whiteOnBlueResetsDefaultBold();
    void bulletsOnAndOff();
    void fontDialogConfirmedAndCancelled();
    void realFontDialogOffersColourAndIdleApply();
    void formattedDocumentSurvivesRtf();

    void clipboardCommandsThroughEveryItem_data();
    void clipboardCommandsThroughEveryItem();
    void conversions_data();
    void conversions();
    void convertedSelectionIsNotUndone();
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
    // Runs one command the way a row names it: "menu:Name", "button:N", "key:Ctrl+X".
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

// ---------------------------------------------------------------- the size box's numbers

void FormattingCommandsTest::integerFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("leading blanks") << "  7" << true << 7;
    QTest::newRow("plus") << "+3" << true << 3;
    QTest::newRow("minus") << "-2" << true << -2;
    QTest::newRow("hex") << "$1A" << true << 26;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("hex wraps at 32 bits") << "$FFFFFFFF" << true << -1;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("hex beyond 32 bits") << "$100000000" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("dollar only") << "$" << false << 0;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("hex digit without dollar") << "1A" << false << 0;
}

void FormattingCommandsTest::integerFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<int> parsed = ::integerFromText(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

// ---------------------------------------------------------------- style buttons

void FormattingCommandsTest::styleToggles_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("selected");
    for (bool selected : {false, true}) {
        const char* where = selected ? "selection" : "caret";
        QTest::addRow("bold, %s", where) << 15 << int(Formatting::Bold) << selected;
        QTest::addRow("italic, %s", where) << 16 << int(Formatting::Italic) << selected;
        QTest::addRow("underline, %s", where) << 17 << int(Formatting::Underline) << selected;
        QTest::addRow("strike out, %s", where) << 18 << int(Formatting::StrikeOut) << selected;
    }
}

void FormattingCommandsTest::styleToggles()
{
    QFETCH(int, number);
    QFETCH(int, style);
    QFETCH(bool, selected);
    auto styleOf = [](const QTextCharFormat& f) {
        return (f.fontWeight() >= QFont::DemiBold ? 1 : 0) | (f.fontItalic() ? 2 : 0) | (f.fontUnderline() ? 4 : 0) |
               (f.fontStrikeOut() ? 8 : 0);
    };
    document()->setText("one two");
    // The selection takes the style set of its first character: "ne t" starts plain.
    QTextCharFormat boldItalic;
    boldItalic.setFontWeight(QFont::Bold);
    boldItalic.setFontItalic(true);
    document()->setSelection(4, 7);
    document()->textCursor().mergeCharFormat(boldItalic);
    document()->setSelection(selected ? 1 : 3, selected ? 5 : 3);

    QTest::mouseClick(button(number), Qt::LeftButton);
    QVERIFY(button(number)->isChecked());
    if (selected) {
        for (int p = 1; p < 5; ++p)
            QCOMPARE(styleOf(formatAt(p)), style);
        QCOMPARE(styleOf(formatAt(5)), 3);  // past the selection
    } else {
        QCOMPARE(styleOf(document()->currentCharFormat()), style);
        QTest::keyClicks(document(), "x");
        QCOMPARE(styleOf(formatAt(3)), style);
        QCOMPARE(document()->text(), QStringLiteral("onex two"));
    }
    QTest::mouseClick(button(number), Qt::LeftButton);
    QVERIFY(!button(number)->isChecked());
    if (selected) {
        for (int p = 1; p < 5; ++p)
            QCOMPARE(styleOf(formatAt(p)), 0);
    } else {
        QCOMPARE(styleOf(document()->currentCharFormat()), 0);
    }
}

void FormattingCommandsTest::caretMovesLeaveTheToolbar()
{
    document()->setText("plain bold");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(20);
    document()->setSelection(6, 10);
    document()->textCursor().mergeCharFormat(bold);
    document()->setSelection(8, 8);
    press(document(), Qt::Key_Right);
    QVERIFY(!button(15)->isChecked());
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("8"));
}

// ---------------------------------------------------------------- larger and smaller

void FormattingCommandsTest::largerFontSizesSelectionToControlFont_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Text menu") << "menu:LargerFont1";
    QTest::newRow("context menu") << "menu:LargerFont2";
    QTest::newRow("toolbar") << "button:21";
    QTest::newRow("F9") << "key:F9";
}

void FormattingCommandsTest::largerFontSizesSelectionToControlFont()
{
    QFETCH(QString, how);
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("8"));
    document()->setText("big small");
    QTextCharFormat big;
    big.setFontPointSize(30);
    document()->setSelection(0, 3);
    document()->textCursor().mergeCharFormat(big);
    document()->setSelection(0, 5);
    run(how);
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("10"));
    QCOMPARE(document()->font().pointSize(), 10);
    for (int p = 0; p < 5; ++p)
        QCOMPARE(formatAt(p).fontPointSize(), 10.0);
    // Text without a size of its own shows the control font.
    QVERIFY(!formatAt(7).hasProperty(QTextFormat::FontPointSize));
    QCOMPARE(document()->document()->defaultFont().pointSize(), 10);
}

void FormattingCommandsTest::smallerFontFiveTimesFromEight()
{
    document()->setText("abc");
    document()->setSelection(0, 0);
    const QStringList expected{"6", "4", "2", "0", "-2"};
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        press(document(), Qt::Key_F10);
        shown << m_window->FontSize->text();
    }
    QCOMPARE(shown, expected);
    QVERIFY(m_dialogsShown.isEmpty());
    // Larger climbs back from -2 through the same numbers.
    item("LargerFont1")->trigger();
    QCOMPARE(m_window->FontSize->text(), QStringLiteral("0"));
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

void FormattingCommandsTest::sizeBoxTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("size");  // of the selection afterwards
    QTest::addColumn<QString>("message");
    const QString none;
    QTest::newRow("number") << "12" << 12.0 << none;
    QTest::newRow("hexadecimal") << "$10" << 16.0 << none;
    QTest::newRow("zero leaves the size") << "0" << 20.0 << none;
    QTest::newRow("negative leaves the size") << "-4" << 20.0 << none;
    QTest::newRow("empty") << "" << 20.0 << "'' is not a valid integer value.";
    QTest::newRow("letters") << "ab" << 20.0 << "'ab' is not a valid integer value.";
    QTest::newRow("trailing blank") << "9 " << 20.0 << "'9 ' is not a valid integer value.";
    QTest::newRow("beyond 32 bits") << "4294967296" << 20.0 << "'4294967296' is not a valid integer value.";
}

void FormattingCommandsTest::sizeBoxTexts()
{
    QFETCH(QString, text);
    QFETCH(qreal, size);
    QFETCH(QString, message);
    document()->setText("text");
    QTextCharFormat twenty;
    twenty.setFontPointSize(20);
    document()->setSelection(0, 4);
    document()->textCursor().mergeCharFormat(twenty);
    m_window->FontSize->setText(text);
    QCOMPARE(m_dialogsShown, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(m_window->FontSize->text(), text);
    QCOMPARE(formatAt(1).fontPointSize(), size);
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

void FormattingCommandsTest::fontNameFromListOnly()
{
    auto* names = part<QComboBox>("FontName");
    QVERIFY(names->count() > 0);
    document()->setText("face");
    document()->setSelection(0, 4);
    const QString family = names->itemText(names->count() - 1);
    names->setCurrentIndex(names->count() - 1);
    QCOMPARE(formatAt(1).fontFamilies().toStringList().value(0), family);
    // Typing names no entry: the face stays.
    focusOn(names);
    names->lineEdit()->selectAll();
    QTest::keyClicks(names->lineEdit(), "zz");
    QCOMPARE(formatAt(1).fontFamilies().toStringList().value(0), family);
}

void FormattingCommandsTest::fontNamesSortedIgnoringCase()
{
    auto* names = part<QComboBox>("FontName");
    QStringList listed;
    for (int i = 0; i < names->count(); ++i)
        listed << names->itemText(i);
    QStringList sorted = listed;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(listed, sorted);
    QCOMPARE(names->currentText(), QStringLiteral("MS Sans Serif"));
}

// ---------------------------------------------------------------- colour schemes

void FormattingCommandsTest::colourSchemes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("Black On Gray, menu") << "menu:BlackOnGray1" << QColor(128, 128, 128) << QColor(0, 0, 0);
    QTest::newRow("Black On Gray, context") << "menu:BlackOnGray2" << QColor(128, 128, 128) << QColor(0, 0, 0);
    QTest::newRow("White On Blue, Ctrl+3") << "findkey:Ctrl+3" << QColor(0, 0, 255) << QColor(255, 255, 255);
    QTest::newRow("White On Blue, context") << "menu:WhiteOnBlue2" << QColor(0, 0, 255) << QColor(255, 255, 255);
    QTest::newRow("Normal Colors, Ctrl+1") << "key:Ctrl+1" << QColor(255, 255, 255) << QColor(0, 0, 0);
}

void FormattingCommandsTest::colourSchemes()
{
    QFETCH(QString, how);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    document()->setText("own colour");
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    document()->setSelection(0, 3);
    document()->textCursor().mergeCharFormat(red);
    document()->setSelection(5, 5);
    run(how);
    QCOMPARE(document()->palette().color(QPalette::Base), background);
    QCOMPARE(document()->palette().color(QPalette::Text), text);
    // Text with a colour of its own keeps it; the rest shows the control font's.
    QCOMPARE(formatAt(1).foreground().color(), QColor(255, 0, 0));
    QVERIFY(!formatAt(6).hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(item("NormalColors1")->isCheckable(), false);
}

void FormattingCommandsTest::whiteOnBlueResetsDefaultBold()
{
    document()->setText("");
    QTest::mouseClick(button(15), Qt::LeftButton);
    QCOMPARE(document()->currentCharFormat().fontWeight(), int(QFont::Bold));
    item("WhiteOnBlue1")->trigger();
    QVERIFY(document()->currentCharFormat().fontWeight() < QFont::DemiBold);
    QTest::keyClicks(document(), "w");
    QVERIFY(formatAt(0).fontWeight() < QFont::DemiBold);
    QVERIFY(!formatAt(0).hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(document()->palette().color(QPalette::Text), QColor(255, 255, 255));
    QCOMPARE(document()->palette().color(QPalette::Base), QColor(0, 0, 255));
    // The button keeps what the user last set.
    QVERIFY(button(15)->isChecked());
}

// ---------------------------------------------------------------- bullets

void FormattingCommandsTest::bulletsOnAndOff()
{
    document()->setText("one\ntwo\nthree");
    QTextCursor second(document()->document()->findBlockByNumber(1));
    QTextBlockFormat wide;
    wide.setProperty(Rtf::HangingIndentProperty, 15.0);
    second.mergeBlockFormat(wide);
    document()->setSelection(1, 7);  // the first two paragraphs
    QTest::mouseClick(button(19), Qt::LeftButton);
    const QTextBlock b0 = document()->document()->findBlockByNumber(0);
    const QTextBlock b1 = document()->document()->findBlockByNumber(1);
    const QTextBlock b2 = document()->document()->findBlockByNumber(2);
    QVERIFY(b0.textList());
    QCOMPARE(b0.textList(), b1.textList());
    QCOMPARE(b0.textList()->format().style(), QTextListFormat::ListDisc);
    QVERIFY(!b2.textList());
    QCOMPARE(b0.blockFormat().property(Rtf::HangingIndentProperty).toReal(), 10.0);
    QCOMPARE(b1.blockFormat().property(Rtf::HangingIndentProperty).toReal(), 15.0);

    // Saved and read back, the bullets and their indents stay.
    QTextDocument back;
    Rtf::read(Rtf::write(*document()->document()), back);
    QVERIFY(back.findBlockByNumber(0).textList());
    QVERIFY(back.findBlockByNumber(1).textList());
    QVERIFY(!back.findBlockByNumber(2).textList());
    QCOMPARE(back.findBlockByNumber(1).blockFormat().property(Rtf::HangingIndentProperty).toReal(), 15.0);

    QTest::mouseClick(button(19), Qt::LeftButton);
    for (int n = 0; n < 3; ++n) {
        const QTextBlock b = document()->document()->findBlockByNumber(n);
        QVERIFY(!b.textList());
        QCOMPARE(b.blockFormat().property(Rtf::HangingIndentProperty).toReal(), 0.0);
    }
    QCOMPARE(document()->text(), QStringLiteral("one\r\ntwo\r\nthree"));
}

// ---------------------------------------------------------------- the font dialog

void FormattingCommandsTest::fontDialogConfirmedAndCancelled()
{
    document()->setText("abc def");
    QTextCharFormat own;
    own.setFontPointSize(14);
    own.setFontItalic(true);
    own.setForeground(QColor(0, 128, 0));
    document()->setSelection(0, 3);
    document()->textCursor().mergeCharFormat(own);

    FontDialog::Choice offered;
    bool confirm = false;
    FontDialog::setResponder([&](const FontDialog::Choice& initial) -> std::optional<FontDialog::Choice> {
        offered = initial;
        if (!confirm)
            return std::nullopt;
        QFont font(QStringLiteral("DejaVu Serif"), 22);
        font.setBold(true);
        font.setStrikeOut(true);
        return FontDialog::Choice{font, QColor(0, 0, 128)};
    });

    // Cancelled: nothing changes.
    document()->setSelection(0, 3);
    press(document(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(offered.font.pointSize(), 14);
    QVERIFY(offered.font.italic());
    QCOMPARE(offered.colour, QColor(0, 128, 0));
    QCOMPARE(formatAt(1).fontPointSize(), 14.0);

    // Confirmed: colour, face, style and size go to the selection.
    confirm = true;
    QTest::mouseClick(button(5), Qt::LeftButton);
    for (int p = 0; p < 3; ++p) {
        const QTextCharFormat f = formatAt(p);
        QCOMPARE(f.fontPointSize(), 22.0);
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        QVERIFY(f.fontStrikeOut());
        QVERIFY(!f.fontItalic());
        QCOMPARE(f.foreground().color(), QColor(0, 0, 128));
    }
    QVERIFY(!formatAt(5).hasProperty(QTextFormat::FontPointSize));
    QVERIFY(document()->hasFocus());

    // Nothing selected: the dialog shows the caret's attributes, and the
    // default attributes take the choice.
    document()->setSelection(7, 7);
    item("Font2")->trigger();
    QCOMPARE(offered.font.pointSize(), 8);
    QCOMPARE(offered.font.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(document()->currentCharFormat().fontPointSize(), 22.0);
    QCOMPARE(document()->text(), QStringLiteral("abc def"));
}

void FormattingCommandsTest::realFontDialogOffersColourAndIdleApply()
{
    document()->setText("abc");
    document()->setSelection(0, 3);
    bool sawColour = false;
    bool stayedAfterApply = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        sawColour = dialog->findChild<QComboBox*>("FontColour") != nullptr;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (QPushButton* apply = buttons ? buttons->button(QDialogButtonBox::Apply) : nullptr) {
            QTest::mouseClick(apply, Qt::LeftButton);
            stayedAfterApply = dialog->isVisible();
        }
        dialog->reject();
    });
    const TestSupport::ModalGuard guard(5000);
    item("Font1")->trigger();
    QVERIFY(sawColour);
    QVERIFY(stayedAfterApply);
    QVERIFY(!formatAt(1).hasProperty(QTextFormat::FontPointSize));
}

// ---------------------------------------------------------------- RTF

void FormattingCommandsTest::formattedDocumentSurvivesRtf()
{
    document()->setText("bold italic\nbullet\ncentred");
    document()->setSelection(0, 4);
    QTest::mouseClick(button(15), Qt::LeftButton);
    document()->setSelection(5, 11);
    QTest::mouseClick(button(16), Qt::LeftButton);
    QTest::mouseClick(button(17), Qt::LeftButton);
    m_window->FontSize->setText("14");
    m_window->SetTextColor(QColor(255, 0, 0));
    document()->setSelection(14, 14);
    QTest::mouseClick(button(19), Qt::LeftButton);
    document()->setSelection(22, 22);
    QTest::mouseClick(button(13), Qt::LeftButton);

    auto check = [](const QTextDocument& doc) {
        auto at = [&doc](int qt) {
            QTextCursor c(const_cast<QTextDocument*>(&doc));
            c.setPosition(qt + 1);
            return c.charFormat();
        };
        QCOMPARE(doc.toPlainText(), QStringLiteral("bold italic\nbullet\ncentred"));
        QVERIFY(at(0).fontWeight() >= QFont::DemiBold);
        QVERIFY(!at(0).fontItalic());
        QVERIFY(at(6).fontItalic());
        QVERIFY(at(6).fontUnderline());
        QCOMPARE(at(6).fontPointSize(), 14.0);
        QCOMPARE(at(6).foreground().color(), QColor(255, 0, 0));
        QVERIFY(at(6).fontWeight() < QFont::DemiBold);
        QVERIFY(doc.findBlockByNumber(1).textList());
        QVERIFY(!doc.findBlockByNumber(0).textList());
        QVERIFY(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHCenter);
    };
    const QByteArray rtf = Rtf::write(*document()->document());
    QTextDocument back;
    Rtf::read(rtf, back);
    check(back);
    if (QTest::currentTestFailed())
        return;

    // LibreOffice reads the file and writes it again with the same formatting.
    Office office;
    QString problem;
    QVERIFY2(office.start(&problem), qPrintable(problem));
    QVERIFY(writeFile(office.path("formatted.rtf"), rtf));
    QVERIFY2(office.convert({"formatted.rtf"}, "odt", {}, &problem), qPrintable(problem));
    QVERIFY(QFile::remove(office.path("formatted.rtf")));
    QVERIFY2(office.convert({"formatted.odt"}, "rtf:Rich Text Format", {}, &problem), qPrintable(problem));
    QTextDocument fromOffice;
    Rtf::read(readFile(office.path("formatted.rtf")), fromOffice);
    check(fromOffice);
}

// ---------------------------------------------------------------- editing commands

void FormattingCommandsTest::clipboardCommandsThroughEveryItem_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");       // "hello world" with "hello" selected, afterwards
    QTest::addColumn<QString>("clipboard");  // "XY" before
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

void FormattingCommandsTest::conversions_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plainAfter");  // the attributes went with the whole text
    QTest::newRow("All Lowercase") << "AllLowercase2" << QString::fromUtf8("mixed Ünïcode éÀ ß") << true;
    QTest::newRow("All Uppercase") << "AllUppercase2" << QString::fromUtf8("MIXED ÜNïCODE éÀ ß") << true;
    QTest::newRow("Selected LowerCase") << "SelectedLowerCase2" << QString::fromUtf8("mixed Ünïcode éÀ ß") << false;
    QTest::newRow("Selected Uppercase") << "SelectedUppercase2" << QString::fromUtf8("MIXED ÜNïCODE éÀ ß") << false;
}

void FormattingCommandsTest::conversions()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(bool, plainAfter);
    // "Mixed Ünïcode" bold and centred, the selection over "Mixed Ünïc".
    document()->setText(QString::fromUtf8("Mixed ÜnïCODE éÀ ß"));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    document()->setSelection(0, 13);
    document()->textCursor().mergeCharFormat(bold);
    QTest::mouseClick(button(13), Qt::LeftButton);
    document()->setModified(false);
    const bool whole = item.startsWith("All");
    document()->setSelection(0, whole ? 3 : 13);
    m_window->menuItem(item)->trigger();
    QCOMPARE(document()->text(), text);
    if (plainAfter) {
        QVERIFY(formatAt(1).fontWeight() < QFont::DemiBold);
        QVERIFY(!(document()->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter));
        QCOMPARE(document()->caretPosition(), 0);
        QVERIFY(document()->isModified());
    } else {
        QVERIFY(!document()->textCursor().hasSelection());
        QCOMPARE(document()->caretPosition(), 13);
        QCOMPARE(formatAt(1).fontWeight(), int(QFont::Bold));
    }
}

void FormattingCommandsTest::convertedSelectionIsNotUndone()
{
    document()->setText("");
    focusOn(document());
    QTest::keyClicks(document(), "hello world");
    document()->setSelection(0, 11);
    item("SelectedUppercase2")->trigger();
    QCOMPARE(document()->text(), QStringLiteral("HELLO WORLD"));
    QCOMPARE(document()->caretPosition(), 11);
    press(document(), Qt::Key_Z, Qt::ControlModifier);
    item("Undo1")->trigger();
    QCOMPARE(document()->text(), QStringLiteral("HELLO WORLD"));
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
    QTest::newRow("date") << "findkey:Ctrl+F6";
    QTest::newRow("time") << "menu:Time1";
    QTest::newRow("date and time") << "menu:DateAndTime1";
    QTest::newRow("paste") << "key:Ctrl+V";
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
    QTest::newRow("text colour") << "colour:red";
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
    } else if (how == "colour:red") {
        m_window->SetTextColor(Qt::red);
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
