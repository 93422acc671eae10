// The character formatting and the editing commands over a real document
// control and the toolbar's font controls, driven directly: what each command
// does to the document, the default attributes, the marks and the buttons.

#include "editing/EditCommands.h"
#include "editing/FontDialog.h"
#include "editing/Formatting.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/UpDown.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/rtf/Rtf.h"
#include "testing/Office.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// The document and the toolbar's font controls in a window of their own, as
// the main window holds them. The size and name boxes' change handlers are
// connected through the error guard, as the window connects them: a command
// that sets the size box relies on its handler.
struct Toolbar {
    QWidget window;
    DocumentControl* document = new DocumentControl(&window);
    QComboBox* fontName = new QComboBox(&window);
    QLineEdit* fontSize = new QLineEdit(QStringLiteral("0"), &window);
    UpDown* fontSizeArrows = new UpDown(&window);
    QToolButton* bold = latching();
    QToolButton* italic = latching();
    QToolButton* underline = latching();
    QToolButton* strikeOut = latching();
    QToolButton* bullets = latching();
    QToolButton* alignLeft = latching();
    QToolButton* alignCenter = latching();
    QToolButton* alignRight = latching();
    // A menu's three alignment items.
    QAction* leftItem = markable();
    QAction* rightItem = markable();
    QAction* centerItem = markable();
    std::unique_ptr<Formatting> formatting;

    Toolbar()
    {
        window.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        fontName->setEditable(true);
        fontName->setInsertPolicy(QComboBox::NoInsert);
        fontSizeArrows->setBuddy(fontSize);
        auto* column = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{fontName, fontSize, fontSizeArrows, document})
            column->addWidget(w);
        formatting = std::make_unique<Formatting>(Formatting::Controls{document, fontName, fontSize, fontSizeArrows,
                                                                       bold, italic, underline, strikeOut, bullets,
                                                                       alignLeft, alignCenter, alignRight});
        QObject::connect(fontSize, &QLineEdit::textChanged, &window,
                         Dialogs::guarded(&window, [this] { formatting->fontSizeChanged(); }));
        formatting->showSelectionFormat();
        formatting->fillFontNames();
    }

    // A click on a latching button: it flips, then its command runs.
    void click(QToolButton* button, void (Formatting::*command)())
    {
        button->toggle();
        (formatting.get()->*command)();
    }
    void clickAlignment(QToolButton* button)
    {
        button->toggle();
        EditCommands::alignFromButtons(*document, {alignLeft, alignCenter, alignRight}, button);
    }
    void chooseAlignment(QAction* item)
    {
        EditCommands::alignFromMenu(*document, {leftItem, rightItem, centerItem}, item);
    }

    // The character format of the character at an editor position.
    QTextCharFormat formatAt(int position) const
    {
        QTextCursor at(document->document());
        at.setPosition(document->toQtPosition(position) + 1);
        return at.charFormat();
    }
    void mergeInto(int start, int end, const QTextCharFormat& format)
    {
        document->setSelection(start, end);
        document->textCursor().mergeCharFormat(format);
    }

private:
    QToolButton* latching()
    {
        auto* button = new QToolButton(&window);
        button->setCheckable(true);
        return button;
    }
    QAction* markable()
    {
        auto* item = new QAction(&window);
        item->setCheckable(true);
        return item;
    }
};

int styleOf(const QTextCharFormat& f)
{
    return (f.fontWeight() >= QFont::DemiBold ? Formatting::Bold : 0) | (f.fontItalic() ? Formatting::Italic : 0) |
           (f.fontUnderline() ? Formatting::Underline : 0) | (f.fontStrikeOut() ? Formatting::StrikeOut : 0);
}

using Command = std::function<void(Toolbar&)>;

}  // namespace

Q_DECLARE_METATYPE(Command)

class FormattingEditingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void integerFromText_data();
    void integerFromText();

    void styleToggles_data();
    void styleToggles();
    void largerFontSizesSelectionToControlFont();
    void smallerFontFiveTimesFromEight();
    void sizeBoxTexts_data();
    void sizeBoxTexts();
    void fontNameFromListOnly();
    void fontNamesSortedIgnoringCase();
    void colourSchemes_data();
    void colourSchemes();
    void whiteOnBlueResetsDefaultBold();
    void bulletsOnAndOff();
    void fontDialogConfirmedAndCancelled();
    void realFontDialogOffersColourAndIdleApply();
    void formattedDocumentSurvivesRtf();

    void clipboardCommands_data();
    void clipboardCommands();
    void conversions_data();
    void conversions();
    void convertedSelectionIsOneUndoStep();
    void alignmentMarksTheChosenAndPressesTheClicked();
    void wordWrapSwitchesTheBars();
    void insertIsItsOwnUndoStep_data();
    void insertIsItsOwnUndoStep();

    void readOnlyRefusesChanges_data();
    void readOnlyRefusesChanges();

private:
    DocumentControl* document() const { return m_toolbar->document; }

    std::unique_ptr<Toolbar> m_toolbar;
    QStringList m_messages;
};

void FormattingEditingTest::init()
{
    m_messages.clear();
    Dialogs::setResponder([this](const Dialogs::Request& request) {
        m_messages << request.text;
        return Dialogs::Answer::Ok;
    });
    m_toolbar = std::make_unique<Toolbar>();
    m_toolbar->window.show();
    QVERIFY(QTest::qWaitForWindowActive(&m_toolbar->window));
}

void FormattingEditingTest::cleanup()
{
    m_toolbar.reset();
    Dialogs::setResponder(nullptr);
    FontDialog::setResponder(nullptr);
}

// ---------------------------------------------------------------- the size box's numbers

void FormattingEditingTest::integerFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    // clang-format off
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
    // clang-format on
}

void FormattingEditingTest::integerFromText()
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

void FormattingEditingTest::styleToggles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("selected");
    // clang-format off
    for (bool selected : {false, true}) {
        const char* where = selected ? "selection" : "caret";
        QTest::addRow("bold, %s", where) << int(Formatting::Bold) << selected;
        QTest::addRow("italic, %s", where) << int(Formatting::Italic) << selected;
        QTest::addRow("underline, %s", where) << int(Formatting::Underline) << selected;
        QTest::addRow("strike out, %s", where) << int(Formatting::StrikeOut) << selected;
    }
    // clang-format on
}

void FormattingEditingTest::styleToggles()
{
    QFETCH(int, style);
    QFETCH(bool, selected);
    Toolbar& t = *m_toolbar;
    QToolButton* button = style == Formatting::Bold        ? t.bold
                          : style == Formatting::Italic    ? t.italic
                          : style == Formatting::Underline ? t.underline
                                                           : t.strikeOut;
    auto command = style == Formatting::Bold        ? &Formatting::toggleBold
                   : style == Formatting::Italic    ? &Formatting::toggleItalic
                   : style == Formatting::Underline ? &Formatting::toggleUnderline
                                                    : &Formatting::toggleStrikeOut;
    document()->setText("one two");
    // The selection takes the style set of its first character: "ne t" starts plain.
    QTextCharFormat boldItalic;
    boldItalic.setFontWeight(QFont::Bold);
    boldItalic.setFontItalic(true);
    t.mergeInto(4, 7, boldItalic);
    document()->setSelection(selected ? 1 : 3, selected ? 5 : 3);

    t.click(button, command);
    QVERIFY(button->isChecked());
    if (selected) {
        for (int p = 1; p < 5; ++p)
            QCOMPARE(styleOf(t.formatAt(p)), style);
        QCOMPARE(styleOf(t.formatAt(5)), Formatting::Bold | Formatting::Italic);  // past the selection
    } else {
        QCOMPARE(styleOf(document()->currentCharFormat()), style);
        QTest::keyClicks(document(), "x");
        QCOMPARE(styleOf(t.formatAt(3)), style);
        QCOMPARE(document()->text(), QStringLiteral("onex two"));
    }
    t.click(button, command);
    QVERIFY(!button->isChecked());
    if (selected) {
        for (int p = 1; p < 5; ++p)
            QCOMPARE(styleOf(t.formatAt(p)), 0);
    } else {
        QCOMPARE(styleOf(document()->currentCharFormat()), 0);
    }
}

