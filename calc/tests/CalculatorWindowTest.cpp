#include "calc/CalculatorWindow.h"
#include "testing/FailingHandlers.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <functional>

namespace {

// Runs a script against the window: {caption} clicks the button with that
// caption, \n presses Enter in the field, any other character is typed into it.
// The field takes the focus before each key, as it would from the user: a
// focused button would take Enter for itself.
void perform(TForm5& form, const QString& script)
{
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script[i] != u'{')
            form.edtExpression->setFocus();
        if (script[i] == u'{') {
            const qsizetype end = script.indexOf(u'}', i + 2);
            const QString caption = script.mid(i + 1, end - i - 1);
            QPushButton* target = nullptr;
            for (QPushButton* button : form.findChildren<QPushButton*>())
                if (button->text() == caption)
                    target = button;
            QVERIFY2(target, qPrintable(caption));
            QTest::mouseClick(target, Qt::LeftButton);
            i = end;
        } else if (script[i] == u'\n') {
            QTest::keyClick(form.edtExpression, Qt::Key_Return);
        } else {
            QTest::keyClick(form.edtExpression, script[i].toLatin1());
        }
    }
}

// Without a window manager (a bare X server) nothing activates a new window.
// The window system may also report it active before the application has taken
// the activation in; the focus follows only then.
bool isActive(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) &&
           QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Closes whatever modal window is still open when it fires, so that a fault
// fails the test instead of hanging it in the modal loop.
class ModalGuard {
public:
    ModalGuard()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        timer.start(10000);
    }

private:
    QTimer timer;
};

// Opens the calculator as the program does and hands the modal window to check,
// then closes it through its close box. Returns whether check ran.
bool runCalculatorWith(QWidget* owner, const std::function<void(TForm5&)>& check)
{
    ModalGuard guard;
    bool ran = false;
    QTimer::singleShot(0, [&check, &ran] {
        auto* form = qobject_cast<TForm5*>(QApplication::activeModalWidget());
        if (!form || !isActive(form))
            return;
        check(*form);
        ran = true;
        form->close();
    });
    runCalculator(owner);
    return ran;
}

}  // namespace

class CalculatorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsSitWhereDesigned_data();
    void controlsSitWhereDesigned();
    void opensWithFocusInTheFieldAndEqualsAsDefault();
    void keyFilterPassesDigitsOperatorsPointParenthesesAndBackspace_data();
    void keyFilterPassesDigitsOperatorsPointParenthesesAndBackspace();
    void clipboardKeysDoNothingButTheMenuPasteWorks();
    void typingStopsAt29CharactersButtonsDoNot();
    void showsResultsAndErrors_data();
    void showsResultsAndErrors();
    void expressionsLongerThan255AreNotEvaluated();
    void enterPressesTheFocusedButtonOrEquals();
    void clearEmptiesFieldAndLabel();
    void everyMessageIsReadableWhole();
    void aGrownWindowStaysOnTheScreen();
    void decimalSeparatorFollowsTheLocale();
    void escapeDoesNotClose();
    void everyOpeningStartsEmpty();
    void aFailingHandlerIsReportedAndTheWindowGoesOn();

private:
    TForm5* form = nullptr;
};

void CalculatorWindowTest::init()
{
    form = new TForm5(nullptr);
    form->show();
    QVERIFY(isActive(form));
}

void CalculatorWindowTest::cleanup()
{
    delete form;
    form = nullptr;
    QLocale::setDefault(QLocale::system());
}

