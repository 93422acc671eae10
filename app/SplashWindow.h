#pragma once
// The splash window shown while the long-lived windows are built: a pop-up
// with a thin border and no caption bar, always on top, centred.

#include <QWidget>

class QLabel;
class QTimer;

class TForm3 : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize DesignSize{301, 180};
    static constexpr QSize ShownSize{301, 185};

    explicit TForm3(QWidget* parent = nullptr);

    // Shows the splash and returns once it is on the screen, painted, before
    // any event loop runs.
    void showAndPaint();

    // Keeps the size fixed at 301 x 185.
    void Timer1Timer();

    QLabel* Image1;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QTimer* Timer1;
};
