#pragma once
// The icon-to-bitmap converter window.

#include <QDialog>

class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* owner = nullptr);
};