// ---------------------------------------------------------------- larger and smaller

void FormattingEditingTest::largerFontSizesSelectionToControlFont()
{
    Toolbar& t = *m_toolbar;
    QCOMPARE(t.fontSize->text(), QStringLiteral("8"));
    document()->setText("big small");
    QTextCharFormat big;
    big.setFontPointSize(30);
    t.mergeInto(0, 3, big);
    document()->setSelection(0, 5);
    t.formatting->largerFont();
    QCOMPARE(t.fontSize->text(), QStringLiteral("10"));
    QCOMPARE(document()->font().pointSize(), 10);
    for (int p = 0; p < 5; ++p)
        QCOMPARE(t.formatAt(p).fontPointSize(), 10.0);
    // Text without a size of its own shows the control font.
    QVERIFY(!t.formatAt(7).hasProperty(QTextFormat::FontPointSize));
    QCOMPARE(document()->document()->defaultFont().pointSize(), 10);
}

void FormattingEditingTest::smallerFontFiveTimesFromEight()
{
    Toolbar& t = *m_toolbar;
    document()->setText("abc");
    document()->setSelection(0, 0);
    const QStringList expected{"6", "4", "2", "0", "-2"};
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        t.formatting->smallerFont();
        shown << t.fontSize->text();
    }
    QCOMPARE(shown, expected);
    QVERIFY(m_messages.isEmpty());
    // Larger climbs back from -2 through the same numbers.
    t.formatting->largerFont();
    QCOMPARE(t.fontSize->text(), QStringLiteral("0"));
}

void FormattingEditingTest::sizeBoxTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("size");  // of the selection afterwards
    QTest::addColumn<QString>("message");
    const QString none;
    // clang-format off
    QTest::newRow("number") << "12" << 12.0 << none;
    QTest::newRow("hexadecimal") << "$10" << 16.0 << none;
    QTest::newRow("zero leaves the size") << "0" << 20.0 << none;
    QTest::newRow("negative leaves the size") << "-4" << 20.0 << none;
    QTest::newRow("empty") << "" << 20.0 << "'' is not a valid integer value.";
    QTest::newRow("letters") << "ab" << 20.0 << "'ab' is not a valid integer value.";
    QTest::newRow("trailing blank") << "9 " << 20.0 << "'9 ' is not a valid integer value.";
    QTest::newRow("beyond 32 bits") << "4294967296" << 20.0 << "'4294967296' is not a valid integer value.";
    // clang-format on
}

void FormattingEditingTest::sizeBoxTexts()
{
    QFETCH(QString, text);
    QFETCH(qreal, size);
    QFETCH(QString, message);
    Toolbar& t = *m_toolbar;
    document()->setText("text");
    QTextCharFormat twenty;
    twenty.setFontPointSize(20);
    t.mergeInto(0, 4, twenty);
    t.fontSize->setText(text);
    QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(t.fontSize->text(), text);
    QCOMPARE(t.formatAt(1).fontPointSize(), size);
}

// ---------------------------------------------------------------- font names

void FormattingEditingTest::fontNameFromListOnly()
{
    Toolbar& t = *m_toolbar;
    QVERIFY(t.fontName->count() > 0);
    document()->setText("face");
    document()->setSelection(0, 4);
    const QString family = t.fontName->itemText(t.fontName->count() - 1);
    t.fontName->setCurrentIndex(t.fontName->count() - 1);
    emit t.fontName->textActivated(family);
    QCOMPARE(t.formatAt(1).fontFamilies().toStringList().value(0), family);
    // Typed text alone applies nothing: the face stays.
    t.fontName->setEditText(QStringLiteral("zz"));
    QCOMPARE(t.fontName->currentText(), QStringLiteral("zz"));
    QCOMPARE(t.formatAt(1).fontFamilies().toStringList().value(0), family);
}

void FormattingEditingTest::fontNamesSortedIgnoringCase()
{
    Toolbar& t = *m_toolbar;
    QStringList listed;
    for (int i = 0; i < t.fontName->count(); ++i)
        listed << t.fontName->itemText(i);
    QVERIFY(!listed.isEmpty());
    QStringList sorted = listed;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(listed, sorted);
    // Filling the list keeps the face the box showed.
    QCOMPARE(t.fontName->currentText(), QStringLiteral("MS Sans Serif"));
}

