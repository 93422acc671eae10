#pragma once
// The calculator window: a small modal dialog that builds an expression from
// buttons or the keyboard and shows its value.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TForm5 : public QDialog {
    Q_OBJECT

public:
    explicit TForm5(QWidget* owner);

    QLabel* lblResult = nullptr;
    QPushButton* btn3 = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn4 = nullptr;
    QPushButton* btn7 = nullptr;
    QPushButton* btn2 = nullptr;
    QPushButton* btn5 = nullptr;
    QPushButton* btn8 = nullptr;
    QPushButton* btn9 = nullptr;
    QPushButton* btn6 = nullptr;
    QPushButton* btn0 = nullptr;
    QPushButton* btnDecimal = nullptr;
    QPushButton* btnEquals = nullptr;
    QPushButton* btnDivide = nullptr;
    QPushButton* btnMultiply = nullptr;
    QPushButton* btnMinus = nullptr;
    QPushButton* btnPlus = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnLeftBracket = nullptr;
    QPushButton* btnRightBracket = nullptr;
    QLineEdit* edtExpression = nullptr;

    // Typing stops at this many characters; buttons and pasting may go beyond.
    static constexpr int TypedLengthLimit = 29;

public slots:
    void BtnClick(QObject* sender);
    void btnClearClick(QObject* sender);
    void btnEqualsClick(QObject* sender);

public:
    // Sets key to the null character to discard it before the field sees it.
    void edtExpressionKeyPress(QObject* sender, QChar& key);
    void AppendToExpression(QPushButton* button);
    void ShowResult(const QString& expression);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setResultCaption(const QString& caption);
    void keepOnScreen();

    // How far the buttons sit below their designed places, and the window
    // is taller than designed, to make room for a result of several lines.
    int m_grownBy = 0;
};

// Opens a new calculator owned by owner, modally, and destroys it when it closes.
void runCalculator(QWidget* owner);
