#pragma once
// The about box: the product's name, version and picture, the machine's memory,
// and the keyboard's three lock lights flashing in turn while it is open. The
// lock states are recorded in the settings file when it opens and given back
// whichever way it is closed.

#include <QDialog>

#include <array>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
struct MemoryStatus;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* owner);
    ~TForm6() override;

    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* OKButton = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;

    void FormCreate();
    void FormDestroy();
    void ShowMemory(const MemoryStatus& status);
    // Records the lock states in section "KeyState".
    void CreateIni();
    void Timer1Timer();  // flips Num Lock
    void Timer2Timer();  // flips Caps Lock
    void Timer3Timer();  // flips Scroll Lock
    // The visible OK: closes, gives the keyboard back and forgets the record.
    void Button1Click(QObject* sender);

    // Every way of closing ends here: the lights stop and the keyboard gets
    // back the states recorded at opening.
    void done(int result) override;

private:
    void stopTimers();
    void restoreLocks();

    // The states as recorded at opening: what a restore falls back on when the
    // settings file no longer holds them.
    std::array<bool, 3> m_recorded{};
    bool m_restored = false;
};

// Opens a new about box owned by owner, modally, and destroys it when it closes.
void runAboutBox(QWidget* owner);
