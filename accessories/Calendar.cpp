#include "accessories/Calendar.h"

#include "accessories/CalendarDates.h"

#include <algorithm>

#include <QCalendarWidget>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace {

// The month grid: days of the neighbouring months are left empty, and a click
// on such an empty cell does nothing.
class MonthGrid : public QCalendarWidget {
public:
    explicit MonthGrid(QWidget* parent) : QCalendarWidget(parent)
    {
        m_view = findChild<QTableView*>();
        if (m_view)
            m_view->viewport()->installEventFilter(this);
    }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        if (date.year() == yearShown() && date.month() == monthShown()) {
            QCalendarWidget::paintCell(painter, rect, date);
            return;
        }
        painter->fillRect(rect, palette().brush(QPalette::Base));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_view && watched == m_view->viewport()) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                if (isEmptyCell(m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint())))
                    return true;
                break;
            default: break;
            }
        }
        return QCalendarWidget::eventFilter(watched, event);
    }

private:
    // A cell that shows a day of the month before or after the shown one: the
    // first week row holds at most the 1st to the 7th, and the fifth and sixth
    // rows never hold a day below the 15th of the shown month. Row 0 is the
    // header.
    static bool isEmptyCell(const QModelIndex& index)
    {
        if (!index.isValid() || index.row() == 0)
            return false;
        const int day = index.data().toInt();
        return (index.row() == 1 && day > 7) || (index.row() >= 5 && day < 15);
    }

    QTableView* m_view = nullptr;
};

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
    Calendar1->setNavigationBarVisible(false);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    Calendar1->setFirstDayOfWeek(Qt::Monday);
    Calendar1->setGridVisible(true);
    QFont gridFont(QStringLiteral("MS Sans Serif"));
    gridFont.setPixelSize(11);
    Calendar1->setFont(gridFont);
    QTextCharFormat days;
    days.setForeground(palette().color(QPalette::Active, QPalette::Highlight));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        Calendar1->setWeekdayTextFormat(static_cast<Qt::DayOfWeek>(day), days);
    connect(Calendar1, &QCalendarWidget::selectionChanged, this, [this] { Calendar1Change(); });

    SpeedButton1 = makeButton("SpeedButton1", QStringLiteral("< Last Year"), 8, 144, 73);
    SpeedButton4 = makeButton("SpeedButton4", QStringLiteral("< Last Month"), 88, 144, 73);
    SpeedButton2 = makeButton("SpeedButton2", QStringLiteral("Now"), 168, 144, 73);
    SpeedButton5 = makeButton("SpeedButton5", QStringLiteral("Next Month >"), 248, 144, 73);
    SpeedButton3 = makeButton("SpeedButton3", QStringLiteral("Next Year >"), 328, 144, 73);
    SpeedButton6 = makeButton("SpeedButton6", QStringLiteral("Change Starting Day Of Week"), 128, 176, 153);
    fitButtons();
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(SpeedButton6); });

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

    FormCreate();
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
