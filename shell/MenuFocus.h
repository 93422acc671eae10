#pragma once
// The keyboard goes back to the control that had it when Escape closes a menu
// of the menu bar. Qt would leave the menu bar in its keyboard mode instead,
// where typed letters open other menus and the toolbar's Undo acts on nothing
// (the menu bar holds the focus).

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

class MenuFocus : public QObject {
public:
    // Watches the menus of `menuBar` as they are now; it lives as its child.
    explicit MenuFocus(QMenuBar* menuBar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leaveKeyboardMode();

    QPointer<QMenuBar> m_menuBar;
    QPointer<QWidget> m_lastFocus;  // of the window, the menu bar left out
};