void CalculatorWindowTest::controlsSitWhereDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");

    const struct {
        const char* name;
        const char* caption;
        QRect geometry;
    } controls[] = {
        {"btn3", "3", {123, 71, 36, 36}},
        {"btn1", "1", {27, 71, 36, 36}},
        {"btn4", "4", {27, 116, 36, 36}},
        {"btn7", "7", {27, 162, 36, 36}},
        {"btn2", "2", {75, 71, 36, 36}},
        {"btn5", "5", {75, 117, 36, 36}},
        {"btn8", "8", {75, 162, 36, 36}},
        {"btn9", "9", {123, 162, 36, 36}},
        {"btn6", "6", {123, 117, 36, 36}},
        {"btn0", "0", {27, 206, 36, 36}},
        {"btnDecimal", ".", {75, 206, 36, 36}},
        {"btnEquals", "=", {123, 206, 36, 36}},
        {"btnDivide", "/", {171, 71, 36, 36}},
        {"btnMultiply", "*", {171, 117, 36, 36}},
        {"btnMinus", "-", {171, 162, 36, 36}},
        {"btnPlus", "+", {171, 206, 36, 36}},
        {"btnClear", "Clear", {27, 249, 84, 36}},
        {"btnLeftBracket", "(", {123, 249, 36, 36}},
        {"btnRightBracket", ")", {171, 249, 36, 36}},
    };
    for (const auto& c : controls)
        QTest::newRow(c.name) << c.name << c.caption << c.geometry;
}

void CalculatorWindowTest::controlsSitWhereDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);

    QCOMPARE(form->windowTitle(), QStringLiteral("Tessaly Calculator"));
    QCOMPARE(form->size(), QSize(235, 313));
    auto* button = form->findChild<QPushButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("edtExpression"))->geometry(), QRect(8, 8, 217, 24));
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("lblResult"))->geometry(), QRect(8, 41, 3, 16));
}

void CalculatorWindowTest::opensWithFocusInTheFieldAndEqualsAsDefault()
{
    // Typed keys go straight into the field, and Enter evaluates.
    QCOMPARE(QApplication::focusWidget(), form->edtExpression);
    QVERIFY(form->btnEquals->isDefault());
    QTest::keyClicks(QApplication::focusWidget(), "3.5*(2+1)");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form->edtExpression->text(), QStringLiteral("3.5*(2+1)"));
    QCOMPARE(form->lblResult->text(), QStringLiteral("= 10.5"));

    const QStringList expected = {"btn3",
                                  "btn1",
                                  "btn4",
                                  "btn7",
                                  "btn2",
                                  "btn5",
                                  "btn8",
                                  "btn9",
                                  "btn6",
                                  "btn0",
                                  "btnDecimal",
                                  "btnEquals",
                                  "btnDivide",
                                  "btnMultiply",
                                  "btnMinus",
                                  "btnPlus",
                                  "btnClear",
                                  "btnLeftBracket",
                                  "btnRightBracket",
                                  "edtExpression"};
    QStringList order;
    QWidget* widget = form->btn3;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form->btn3);
    QCOMPARE(order, expected);
}

void CalculatorWindowTest::keyFilterPassesDigitsOperatorsPointParenthesesAndBackspace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTestEventList>("then");
    QTest::addColumn<QString>("text");

    QTestEventList none;
    QTest::newRow("digits and the four operators") << "0123456789*+-/" << none << "0123456789*+-/";
    QTest::newRow("point and parentheses pass") << "(3.5)" << none << "(3.5)";
    QTest::newRow("letters, blanks, = and the comma are dropped") << "1.(a) B=,2" << none << "1.()2";

    QTestEventList backspace;
    backspace.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("backspace deletes") << "123" << backspace << "12";

    QTestEventList leftDelete;
    leftDelete.addKeyClick(Qt::Key_Left);
    leftDelete.addKeyClick(Qt::Key_Left);
    leftDelete.addKeyClick(Qt::Key_Delete);
    leftDelete.addKeyClick(Qt::Key_Home);
    leftDelete.addKeyClick('9');
    QTest::newRow("arrows, Home and Delete move and delete") << "123" << leftDelete << "913";

    QTestEventList keypad;
    keypad.addKeyClick(Qt::Key_7, Qt::KeypadModifier);
    keypad.addKeyClick(Qt::Key_Plus, Qt::KeypadModifier);
    keypad.addKeyClick(Qt::Key_Period, Qt::KeypadModifier);
    QTest::newRow("keypad digits, operators and point") << "" << keypad << "7+.";

    QTestEventList undo;
    undo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
    QTest::newRow("Ctrl+Z does not undo") << "45" << undo << "45";

    QTestEventList selectAllAndType;
    selectAllAndType.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    selectAllAndType.addKeyClick('6');
    QTest::newRow("Ctrl+A is a control character too") << "45" << selectAllAndType << "456";

    QTestEventList altDigit;
    altDigit.addKeyClick(Qt::Key_5, Qt::AltModifier);
    QTest::newRow("Alt with a digit types nothing") << "4" << altDigit << "4";
}

