#pragma once
// The calendar window: a month grid, moves by month and by year or back to
// today, the selected date in the locale's long format with its week number,
// and a choice of the weekday the grid's weeks begin on.

#include <QDialog>

class QCalendarWidget;
class QLabel;
class QToolButton;

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* owner);

    QCalendarWidget* Calendar1 = nullptr;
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

private:
    QToolButton* makeButton(const char* name, const QString& caption, int left, int top, int width);
    void fitButtons();
    void select(QDate date);
};

// Opens a new calendar owned by owner, modally, and destroys it when it closes.
void runCalendar(QWidget* owner);
