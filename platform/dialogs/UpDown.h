#pragma once
// A spin control bound to an edit box: its two arrows step the whole number in
// the box by one between a minimum and a maximum, without wrapping.

#include <QWidget>

class QLineEdit;
class QToolButton;

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    // The buddy's Up and Down keys step it as the arrows do.
    void setBuddy(QLineEdit* buddy);
    void setRange(int minimum, int maximum);
    // Steps the buddy's number; a box that holds no number counts as the minimum.
    void stepBy(int steps);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum = 0;
    int m_maximum = 100;
};