// ---------------------------------------------------------------- colour schemes

void FormattingEditingTest::colourSchemes_data()
{
    QTest::addColumn<Command>("scheme");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // clang-format off
    QTest::newRow("Black On Gray") << Command([](Toolbar& t) { t.formatting->blackOnGray(); }) << QColor(128, 128, 128) << QColor(0, 0, 0);
    QTest::newRow("White On Blue") << Command([](Toolbar& t) { t.formatting->whiteOnBlue(); }) << QColor(0, 0, 255) << QColor(255, 255, 255);
    QTest::newRow("Normal Colors after White On Blue") << Command([](Toolbar& t) { t.formatting->whiteOnBlue(); t.formatting->normalColors(); }) << QColor(255, 255, 255) << QColor(0, 0, 0);
    // clang-format on
}

void FormattingEditingTest::colourSchemes()
{
    QFETCH(Command, scheme);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    Toolbar& t = *m_toolbar;
    document()->setText("own colour");
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    t.mergeInto(0, 3, red);
    document()->setSelection(5, 5);
    scheme(t);
    QCOMPARE(document()->palette().color(QPalette::Base), background);
    QCOMPARE(document()->palette().color(QPalette::Text), text);
    QCOMPARE(t.formatting->controlFont().colour, text);
    // Text with a colour of its own keeps it; the rest shows the control font's.
    QCOMPARE(t.formatAt(1).foreground().color(), QColor(255, 0, 0));
    QVERIFY(!t.formatAt(6).hasProperty(QTextFormat::ForegroundBrush));
}

