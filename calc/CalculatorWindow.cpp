#include "calc/CalculatorWindow.h"

#include "calc/DisplayFormat.h"
#include "calc/Infix.h"
#include "platform/dialogs/Dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSize DesignClientSize{235, 313};
constexpr QPoint ResultPlace{8, 41};
constexpr QSize EmptyResultSize{3, 16};
// The top of the first row of buttons, and the room a result keeps above it.
constexpr int ButtonsTop = 71;
constexpr int ResultGap = 2;

// Messages wrap at blanks, and a word wider than the line (a long function
// name) is broken wherever it must be.
QTextOption resultTextOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The size the text takes in font when its lines are at most width wide.
QSize wrappedTextSize(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(resultTextOption());
    layout.beginLayout();
    qreal height = 0;
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {static_cast<int>(std::ceil(widest)), static_cast<int>(std::ceil(height))};
}

// The result label: the whole text, on as many lines as it needs.
class ResultLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        painter.drawText(QRectF(contentsRect()), text(), resultTextOption());
    }
};

// Shown instead of evaluating: the evaluator reads only the first 255
// characters, and a value of part of the text must not pass for the whole.
const QString TooLongText = QStringLiteral("Error:  expression is longer than 255 characters.");

QString displayedValue(Real6 value)
{
    // The evaluator reads only the point; the display follows the user's locale.
    const QString separator = QLocale().decimalPoint();
    if (separator.size() == 1 && separator[0].unicode() < 0x80)
        return QString::fromLatin1(formatResult(value, separator[0].toLatin1()));
    return QString::fromLatin1(formatResult(value, '.')).replace(u'.', separator);
}

// Keys that type nothing: they move the caret, delete forward, or leave the field
// for the dialog (Tab, Enter to the default button, Escape), with any modifiers.
bool typesNoCharacter(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return true;
    default: return event.key() != Qt::Key_Backspace && event.text().isEmpty();
    }
}

// The buttons in tab order: the field that holds each, its object name, caption, place and handler.
struct ButtonRow {
    QPushButton* TForm5::*field;
    const char* name;
    const char* caption;
    QRect place;
    void (TForm5::*handler)(QObject* sender);
};

