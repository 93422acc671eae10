#pragma once
// Keeps the main window above the other windows, or lets it be a normal
// window again. The menu bar's item and the editor menu's repeat keep marks
// of their own; each sets the window from its own mark.

class QAction;
class QObject;
class QWidget;

class StayOnTop {
public:
    StayOnTop(QWidget* window, QAction* menuBarItem, QAction* editorMenuItem);

    bool isOn() const;
    // Flips the sender's mark and puts the window on top exactly when the mark
    // is now set; nothing when the sender is not a menu item.
    void followMark(QObject* sender);
    // A normal window, both marks cleared.
    void restoreDefault();

private:
    void set(bool onTop);

    QWidget* m_window;
    QAction* m_menuBarItem;
    QAction* m_editorMenuItem;
};
