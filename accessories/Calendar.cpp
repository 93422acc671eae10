#include "accessories/Calendar.h"

#include "accessories/CalendarDates.h"
#include "platform/dialogs/Dialogs.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>

using CalendarDates::GridColumns;
using CalendarDates::GridWeeks;

MonthGrid::MonthGrid(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    const QDate today = QDate::currentDate();
    m_selected = today;
    m_year = today.year();
    m_month = today.month();
}

void MonthGrid::setSelectedDate(QDate date)
{
    if (!date.isValid())
        return;
    const bool changed = date != m_selected;
    m_selected = date;
    m_year = date.year();
    m_month = date.month();
    update();
    if (changed)
        emit selectionChanged();
}

void MonthGrid::setCurrentPage(int year, int month)
{
    if (!QDate(year, month, 1).isValid())
        return;
    m_year = year;
    m_month = month;
    update();
}

void MonthGrid::setFirstDayOfWeek(Qt::DayOfWeek day)
{
    m_firstDay = day;
    update();
}

QDate MonthGrid::dateAt(int row, int column) const
{
    return CalendarDates::dateInCell(m_year, m_month, m_firstDay, row, column);
}

QRect MonthGrid::cellRect(int row, int column) const
{
    // The header and the week rows share the height, the columns the width;
    // the odd pixels are spread over them.
    const QRect area = contentsRect();
    constexpr int Rows = GridWeeks + 1;
    const auto x = [&](int c) { return area.left() + c * area.width() / GridColumns; };
    const auto y = [&](int r) { return area.top() + r * area.height() / Rows; };
    return QRect(QPoint(x(column), y(row + 1)), QPoint(x(column + 1) - 1, y(row + 2) - 1));
}

QString MonthGrid::headerText(int column) const
{
    const int day = (m_firstDay - 1 + column) % GridColumns + 1;
    return locale().dayName(day, QLocale::ShortFormat);
}

void MonthGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(contentsRect(), palette().brush(QPalette::Base));
    // The grid's type is in the active-caption colour, which the palette
    // gives as the active highlight.
    const QColor ink = palette().color(QPalette::Active, QPalette::Highlight);
    QStyleOption option;
    option.initFrom(this);
    const QColor gridLine =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    for (int row = -1; row < GridWeeks; ++row) {
        for (int column = 0; column < GridColumns; ++column) {
            const QRect cell = cellRect(row, column);
            // The grid line takes each cell's right and bottom edge.
            const QRect inside = cell.adjusted(0, 0, -1, -1);
            painter.setPen(gridLine);
            painter.drawLine(cell.topRight(), cell.bottomRight());
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            if (row < 0) {
                painter.fillRect(inside, palette().brush(QPalette::AlternateBase));
                painter.setPen(ink);
                painter.drawText(inside, Qt::AlignCenter, headerText(column));
                continue;
            }
            const QDate date = dateAt(row, column);
            if (!date.isValid())
                continue;
            if (date == m_selected) {
                painter.fillRect(inside, palette().brush(QPalette::Highlight));
                painter.setPen(palette().color(QPalette::HighlightedText));
            } else {
                painter.setPen(ink);
            }
            painter.drawText(inside, Qt::AlignCenter, QString::number(date.day()));
            if (date == m_selected && hasFocus()) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.rect = inside;
                focus.backgroundColor = palette().color(QPalette::Highlight);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
            }
        }
    }
    drawFrame(&painter);
}

void MonthGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    for (int row = 0; row < GridWeeks; ++row)
        for (int column = 0; column < GridColumns; ++column)
            if (cellRect(row, column).contains(at)) {
                // An empty cell holds no date, and a click on it does nothing.
                if (const QDate date = dateAt(row, column); date.isValid())
                    setSelectedDate(date);
                return;
            }
}

void MonthGrid::keyPressEvent(QKeyEvent* event)
{
    const QDate first(m_year, m_month, 1);
    const QDate last(m_year, m_month, first.daysInMonth());
    // Page Up and Page Down move a month, as the month buttons do.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        setSelectedDate(CalendarDates::movedByMonths(m_selected, event->key() == Qt::Key_PageUp ? -1 : 1));
        return;
    }
    // The other keys move the selection within the shown month only; when the
    // selected date lies in another month, they select the 1st.
    QDate to;
    switch (event->key()) {
    case Qt::Key_Left: to = m_selected.addDays(-1); break;
    case Qt::Key_Right: to = m_selected.addDays(1); break;
    case Qt::Key_Up: to = m_selected.addDays(-GridColumns); break;
    case Qt::Key_Down: to = m_selected.addDays(GridColumns); break;
    case Qt::Key_Home: to = first; break;
    case Qt::Key_End: to = last; break;
    default: QFrame::keyPressEvent(event); return;
    }
    if (!isShown(m_selected))
        to = first;
    if (isShown(to))
        setSelectedDate(to);
}

QSize MonthGrid::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(QStringLiteral("00"));
    for (int column = 0; column < GridColumns; ++column)
        width = std::max(width, metrics.horizontalAdvance(headerText(column)));
    const int frame = 2 * frameWidth();
    return {GridColumns * (width + 8) + frame, (GridWeeks + 1) * (metrics.height() + 4) + frame};
}

namespace {

// The gap between neighbouring buttons of the move row.
constexpr int ButtonGap = 7;

}  // namespace

