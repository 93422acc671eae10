#pragma once
// The calendar window: a month grid, moves by month and by year or back to
// today, the selected date in the locale's long format with its week number,
// and a choice of the weekday the grid's weeks begin on.

#include <QDate>
#include <QDialog>
#include <QFrame>

class QLabel;
class QToolButton;

// The month grid: a header row of the locale's short weekday names beginning
// with the first weekday, and six week rows below it, the first of which holds
// the 1st of the month. Cells outside the month are empty and ignore clicks;
// the selected day's cell is the current cell.
class MonthGrid : public QFrame {
    Q_OBJECT
public:
    explicit MonthGrid(QWidget* parent);

    QDate selectedDate() const { return m_selected; }
    // Selects the date and shows its month.
    void setSelectedDate(QDate date);
    int yearShown() const { return m_year; }
    int monthShown() const { return m_month; }
    // Shows a month; the selected date stays.
    void setCurrentPage(int year, int month);
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDay; }
    void setFirstDayOfWeek(Qt::DayOfWeek day);

    // The date a week row's cell (row 0 to 5) shows; invalid for an empty cell.
    QDate dateAt(int row, int column) const;
    // Where a week row's cell is; row -1 is the header row.
    QRect cellRect(int row, int column) const;
    // The weekday name in a column of the header row.
    QString headerText(int column) const;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize sizeHint() const override;

private:
    bool isShown(QDate date) const { return date.year() == m_year && date.month() == m_month; }

    QDate m_selected;
    int m_year;
    int m_month;
    Qt::DayOfWeek m_firstDay = Qt::Monday;
};

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* owner);

    MonthGrid* Calendar1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;  // < Last Year
    QToolButton* SpeedButton4 = nullptr;  // < Last Month
    QToolButton* SpeedButton2 = nullptr;  // Now
    QToolButton* SpeedButton5 = nullptr;  // Next Month >
    QToolButton* SpeedButton3 = nullptr;  // Next Year >
    QToolButton* SpeedButton6 = nullptr;  // Change Starting Day Of Week
    QLabel* Label1 = nullptr;
    QLabel* ThisDay = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Week = nullptr;

    void FormCreate();
    // Shows the selected date and its week.
    void Calendar1Change();
    void SpeedButton1Click(QObject* sender);  // a year back
    void SpeedButton2Click(QObject* sender);  // today
    void SpeedButton3Click(QObject* sender);  // a year on
    void SpeedButton4Click(QObject* sender);  // a month back
    void SpeedButton5Click(QObject* sender);  // a month on
    void SpeedButton6Click(QObject* sender);  // the next first weekday

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* makeButton(const char* name, const QString& caption, int left, int top, int width);
    void fitButtons();
    void select(QDate date);
};

// Opens a new calendar owned by owner, modally, and destroys it when it closes.
void runCalendar(QWidget* owner);