void CalculatorWindowTest::keyFilterPassesDigitsOperatorsPointParenthesesAndBackspace()
{
    QFETCH(QString, typed);
    QFETCH(QTestEventList, then);
    QFETCH(QString, text);

    form->edtExpression->setFocus();
    QTest::keyClicks(form->edtExpression, typed);
    then.simulate(form->edtExpression);
    QCOMPARE(form->edtExpression->text(), text);
}

void CalculatorWindowTest::clipboardKeysDoNothingButTheMenuPasteWorks()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("sqrt(16)"));
    QLineEdit* field = form->edtExpression;
    field->setFocus();
    QTest::keyClicks(field, "12");
    field->selectAll();

    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("sqrt(16)"));
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("12"));
    QCOMPARE(clipboard->text(), QStringLiteral("sqrt(16)"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("12"));

    // The context menu's Paste is not filtered and not limited to 29 characters.
    field->setText(QStringLiteral("1+1+1+1+1+1+1+1+1+1+1+1+1+"));
    clipboard->setText(QStringLiteral("sqrt(16)"));
    field->paste();
    QCOMPARE(field->text(), QStringLiteral("1+1+1+1+1+1+1+1+1+1+1+1+1+sqrt(16)"));
    QTest::mouseClick(form->btnEquals, Qt::LeftButton);
    QCOMPARE(form->lblResult->text(), QStringLiteral("= 17"));
}

void CalculatorWindowTest::typingStopsAt29CharactersButtonsDoNot()
{
    QLineEdit* field = form->edtExpression;
    field->setFocus();
    QTest::keyClicks(field, QString(35, u'1'));
    QCOMPARE(field->text(), QString(29, u'1'));

    // A typed character may replace a selection even at the limit.
    field->setSelection(0, 1);
    QTest::keyClick(field, '2');
    QCOMPARE(field->text(), u'2' + QString(28, u'1'));

    // Buttons append at the end, wherever the caret stands, beyond the limit.
    field->setCursorPosition(0);
    QTest::mouseClick(form->btnPlus, Qt::LeftButton);
    QTest::mouseClick(form->btn7, Qt::LeftButton);
    QCOMPARE(field->text(), u'2' + QString(28, u'1') + QStringLiteral("+7"));

    // Past the limit typing is still refused; backspace still deletes.
    field->setFocus();
    field->end(false);
    QTest::keyClick(field, '5');
    QCOMPARE(field->text().size(), 31);
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), u'2' + QString(28, u'1') + u'+');
}

