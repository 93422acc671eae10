#pragma once
// The main window's shortcut keys, routed through its menus by rules of our
// own rather than by Qt's shortcut map.
//
// A key pressed while the focus is inside the main window is looked up in the
// context menu of the focused control, then in the context menus of its parents
// outward, then in the menu bar. Within one menu the items are searched
// depth-first in menu order (an item before its sub-items, the sub-items before
// the next sibling); the first item whose shortcut matches takes the key, and
// the key is used up even when that item is disabled or does nothing.
//
// Before the item acts, the submenus above it are "opened" outermost first: each
// one's aboutToShow() is emitted, as a mouse opening it would, so a window that
// prepares a menu in aboutToShow() sees the same preparation for a shortcut. The
// menu the search started in (a context menu, the menu bar) is not opened. A
// disabled submenu on the way stops there: nothing beneath it runs. Then the
// item runs as a click would (QAction::trigger(), or aboutToShow() of its own
// submenu if it has one), but only if it is enabled. Hidden items and
// separators are not searched.
//
// The router sees a key before the focused control does, so keys an edit box
// would otherwise keep for itself (Ctrl+V, Del, Ctrl+Z in a line edit) reach the
// menus first; only the boxes named by keepEditingKeys() keep their editing keys
// (Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z, Ctrl+Shift+Z, Del), which the menus
// then never see while one of them has the focus. A key that no item takes may
// still run a command of the window's own key table (setKeyCommand), the
// focused control's entries before the window-wide ones. Keys that nothing
// takes go on to the control as usual. Keys whose focus is in any other window
// (dialogs, the accessory windows, an open popup menu) are left alone: those
// windows keep their own keys.
//
// The items' shortcuts must be set with setDisplayShortcut(), never with a plain
// QAction::setShortcut(): the menus then show the key text, while Qt's shortcut
// map never acts on it and the router alone decides.

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QWidget;

// Gives a menu item a shortcut that its menus display (context menus too) but
// that Qt's shortcut map never triggers. The action must belong to menus only
// (no toolbar button or widget carries it), as a menu item does.
void setDisplayShortcut(QAction* action, const QKeySequence& shortcut);

// The key a key event stands for in menu shortcuts: the key with its Shift, Ctrl,
// Alt and Meta state, keypad keys as their ordinary twins, Backtab as Shift+Tab.
// Qt::Key_unknown for presses that are no shortcut (a modifier key alone).
QKeyCombination shortcutKeyOf(const QKeyEvent& event);

// Whether a pressed key (from shortcutKeyOf) matches an item's shortcut. Only
// one-key shortcuts match. A symbol that Shift produced ("+", "?", or a digit
// on layouts whose digits need Shift) also matches the shortcut written
// without the Shift, since the Shift is already in the symbol.
bool shortcutMatches(const QKeySequence& shortcut, QKeyCombination key);

class ShortcutRouter : public QObject {
    Q_OBJECT
public:
    // Routes the keys of `window`'s top-level window. Installs itself as an
    // application event filter and lives as the window's child.
    explicit ShortcutRouter(QWidget* window);
    ~ShortcutRouter() override;

    // The context menu searched while `control` or one of its children has the
    // focus; nullptr takes it away.
    void setContextMenu(QWidget* control, QMenu* menu);
    QMenu* contextMenu(const QWidget* control) const;

    // The menu bar searched last.
    void setMenuBar(QMenuBar* menuBar);

    // While `control` or one of its children has the focus, the editing keys
    // act on it and never reach the menus.
    void keepEditingKeys(QWidget* control);
    static bool isEditingKey(QKeyCombination key);

    // A key that no menu item takes runs `command` while `control`, or one of
    // its children, has the focus; with no control, wherever the focus is in
    // the window.
    void setKeyCommand(QWidget* control, QKeyCombination key, std::function<void()> command);

    // The item a key pressed with `focus` focused reaches, or nullptr when it
    // reaches none. Nothing runs.
    QAction* itemFor(const QWidget* focus, QKeyCombination key) const;

    // Acts on a key as if it had been pressed with `focus` focused. Returns
    // whether an item took the key (then it is used up, acted on or not).
    bool press(const QWidget* focus, QKeyCombination key);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct Hit {
        QAction* item = nullptr;
        QList<QAction*> submenusAbove;  // outermost first
        std::function<void()> command;  // a key of the window's own table instead
        bool found() const { return item || command; }
    };
    Hit find(const QWidget* focus, QKeyCombination key) const;
    void run(const Hit& hit);
    QWidget* routedFocus(QObject* receiver) const;

    struct ContextMenu {
        QPointer<QWidget> control;
        QPointer<QMenu> menu;
    };
    QPointer<QWidget> m_window;
    QPointer<QMenuBar> m_menuBar;
    QList<ContextMenu> m_contextMenus;
    QList<QPointer<QWidget>> m_editingKeyKeepers;
    struct KeyCommand {
        bool windowWide;
        QPointer<QWidget> control;
        QKeyCombination key;
        std::function<void()> command;
    };
    QList<KeyCommand> m_keyCommands;
};