void FormattingEditingTest::whiteOnBlueResetsDefaultBold()
{
    Toolbar& t = *m_toolbar;
    document()->setText("");
    t.click(t.bold, &Formatting::toggleBold);
    QCOMPARE(document()->currentCharFormat().fontWeight(), int(QFont::Bold));
    t.formatting->whiteOnBlue();
    QVERIFY(document()->currentCharFormat().fontWeight() < QFont::DemiBold);
    QTest::keyClicks(document(), "w");
    QVERIFY(t.formatAt(0).fontWeight() < QFont::DemiBold);
    QVERIFY(!t.formatAt(0).hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(document()->palette().color(QPalette::Text), QColor(255, 255, 255));
    QCOMPARE(document()->palette().color(QPalette::Base), QColor(0, 0, 255));
    // The button shows what typed text now gets.
    QVERIFY(!t.bold->isChecked());
}

// ---------------------------------------------------------------- bullets

void FormattingEditingTest::bulletsOnAndOff()
{
    Toolbar& t = *m_toolbar;
    document()->setText("one\ntwo\nthree");
    QTextCursor second(document()->document()->findBlockByNumber(1));
    QTextBlockFormat wide;
    wide.setProperty(Rtf::HangingIndentProperty, 15.0);
    second.mergeBlockFormat(wide);
    document()->setSelection(1, 7);  // the first two paragraphs
    t.click(t.bullets, &Formatting::toggleBullets);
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

    t.click(t.bullets, &Formatting::toggleBullets);
    for (int n = 0; n < 3; ++n) {
        const QTextBlock b = document()->document()->findBlockByNumber(n);
        QVERIFY(!b.textList());
        QCOMPARE(b.blockFormat().property(Rtf::HangingIndentProperty).toReal(), 0.0);
    }
    QCOMPARE(document()->text(), QStringLiteral("one\r\ntwo\r\nthree"));
}

// ---------------------------------------------------------------- the font dialog

void FormattingEditingTest::fontDialogConfirmedAndCancelled()
{
    Toolbar& t = *m_toolbar;
    document()->setText("abc def");
    QTextCharFormat own;
    own.setFontPointSize(14);
    own.setFontItalic(true);
    own.setForeground(QColor(0, 128, 0));
    t.mergeInto(0, 3, own);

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
    t.formatting->chooseFont();
    QCOMPARE(offered.font.pointSize(), 14);
    QVERIFY(offered.font.italic());
    QCOMPARE(offered.colour, QColor(0, 128, 0));
    QCOMPARE(t.formatAt(1).fontPointSize(), 14.0);

    // Confirmed: colour, face, style and size go to the selection.
    confirm = true;
    t.fontName->setFocus();
    t.formatting->chooseFont();
    for (int p = 0; p < 3; ++p) {
        const QTextCharFormat f = t.formatAt(p);
        QCOMPARE(f.fontPointSize(), 22.0);
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        QVERIFY(f.fontStrikeOut());
        QVERIFY(!f.fontItalic());
        QCOMPARE(f.foreground().color(), QColor(0, 0, 128));
    }
    QVERIFY(!t.formatAt(5).hasProperty(QTextFormat::FontPointSize));
    QTRY_VERIFY(document()->hasFocus());

    // Nothing selected: the dialog shows the caret's attributes, and the
    // default attributes take the choice.
    document()->setSelection(7, 7);
    t.formatting->chooseFont();
    QCOMPARE(offered.font.pointSize(), 8);
    QCOMPARE(offered.font.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(document()->currentCharFormat().fontPointSize(), 22.0);
    QCOMPARE(document()->text(), QStringLiteral("abc def"));
}

void FormattingEditingTest::realFontDialogOffersColourAndIdleApply()
{
    Toolbar& t = *m_toolbar;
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
    t.formatting->chooseFont();
    QVERIFY(sawColour);
    QVERIFY(stayedAfterApply);
    QVERIFY(!t.formatAt(1).hasProperty(QTextFormat::FontPointSize));
}

// ---------------------------------------------------------------- RTF

void FormattingEditingTest::formattedDocumentSurvivesRtf()
{
    Toolbar& t = *m_toolbar;
    document()->setText("bold italic\nbullet\ncentred");
    document()->setSelection(0, 4);
    t.click(t.bold, &Formatting::toggleBold);
    document()->setSelection(5, 11);
    t.click(t.italic, &Formatting::toggleItalic);
    t.click(t.underline, &Formatting::toggleUnderline);
    t.fontSize->setText("14");
    t.formatting->setTextColor(QColor(255, 0, 0));
    document()->setSelection(14, 14);
    t.click(t.bullets, &Formatting::toggleBullets);
    document()->setSelection(22, 22);
    t.clickAlignment(t.alignCenter);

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

void FormattingEditingTest::clipboardCommands_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("text");       // "hello world" with "hello" selected, afterwards
    QTest::addColumn<QString>("clipboard");  // "XY" before
    QTest::addColumn<int>("selectionEnd");
    // clang-format off
    QTest::newRow("cut") << Command([](Toolbar& t) { EditCommands::cut(*t.document); }) << " world" << "hello" << 0;
    QTest::newRow("copy") << Command([](Toolbar& t) { EditCommands::copy(*t.document); }) << "hello world" << "hello" << 5;
    QTest::newRow("paste") << Command([](Toolbar& t) { EditCommands::paste(*t.document); }) << "XY world" << "XY" << 2;
    QTest::newRow("delete") << Command([](Toolbar& t) { EditCommands::deleteSelection(*t.document); }) << " world" << "XY" << 0;
    QTest::newRow("select all") << Command([](Toolbar& t) { EditCommands::selectAll(*t.document); }) << "hello world" << "XY" << 11;
    // clang-format on
}

void FormattingEditingTest::clipboardCommands()
{
    QFETCH(Command, command);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(int, selectionEnd);
    QApplication::clipboard()->setText("XY");
    document()->setText("hello world");
    document()->setSelection(0, 5);
    command(*m_toolbar);
    QCOMPARE(document()->text(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QCOMPARE(document()->selectionEnd(), selectionEnd);
}

void FormattingEditingTest::conversions_data()
{
    QTest::addColumn<bool>("whole");  // the whole document, or the selection
    QTest::addColumn<int>("letterCase");
    QTest::addColumn<QString>("text");
    const int lower = int(EditCommands::LetterCase::Lower);
    const int upper = int(EditCommands::LetterCase::Upper);
    // clang-format off
    QTest::newRow("All Lowercase") << true << lower << QString::fromUtf8("mixed ünïcode éà ß");
    QTest::newRow("All Uppercase") << true << upper << QString::fromUtf8("MIXED ÜNÏCODE ÉÀ ß");
    QTest::newRow("Selected LowerCase") << false << lower << QString::fromUtf8("mixed ünïcode éÀ ß");
    QTest::newRow("Selected Uppercase") << false << upper << QString::fromUtf8("MIXED ÜNÏCODE éÀ ß");
    // clang-format on
}

void FormattingEditingTest::conversions()
{
    QFETCH(bool, whole);
    QFETCH(int, letterCase);
    QFETCH(QString, text);
    Toolbar& t = *m_toolbar;
    // "Mixed Ünïcode" bold and centred, the selection over "Mixed Ünïc".
    document()->setText(QString::fromUtf8("Mixed ÜnïCODE éÀ ß"));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    t.mergeInto(0, 13, bold);
    EditCommands::alignSelectedParagraphs(*document(), Qt::AlignHCenter);
    document()->setModified(false);
    document()->setSelection(0, whole ? 3 : 13);
    if (whole)
        EditCommands::convertDocument(*document(), EditCommands::LetterCase(letterCase));
    else
        EditCommands::convertSelection(*document(), EditCommands::LetterCase(letterCase));
    QCOMPARE(document()->text(), text);
    if (whole) {
        // The attributes went with the whole text.
        QVERIFY(t.formatAt(1).fontWeight() < QFont::DemiBold);
        QVERIFY(!(document()->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter));
        QCOMPARE(document()->caretPosition(), 0);
        QVERIFY(document()->isModified());
    } else {
        QVERIFY(!document()->textCursor().hasSelection());
        QCOMPARE(document()->caretPosition(), 13);
        QCOMPARE(t.formatAt(1).fontWeight(), int(QFont::Bold));
    }
}

void FormattingEditingTest::convertedSelectionIsOneUndoStep()
{
    document()->setText("");
    document()->setFocus();
    QTRY_VERIFY(document()->hasFocus());
    QTest::keyClicks(document(), "hello world");
    document()->setSelection(0, 11);
    EditCommands::convertSelection(*document(), EditCommands::LetterCase::Upper);
    QCOMPARE(document()->text(), QStringLiteral("HELLO WORLD"));
    QCOMPARE(document()->caretPosition(), 11);
    EditCommands::undoInFocus(&m_toolbar->window);
    QCOMPARE(document()->text(), QStringLiteral("hello world"));
    EditCommands::undoInFocus(&m_toolbar->window);
    QCOMPARE(document()->text(), QString());
}

void FormattingEditingTest::alignmentMarksTheChosenAndPressesTheClicked()
{
    Toolbar& t = *m_toolbar;
    document()->setText("para");
    auto alignment = [this] { return document()->document()->firstBlock().blockFormat().alignment(); };
    auto marks = [&t] {
        return QString("%1%2%3")
            .arg(t.leftItem->isChecked())
            .arg(t.rightItem->isChecked())
            .arg(t.centerItem->isChecked());
    };
    auto pressed = [&t] {
        return QString("%1%2%3")
            .arg(t.alignLeft->isChecked())
            .arg(t.alignCenter->isChecked())
            .arg(t.alignRight->isChecked());
    };
    QCOMPARE(pressed(), QStringLiteral("100"));

    t.chooseAlignment(t.centerItem);
    QVERIFY(alignment() & Qt::AlignHCenter);
    QCOMPARE(marks(), QStringLiteral("001"));
    t.chooseAlignment(t.rightItem);
    QVERIFY(alignment() & Qt::AlignRight);
    QCOMPARE(marks(), QStringLiteral("010"));
    // The menu's marks are its own: the buttons stay as they were.
    QCOMPARE(pressed(), QStringLiteral("100"));

    t.clickAlignment(t.alignCenter);
    QVERIFY(alignment() & Qt::AlignHCenter);
    QCOMPARE(pressed(), QStringLiteral("010"));
    QCOMPARE(marks(), QStringLiteral("010"));
    // The pressed button applies its alignment again, and stays pressed.
    t.chooseAlignment(t.leftItem);
    QVERIFY(!(alignment() & (Qt::AlignHCenter | Qt::AlignRight)));
    t.clickAlignment(t.alignCenter);
    QVERIFY(alignment() & Qt::AlignHCenter);
    QCOMPARE(pressed(), QStringLiteral("010"));
}

void FormattingEditingTest::wordWrapSwitchesTheBars()
{
    auto state = [this] {
        const bool wraps = document()->lineWrapMode() != QTextEdit::NoWrap;
        return QString("%1, %2")
            .arg(wraps ? "wraps" : "no wrap")
            .arg(document()->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? "vertical bar" : "both bars");
    };
    QCOMPARE(state(), QStringLiteral("wraps, vertical bar"));
    QCOMPARE(EditCommands::toggleWordWrap(*document()), false);
    QCOMPARE(state(), QStringLiteral("no wrap, both bars"));
    QCOMPARE(document()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(EditCommands::toggleWordWrap(*document()), true);
    QCOMPARE(state(), QStringLiteral("wraps, vertical bar"));
    QCOMPARE(document()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void FormattingEditingTest::insertIsItsOwnUndoStep_data()
{
    QTest::addColumn<Command>("command");
    // clang-format off
    QTest::newRow("date") << Command([](Toolbar& t) { EditCommands::insertAsTyped(*t.document, EditCommands::shortDateText()); });
    QTest::newRow("time") << Command([](Toolbar& t) { EditCommands::insertAsTyped(*t.document, EditCommands::timeText()); });
    QTest::newRow("date and time") << Command([](Toolbar& t) { EditCommands::insertAsTyped(*t.document, EditCommands::dateAndTimeText()); });
    QTest::newRow("paste") << Command([](Toolbar& t) { EditCommands::paste(*t.document); });
    QTest::newRow("fragment") << Command([](Toolbar& t) { EditCommands::insertFragment(*t.document, QTextDocumentFragment::fromHtml("<b>bold</b>")); });
    // clang-format on
}

void FormattingEditingTest::insertIsItsOwnUndoStep()
{
    QFETCH(Command, command);
    QApplication::clipboard()->setText("pasted");
    document()->setText("");
    document()->setFocus();
    QTRY_VERIFY(document()->hasFocus());
    QTest::keyClicks(document(), "abc");
    command(*m_toolbar);
    QVERIFY(document()->text().size() > 3);
    QVERIFY(document()->text().startsWith("abc"));
    EditCommands::undoInFocus(&m_toolbar->window);
    QCOMPARE(document()->text(), QStringLiteral("abc"));
}

// ---------------------------------------------------------------- read-only

void FormattingEditingTest::readOnlyRefusesChanges_data()
{
    using EditCommands::LetterCase;
    QTest::addColumn<Command>("command");
    // clang-format off
    QTest::newRow("cut") << Command([](Toolbar& t) { EditCommands::cut(*t.document); });
    QTest::newRow("paste") << Command([](Toolbar& t) { EditCommands::paste(*t.document); });
    QTest::newRow("delete") << Command([](Toolbar& t) { EditCommands::deleteSelection(*t.document); });
    QTest::newRow("delete next character") << Command([](Toolbar& t) { EditCommands::deleteNextCharacter(*t.document); });
    QTest::newRow("clear document") << Command([](Toolbar& t) { EditCommands::clearDocument(*t.document); });
    QTest::newRow("undo") << Command([](Toolbar& t) { EditCommands::undoInFocus(&t.window); });
    QTest::newRow("all uppercase") << Command([](Toolbar& t) { EditCommands::convertDocument(*t.document, LetterCase::Upper); });
    QTest::newRow("all lowercase") << Command([](Toolbar& t) { EditCommands::convertDocument(*t.document, LetterCase::Lower); });
    QTest::newRow("selected uppercase") << Command([](Toolbar& t) { EditCommands::convertSelection(*t.document, LetterCase::Upper); });
    QTest::newRow("selected lowercase") << Command([](Toolbar& t) { EditCommands::convertSelection(*t.document, LetterCase::Lower); });
    QTest::newRow("align right from the menu") << Command([](Toolbar& t) { t.chooseAlignment(t.rightItem); });
    QTest::newRow("align center from the menu") << Command([](Toolbar& t) { t.chooseAlignment(t.centerItem); });
    QTest::newRow("align right button") << Command([](Toolbar& t) { t.clickAlignment(t.alignRight); });
    QTest::newRow("bold") << Command([](Toolbar& t) { t.click(t.bold, &Formatting::toggleBold); });
    QTest::newRow("italic") << Command([](Toolbar& t) { t.click(t.italic, &Formatting::toggleItalic); });
    QTest::newRow("underline") << Command([](Toolbar& t) { t.click(t.underline, &Formatting::toggleUnderline); });
    QTest::newRow("strike out") << Command([](Toolbar& t) { t.click(t.strikeOut, &Formatting::toggleStrikeOut); });
    QTest::newRow("bullets") << Command([](Toolbar& t) { t.click(t.bullets, &Formatting::toggleBullets); });
    QTest::newRow("larger font") << Command([](Toolbar& t) { t.formatting->largerFont(); });
    QTest::newRow("smaller font") << Command([](Toolbar& t) { t.formatting->smallerFont(); });
    QTest::newRow("font dialog") << Command([](Toolbar& t) { t.formatting->chooseFont(); });
    QTest::newRow("text colour") << Command([](Toolbar& t) { t.formatting->setTextColor(Qt::red); });
    QTest::newRow("size box") << Command([](Toolbar& t) { t.fontSize->setText("20"); });
    QTest::newRow("font name") << Command([](Toolbar& t) { t.fontName->setCurrentIndex(t.fontName->count() - 1); emit t.fontName->textActivated(t.fontName->currentText()); });
    QTest::newRow("date") << Command([](Toolbar& t) { EditCommands::insertAsTyped(*t.document, EditCommands::shortDateText()); });
    QTest::newRow("date and time") << Command([](Toolbar& t) { EditCommands::insertAsTyped(*t.document, EditCommands::dateAndTimeText()); });
    QTest::newRow("fragment") << Command([](Toolbar& t) { EditCommands::insertFragment(*t.document, QTextDocumentFragment::fromPlainText("x")); });
    // clang-format on
}

void FormattingEditingTest::readOnlyRefusesChanges()
{
    QFETCH(Command, command);
    Toolbar& t = *m_toolbar;
    QApplication::clipboard()->setText("clip");
    FontDialog::setResponder([](const FontDialog::Choice&) {
        return std::optional<FontDialog::Choice>(FontDialog::Choice{QFont("DejaVu Serif", 30), QColor(Qt::red)});
    });
    document()->setText("");
    document()->setFocus();
    QTRY_VERIFY(document()->hasFocus());
    QTest::keyClicks(document(), "Some text");
    document()->setSelection(2, 6);
    t.leftItem->setChecked(true);
    document()->setReadOnly(true);
    const QByteArray before = Rtf::write(*document()->document());
    const QString beforeSize = t.fontSize->text();
    auto state = [&t] {
        QStringList s;
        for (const QAction* item : {t.leftItem, t.rightItem, t.centerItem})
            s << QString::number(item->isChecked());
        for (const QToolButton* button :
             {t.alignLeft, t.alignCenter, t.alignRight, t.bold, t.italic, t.underline, t.strikeOut, t.bullets})
            s << QString::number(button->isChecked());
        s << QString::number(t.document->font().pointSize());
        return s.join(u' ');
    };
    const QString marks = state();

    command(t);
    QCOMPARE(document()->text(), QStringLiteral("Some text"));
    QCOMPARE(Rtf::write(*document()->document()), before);
    if (QTest::currentDataTag() != QLatin1String("size box"))
        QCOMPARE(t.fontSize->text(), beforeSize);
    QCOMPARE(state(), marks);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(document()->isReadOnly());
}

TESSALY_WIDGET_TEST_MAIN(FormattingEditingTest, QApplication)

#include "FormattingEditingTest.moc"