TForm8::TForm8(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Tessaly Calendar"));
    setFixedSize(410, 263);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPointSize(8);
    setFont(windowFont);

    Calendar1 = new MonthGrid(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setGeometry(8, 8, 393, 129);
    Calendar1->setFirstDayOfWeek(Qt::Monday);
    QFont gridFont(QStringLiteral("MS Sans Serif"));
    gridFont.setPixelSize(11);
    Calendar1->setFont(gridFont);
    connect(Calendar1, &MonthGrid::selectionChanged, this, Dialogs::guarded(this, [this] { Calendar1Change(); }));

    SpeedButton1 = makeButton("SpeedButton1", QStringLiteral("< Last Year"), 8, 144, 73);
    SpeedButton4 = makeButton("SpeedButton4", QStringLiteral("< Last Month"), 88, 144, 73);
    SpeedButton2 = makeButton("SpeedButton2", QStringLiteral("Now"), 168, 144, 73);
    SpeedButton5 = makeButton("SpeedButton5", QStringLiteral("Next Month >"), 248, 144, 73);
    SpeedButton3 = makeButton("SpeedButton3", QStringLiteral("Next Year >"), 328, 144, 73);
    SpeedButton6 = makeButton("SpeedButton6", QStringLiteral("Change Starting Day Of Week"), 128, 176, 153);
    fitButtons();
    connect(SpeedButton1, &QToolButton::clicked, this,
            Dialogs::guarded(this, [this] { SpeedButton1Click(SpeedButton1); }));
    connect(SpeedButton2, &QToolButton::clicked, this,
            Dialogs::guarded(this, [this] { SpeedButton2Click(SpeedButton2); }));
    connect(SpeedButton3, &QToolButton::clicked, this,
            Dialogs::guarded(this, [this] { SpeedButton3Click(SpeedButton3); }));
    connect(SpeedButton4, &QToolButton::clicked, this,
            Dialogs::guarded(this, [this] { SpeedButton4Click(SpeedButton4); }));
    connect(SpeedButton5, &QToolButton::clicked, this,
            Dialogs::guarded(this, [this] { SpeedButton5Click(SpeedButton5); }));
    connect(SpeedButton6, &QToolButton::clicked, this,
            Dialogs::guarded(this, [this] { SpeedButton6Click(SpeedButton6); }));

    const auto label = [this](const char* name, const QString& text, int left, int top) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->move(left, top);
        l->resize(290, l->sizeHint().height());
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Date/Year:"), 8, 216);
    Label1->resize(100, Label1->height());
    ThisDay = label("ThisDay", QStringLiteral("ThisDay"), 112, 216);
    Label2 = label("Label2", QStringLiteral("Week Number:"), 8, 240);
    Label2->resize(100, Label2->height());
    Week = label("Week", QStringLiteral("Week"), 112, 240);

    Dialogs::reportingErrors(this, [this] { FormCreate(); });
}

QToolButton* TForm8::makeButton(const char* name, const QString& caption, int left, int top, int width)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setAutoRaise(true);
    // The design width is the least; a substitute font may need more.
    button->setGeometry(left, top, std::max(width, button->sizeHint().width()), 25);
    return button;
}

void TForm8::fitButtons()
{
    // The move row keeps its order and gaps; buttons that grew push their
    // right neighbours on, and the window widens when the row needs it.
    int right = SpeedButton1->geometry().right() + 1;
    for (QToolButton* button : {SpeedButton4, SpeedButton2, SpeedButton5, SpeedButton3}) {
        button->move(std::max(button->x(), right + ButtonGap), button->y());
        right = button->geometry().right() + 1;
    }
    const int margin = SpeedButton1->x();
    const int clientWidth = std::max(width(), right + margin);
    if (clientWidth != width()) {
        setFixedSize(clientWidth, height());
        Calendar1->resize(clientWidth - Calendar1->x() - margin, Calendar1->height());
    }
    // The start-day button stays in the middle.
    if (SpeedButton6->width() > 153)
        SpeedButton6->move((clientWidth - SpeedButton6->width()) / 2, SpeedButton6->y());
}

void TForm8::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the button that has the focus (the buttons are flat tool
    // buttons, which take only the space bar of themselves).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QToolButton*>(focusWidget());
    if (enter && button && button->parentWidget() == this && button->isEnabled()) {
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm8::FormCreate()
{
    Calendar1Change();
}

void TForm8::Calendar1Change()
{
    const QDate date = Calendar1->selectedDate();
    Week->setText(QString::number(CalendarDates::weekNumber(date)));
    ThisDay->setText(QLocale().toString(date, QLocale::LongFormat));
}

void TForm8::select(QDate date)
{
    Calendar1->setSelectedDate(date);
    Calendar1->setCurrentPage(date.year(), date.month());
    Calendar1Change();
}

void TForm8::SpeedButton1Click(QObject*)
{
    select(CalendarDates::movedByYears(Calendar1->selectedDate(), -1));
}

void TForm8::SpeedButton2Click(QObject*)
{
    select(QDate::currentDate());
}

void TForm8::SpeedButton3Click(QObject*)
{
    select(CalendarDates::movedByYears(Calendar1->selectedDate(), 1));
}

void TForm8::SpeedButton4Click(QObject*)
{
    select(CalendarDates::movedByMonths(Calendar1->selectedDate(), -1));
}

void TForm8::SpeedButton5Click(QObject*)
{
    select(CalendarDates::movedByMonths(Calendar1->selectedDate(), 1));
}

void TForm8::SpeedButton6Click(QObject*)
{
    Calendar1->setFirstDayOfWeek(CalendarDates::nextFirstWeekday(Calendar1->firstDayOfWeek()));
}

void runCalendar(QWidget* owner)
{
    QPointer<TForm8> form = new TForm8(owner);
    form->exec();
    delete form;
}
