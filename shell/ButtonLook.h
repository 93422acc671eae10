#pragma once
// The look of the main window's speed buttons: flat, as every run starts, or
// raised. The menu bar's Normal/Flat pair and the editor menu's pair each mark
// their own choice and never touch the other pair.

#include <vector>

class QAction;
class QObject;
class QToolButton;

class ButtonLook {
public:
    struct Pair {
        QAction* normal = nullptr;
        QAction* flat = nullptr;
    };

    ButtonLook(std::vector<QToolButton*> buttons, Pair menuBar, Pair editorMenu);

    void chooseInMenuBar(bool flat);
    // `chosen` is the editor menu's Normal or Flat item.
    void chooseInEditorMenu(const QObject* chosen);
    // Flat, both pairs marked so.
    void restoreDefault();

private:
    static void mark(const Pair& pair, bool flat);
    void setFlat(bool flat);

    std::vector<QToolButton*> m_buttons;
    Pair m_menuBar;
    Pair m_editorMenu;
};