void CalculatorWindowTest::showsResultsAndErrors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("caret");         // -1: not checked
    QTest::addColumn<QString>("selected");  // the unread rest of the field

    // clang-format off
    QTest::newRow("buttons 1 + 2 =") << "{1}{+}{2}{=}" << "= 3" << -1 << "";
    QTest::newRow("typed 7/2, Enter") << "7/2\n" << "= 3.5" << -1 << "";
    QTest::newRow("typed -7/2, Enter") << "-7/2\n" << "= -3.5" << -1 << "";
    QTest::newRow("0, point button, 1") << "0{.}1{=}" << "= 0.100000000000023" << -1 << "";
    QTest::newRow("10/3") << "10/3\n" << "= 3.33333333333212" << -1 << "";
    QTest::newRow("1/8") << "1/8\n" << "= 0.125" << -1 << "";
    QTest::newRow("12 digits") << "123456789012\n" << "= 123456789012" << -1 << "";
    QTest::newRow("13 digits") << "1234567890123\n" << "= 1234567890124" << -1 << "";
    QTest::newRow("15 nines") << "999999999999999\n" << "= 1E15" << -1 << "";
    QTest::newRow("10^20") << "100000000000000000000\n" << "= 1.00000000000083E20" << -1 << "";
    QTest::newRow("0.001") << "0{.}001\n" << "= 0.00100000000000122" << -1 << "";
    QTest::newRow("0.00001") << "0{.}00001\n" << "= 1.000000000001E-5" << -1 << "";
    QTest::newRow("parentheses from buttons") << "{(}2+3{)}*4\n" << "= 20" << -1 << "";

    // A failed evaluation shows its error and puts the caret where it was found.
    QTest::newRow("1/0") << "1/0\n" << "Error:  division by zero attempted." << 3 << "";
    QTest::newRow("2/(3-3)") << "2/{(}3-3{)}\n" << "Error:  division by zero attempted." << 7 << "";
    QTest::newRow("2+") << "2+\n" << "Error:  end of expression encountered where term was expected." << 2 << "";
    QTest::newRow(".5") << "{.}5{=}" << "Error:  function, unsigned number, or \"(\" expected." << 0 << "";
    QTest::newRow("empty field") << "\n" << "Error:  end of expression encountered where simple expression expected." << 0 << "";
    QTest::newRow("(2") << "{(}2\n" << "Error:  end of expression encountered where \")\" was expected." << 2 << "";

    // Text after a complete expression is selected; an older error is not shown.
    QTest::newRow("2+3)") << "2+3{)}\n" << "= 5" << 4 << ")";
    QTest::newRow("(2)(3) after an error") << "1/0\n{Clear}{(}2{)}{(}3{)}{=}" << "= 2" << 6 << "(3)";
    // clang-format on
}

void CalculatorWindowTest::showsResultsAndErrors()
{
    QFETCH(QString, script);
    QFETCH(QString, label);
    QFETCH(int, caret);
    QFETCH(QString, selected);

    perform(*form, script);
    QCOMPARE(form->lblResult->text(), label);
    QCOMPARE(form->edtExpression->selectedText(), selected);
    if (caret >= 0) {
        QCOMPARE(form->edtExpression->cursorPosition(), caret);
        QCOMPARE(QApplication::focusWidget(), form->edtExpression);
    }
}

void CalculatorWindowTest::expressionsLongerThan255AreNotEvaluated()
{
    const QString sum = QStringLiteral("1") + QStringLiteral("+1").repeated(127);
    QCOMPARE(sum.size(), 255);
    const struct {
        QString text;
        QString label;
        int caret;
    } cases[] = {
        {sum, QStringLiteral("= 128"), -1},
        {sum + QStringLiteral("*0"), QStringLiteral("Error:  expression is longer than 255 characters."), 255},
        // Found just past 255 characters: the position wraps to 0 on its way out.
        {QStringLiteral("1+").repeated(127) + u'(',
         QStringLiteral("Error:  end of expression encountered where simple expression expected."), 255},
    };
    for (const auto& c : cases) {
        form->edtExpression->setText(c.text);
        QTest::mouseClick(form->btnEquals, Qt::LeftButton);
        QCOMPARE(form->lblResult->text(), c.label);
        if (c.caret >= 0)
            QCOMPARE(form->edtExpression->cursorPosition(), c.caret);
    }
}

void CalculatorWindowTest::enterPressesTheFocusedButtonOrEquals()
{
    form->btn7->setFocus();
    QTest::keyClick(form->btn7, Qt::Key_Return);
    QTest::keyClick(form->btn7, Qt::Key_Space);
    QCOMPARE(form->edtExpression->text(), QStringLiteral("77"));
    QCOMPARE(form->lblResult->text(), QString());

    form->edtExpression->setFocus();
    QTest::keyClick(form->edtExpression, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form->lblResult->text(), QStringLiteral("= 77"));
}