constexpr ButtonRow Buttons[] = {
    {&TForm5::btn3, "btn3", "3", {123, 71, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btn1, "btn1", "1", {27, 71, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btn4, "btn4", "4", {27, 116, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btn7, "btn7", "7", {27, 162, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btn2, "btn2", "2", {75, 71, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btn5, "btn5", "5", {75, 117, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btn8, "btn8", "8", {75, 162, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btn9, "btn9", "9", {123, 162, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btn6, "btn6", "6", {123, 117, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btn0, "btn0", "0", {27, 206, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btnDecimal, "btnDecimal", ".", {75, 206, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btnEquals, "btnEquals", "=", {123, 206, 36, 36}, &TForm5::btnEqualsClick},
    {&TForm5::btnDivide, "btnDivide", "/", {171, 71, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btnMultiply, "btnMultiply", "*", {171, 117, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btnMinus, "btnMinus", "-", {171, 162, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btnPlus, "btnPlus", "+", {171, 206, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btnClear, "btnClear", "Clear", {27, 249, 84, 36}, &TForm5::btnClearClick},
    {&TForm5::btnLeftBracket, "btnLeftBracket", "(", {123, 249, 36, 36}, &TForm5::BtnClick},
    {&TForm5::btnRightBracket, "btnRightBracket", ")", {171, 249, 36, 36}, &TForm5::BtnClick},
};

// The point and the parentheses pass too: dropping a typed point would turn
// 3.5 into 35 without a word.
bool passesKeyFilter(QChar key)
{
    return key == QChar(8) || key == u'*' || key == u'+' || key == u'-' || key == u'/' || key == u'.' || key == u'(' ||
           key == u')' || (key >= u'0' && key <= u'9');
}

}  // namespace

TForm5::TForm5(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Tessaly Calculator"));
    setFixedSize(DesignClientSize);
    move(180, 72);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPointSize(8);
    setFont(windowFont);

    lblResult = new ResultLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setAutoFillBackground(true);
    QPalette silver = lblResult->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    lblResult->setPalette(silver);
    lblResult->setGeometry(QRect(ResultPlace, EmptyResultSize));

    // Created, connected and put in tab order from one table.
    QWidget* previous = nullptr;
    for (const ButtonRow& row : Buttons) {
        auto* button = new QPushButton(QString::fromLatin1(row.caption), this);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setGeometry(row.place);
        this->*row.field = button;
        connect(button, &QPushButton::clicked, this,
                Dialogs::guarded(this, [this, button, handler = row.handler] { (this->*handler)(button); }));
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }

    edtExpression = new QLineEdit(this);
    edtExpression->setObjectName(QStringLiteral("edtExpression"));
    edtExpression->setGeometry(8, 8, 217, 24);
    // Every character goes through the key filter: no input method or dropped
    // text may slip past it. The context menu's paste stays open on purpose.
    edtExpression->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtExpression->setAcceptDrops(false);
    edtExpression->installEventFilter(this);

    QFont controlFont(QStringLiteral("MS Sans Serif"));
    controlFont.setPixelSize(13);
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->setFont(controlFont);
        QPalette black = control->palette();
        black.setColor(QPalette::WindowText, Qt::black);
        black.setColor(QPalette::ButtonText, Qt::black);
        black.setColor(QPalette::Text, Qt::black);
        control->setPalette(black);
    }

    btnEquals->setDefault(true);
    // The field comes last in tab order, but has the focus when the window
    // opens: typing goes straight into it, and Enter evaluates.
    setTabOrder(previous, edtExpression);
    edtExpression->setFocus();
}

void TForm5::BtnClick(QObject* sender)
{
    AppendToExpression(qobject_cast<QPushButton*>(sender));
}

void TForm5::btnClearClick(QObject*)
{
    edtExpression->clear();
    setResultCaption(QString());
}

void TForm5::btnEqualsClick(QObject*)
{
    ShowResult(edtExpression->text());
}

void TForm5::edtExpressionKeyPress(QObject*, QChar& key)
{
    if (!passesKeyFilter(key))
        key = QChar();
}

void TForm5::AppendToExpression(QPushButton* button)
{
    // To the end, wherever the caret stood, and past the typing limit if need be.
    edtExpression->setText(edtExpression->text() + button->text());
}

void TForm5::ShowResult(const QString& expression)
{
    if (expression.size() > Infix::MaxScanLength) {
        setResultCaption(TooLongText);
        edtExpression->setFocus();
        edtExpression->setCursorPosition(Infix::MaxScanLength);
        return;
    }

    // Characters outside Latin-1 become '?', one for one, so positions still match.
    const Infix::Evaluation result = Infix::Evaluate(expression.toLatin1().toStdString());
    if (result.error) {
        setResultCaption(QString::fromLatin1(result.message));
        // Only the low 8 bits of the position come back: 0 with an error is the
        // position just past a full-length text.
        const int errorPosition = result.position == 0 ? Infix::MaxScanLength + 1 : result.position;
        edtExpression->setFocus();
        edtExpression->setCursorPosition(errorPosition - 1);
        return;
    }

    setResultCaption(QStringLiteral("= ") + displayedValue(result.value));
    if (result.position != 0) {
        // Text after a complete expression was not read: select it.
        const int start = result.position - 1;
        edtExpression->setFocus();
        edtExpression->setSelection(start, static_cast<int>(expression.size()) - start);
    }
}

bool TForm5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edtExpression || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);

    const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
    if (typesNoCharacter(keyEvent))
        return false;
    // With Ctrl a letter is a control character (Ctrl+C is 3, Ctrl+V 22); with Alt
    // or Meta a key is a command. None is anything the filter passes, so the
    // field's own clipboard and undo keys are dropped with them.
    if (keyEvent.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;

    const QString text = keyEvent.key() == Qt::Key_Backspace ? QString(QChar(8)) : keyEvent.text();
    QChar key = text.size() == 1 ? text[0] : QChar();
    if (!key.isNull())
        Dialogs::reportingErrors(this, [&] { edtExpressionKeyPress(edtExpression, key); });
    if (key.isNull())
        return true;

    // The limit holds for typing only; what replaces a selection takes its room.
    const bool lengthens = key != QChar(8);
    if (lengthens && edtExpression->text().size() - edtExpression->selectedText().size() >= TypedLengthLimit)
        return true;
    return false;
}

void TForm5::keyPressEvent(QKeyEvent* event)
{
    // No Cancel button: the dialog closes only through its close box.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm5::setResultCaption(const QString& caption)
{
    lblResult->setText(caption);
    lblResult->setAccessibleDescription(caption);
    // Sized to its text, wrapped to the window's width; empty, it takes its
    // designed size again.
    QSize size = EmptyResultSize;
    if (!caption.isEmpty()) {
        const int available = DesignClientSize.width() - 2 * ResultPlace.x();
        size = wrappedTextSize(caption, lblResult->font(), available);
        size.setHeight(std::max(size.height(), EmptyResultSize.height()));
    }
    lblResult->resize(size);

    // A result too tall for its place pushes the buttons, and the bottom of
    // the window, down; a shorter one lets them back.
    const int grownBy = std::max(0, ResultPlace.y() + size.height() + ResultGap - ButtonsTop);
    if (grownBy == m_grownBy)
        return;
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        button->move(button->x(), button->y() + grownBy - m_grownBy);
    m_grownBy = grownBy;
    setFixedSize(DesignClientSize + QSize(0, grownBy));
    keepOnScreen();
}

void TForm5::keepOnScreen()
{
    // A window grown past the bottom of its screen moves up, as far as the
    // top allows; the frame counts, title bar included.
    QScreen* screen = this->screen();
    if (!screen || !isVisible())
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const int overhang = frame.bottom() - available.bottom();
    if (overhang <= 0)
        return;
    const int up = std::min(overhang, std::max(0, frame.top() - available.top()));
    if (up > 0)
        move(x(), y() - up);
}

void runCalculator(QWidget* owner)
{
    QPointer<TForm5> form = new TForm5(owner);
    form->exec();
    delete form;
}
