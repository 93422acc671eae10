#pragma once
// The three bars of the main window the user shows and hides: the toolbar,
// the status line and the hint area in it. Each Show item keeps a mark of its
// own, which can differ from its bar once the bar was changed another way;
// only opening the Options menu brings the menu bar's three marks back to the
// bars, and the context menus' repeats keep theirs.

#include <vector>

class QAction;
class QObject;
class QWidget;

class Bars {
public:
    enum Bar { Toolbar, StatusLine, Hints };

    struct Controls {
        QWidget* panel = nullptr;
        QAction* menuBarItem = nullptr;  // the menu bar's Show item
        std::vector<QAction*> repeats;   // the context menus' Show items of the same bar
    };

    Bars(const Controls& toolbar, const Controls& statusLine, const Controls& hints);

    bool isShown(Bar bar) const;

    // The menu bar's three Show items take the state of their bars.
    void rereadMarks();
    // Flips the sender's mark and shows the bar exactly when the mark is now
    // set; nothing when the sender is not a menu item.
    void showFromMark(Bar bar, QObject* sender);
    // Hides the toolbar and clears the menu bar's Show Toolbar mark.
    void hideToolbar();
    // Shows or hides all three, every Show item's mark following its bar.
    void apply(bool toolbar, bool statusLine, bool hints);

private:
    Controls m_bars[3];
};