void CalculatorWindowTest::clearEmptiesFieldAndLabel()
{
    perform(*form, "12*3\n");
    QCOMPARE(form->lblResult->text(), QStringLiteral("= 36"));
    QVERIFY(form->lblResult->width() > 3);
    QTest::mouseClick(form->btnClear, Qt::LeftButton);
    QCOMPARE(form->edtExpression->text(), QString());
    QCOMPARE(form->lblResult->text(), QString());
    QCOMPARE(form->lblResult->size(), QSize(3, 16));
}

// The first literal of every message the evaluator sets: the whole of a fixed
// message, the part before the name of one that names a function.
QStringList evaluatorMessageHeads()
{
    QFile source(qEnvironmentVariable("TESSALY_SOURCE_DIR") + "/calc/Infix.cpp");
    if (!source.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression call(QStringLiteral(R"re(SetError\((?:quoted\()?"((?:[^"\\]|\\.)*)")re"));
    QStringList heads;
    for (auto match = call.globalMatch(QString::fromLatin1(source.readAll())); match.hasNext();)
        heads << match.next().captured(1).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    heads.removeDuplicates();
    return heads;
}

void CalculatorWindowTest::everyMessageIsReadableWhole()
{
    // An expression for each of the evaluator's messages, pasted or typed.
    const QString longName = QString(240, u'Q');
    const QStringList expressions{
        "9e37",       "2.",        "2.x",        "2e",      "2e+",       "2ex",
        "1e38",       "sqrt",      "sqrt(4,9)",  "exp(86)", "ln(0)",     "pi(1)",
        "sqr(1e19)",  "sqrt(-4)",  "sqrt(4;",    "sqrt(4",  "foo(1)",    longName + "(1)",
        "2*",         "(2",        "(2 3",       "--2",     "1e20*1e18", "1/0",
        "1e20/1e-18", "5e36+5e36", "-6e36-5e36", "2+",      "",          QString(256, u'1'),
    };

    QStringList shown;
    for (const QString& expression : expressions) {
        form->edtExpression->setText(expression);
        QTest::mouseClick(form->btnEquals, Qt::LeftButton);
        const QString message = form->lblResult->text();
        const QString what = expression.left(20) + QStringLiteral(": ") + message;
        QVERIFY2(message.startsWith(QStringLiteral("Error:  ")), qPrintable(what));
        shown << message;

        // The whole text, for the eye and for assistive tools.
        QCOMPARE(form->lblResult->accessibleDescription(), message);

        // It fits its label in the label's font, wrapped at the label's width.
        const QRect label = form->lblResult->geometry();
        QTextLayout layout(message, form->lblResult->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label.width());
            height += line.height();
            QVERIFY2(line.naturalTextWidth() <= label.width(), qPrintable(what));
        }
        layout.endLayout();
        QVERIFY2(height <= label.height(), qPrintable(what));

        // The label lies inside the window, and clear of every button.
        QVERIFY2(form->rect().contains(label), qPrintable(what));
        for (QPushButton* button : form->findChildren<QPushButton*>()) {
            QVERIFY2(!button->geometry().intersects(label), qPrintable(what + " / " + button->text()));
            QVERIFY2(form->rect().contains(button->geometry()), qPrintable(what + " / " + button->text()));
        }
        QVERIFY(!form->edtExpression->geometry().intersects(label));
    }

    // Every message the evaluator has is among them.
    const QStringList heads = evaluatorMessageHeads();
    QVERIFY(heads.size() >= 20);
    for (const QString& head : heads)
        QVERIFY2(
            std::any_of(shown.cbegin(), shown.cend(), [&](const QString& message) { return message.contains(head); }),
            qPrintable(head));

    // Cleared, the window and its buttons are as designed again.
    QTest::mouseClick(form->btnClear, Qt::LeftButton);
    QCOMPARE(form->size(), QSize(235, 313));
    QCOMPARE(form->btn3->geometry(), QRect(123, 71, 36, 36));
    QCOMPARE(form->btnClear->geometry(), QRect(27, 249, 84, 36));
}

void CalculatorWindowTest::aGrownWindowStaysOnTheScreen()
{
    // The longest message the window shows, with the window placed low.
    const QRect screen = form->screen()->availableGeometry();
    form->move(screen.left() + 20, screen.bottom() - form->frameGeometry().height() - 10);
    QTRY_VERIFY(screen.contains(form->frameGeometry()));
    form->edtExpression->setText(QString(240, u'Q') + QStringLiteral("(1)"));
    QTest::mouseClick(form->btnEquals, Qt::LeftButton);
    QVERIFY(form->height() > 313 + 30);
    QTRY_VERIFY2(screen.contains(form->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(form->frameGeometry().x())
                                                                        .arg(form->frameGeometry().y())
                                                                        .arg(form->frameGeometry().width())
                                                                        .arg(form->frameGeometry().height())));
    QCOMPARE(form->frameGeometry().left(), screen.left() + 20);
    // Cleared, it keeps its place.
    const QPoint place = form->pos();
    QTest::mouseClick(form->btnClear, Qt::LeftButton);
    QCOMPARE(form->size(), QSize(235, 313));
    QCOMPARE(form->pos(), place);
}

void CalculatorWindowTest::decimalSeparatorFollowsTheLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    perform(*form, "2{.}5\n");
    QCOMPARE(form->lblResult->text(), QStringLiteral("= 2,5"));
    perform(*form, "{Clear}100000000000000000000\n");
    QCOMPARE(form->lblResult->text(), QStringLiteral("= 1,00000000000083E20"));
}

void CalculatorWindowTest::escapeDoesNotClose()
{
    bool stillOpen = false;
    QVERIFY(runCalculatorWith(nullptr, [&stillOpen](TForm5& modal) {
        QTest::keyClick(modal.btn3, Qt::Key_Escape);
        modal.edtExpression->setFocus();
        QTest::keyClick(modal.edtExpression, Qt::Key_Escape);
        QTest::qWait(50);
        stillOpen = modal.isVisible();
    }));
    QVERIFY(stillOpen);
}

void CalculatorWindowTest::everyOpeningStartsEmpty()
{
    QWidget owner;
    owner.show();
    QVERIFY(isActive(&owner));

    QPointer<TForm5> first;
    QString shown;
    bool ownedAndModal = false;
    QVERIFY(runCalculatorWith(&owner, [&](TForm5& modal) {
        first = &modal;
        ownedAndModal = modal.parentWidget() == &owner && modal.isModal();
        perform(modal, "12+3\n");
        shown = modal.lblResult->text();
    }));
    QVERIFY(ownedAndModal);
    QCOMPARE(shown, QStringLiteral("= 15"));
    QVERIFY(first.isNull());  // destroyed once closed
    QVERIFY(owner.findChildren<TForm5*>().isEmpty());

    QString text = QStringLiteral("unset");
    QString label = QStringLiteral("unset");
    bool focusInField = false;
    QVERIFY(runCalculatorWith(&owner, [&](TForm5& modal) {
        text = modal.edtExpression->text();
        label = modal.lblResult->text();
        focusInField = QApplication::focusWidget() == modal.edtExpression;
    }));
    QCOMPARE(text, QString());
    QCOMPARE(label, QString());
    QVERIFY(focusInField);
}

void CalculatorWindowTest::aFailingHandlerIsReportedAndTheWindowGoesOn()
{
    {
        const TestSupport::FailingHandlers failing(form, QStringLiteral("Out of paper"));
        QTest::mouseClick(form->btn7, Qt::LeftButton);
        QCOMPARE(failing.boxes().size(), 1);
        QCOMPARE(failing.boxes()[0].kind, Dialogs::Kind::ApplicationError);
        QCOMPARE(failing.boxes()[0].text, QStringLiteral("Out of paper."));
    }
    QVERIFY(form->isVisible());
    QCOMPARE(form->edtExpression->text(), QString());
    perform(*form, "{7}{+}{2}{=}");
    QCOMPARE(form->lblResult->text(), QStringLiteral("= 9"));
}

QTEST_MAIN(CalculatorWindowTest)
#include "CalculatorWindowTest.moc"
