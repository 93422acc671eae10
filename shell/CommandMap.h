#pragma once
// The command map of the main window: every item of its three menus, in menu
// order, with caption, shortcut, start mark and the command it runs; the
// toolbar's buttons and the find panel's buttons with theirs. A command is a
// plain function handed the objects that do the work; adding one is a row and
// its handler in CommandMap.cpp.

#include "tools/LaunchTable.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>

class Bars;
class ButtonLook;
class DocumentControl;
class DocumentFiles;
class FindReplace;
class Formatting;
class QAction;
class QCheckBox;
class QObject;
class QToolButton;
class QWidget;
class StayOnTop;

// What the commands work on.
struct CommandTargets {
    QWidget* window = nullptr;  // owner of the dialogs and accessory windows; Exit closes it
    DocumentControl* document = nullptr;
    DocumentFiles* files = nullptr;
    FindReplace* findPanel = nullptr;
    QCheckBox* searchUp = nullptr;  // the find panel's "search up" box
    Formatting* formatting = nullptr;
    Bars* bars = nullptr;
    ButtonLook* buttonLook = nullptr;
    StayOnTop* stayOnTop = nullptr;
    // The menu items by object name and the speed buttons by number, for the
    // commands that mark or press others than the one that ran them.
    std::function<QAction*(const char* name)> item;
    std::function<QToolButton*(int number)> button;
};

// `sender` is the item or button the command ran from: the mark a command
// flips is its sender's own.
using Handler = void (*)(const CommandTargets& targets, QObject* sender);

struct MenuEntry {
    int depth;         // 0: a title of the menu bar, or an item of a context menu's top level
    const char* name;  // the item's object name; "-" is a separator
    const char* caption;
    const char* shortcut;  // portable key text, or empty
    Handler handler;
    enum Mark { NoMark, Unmarked, Marked } mark;
    // The items of the Execute menus start a program of the desktop instead.
    std::optional<LaunchTable::Command> launchCommand = std::nullopt;

    bool runsCommand() const { return handler || launchCommand; }
    void run(const CommandTargets& targets, QObject* sender) const;
};

std::span<const MenuEntry> mainMenuItems();
std::span<const MenuEntry> toolbarMenuItems();
std::span<const MenuEntry> editorMenuItems();

struct ToolbarEntry {
    int number;  // the button is "SpeedButton<number>"
    int left, top;
    const char* picture;  // freedesktop theme name
    const char* command;  // accessible name
    Handler handler;
    // Stays pressed once clicked: the buttons whose command shows a state.
    bool latching;
    // The menu bar's item that runs the same command, or nullptr.
    const char* menuItem = nullptr;
};

struct FindPanelEntry {
    int number;           // the button is "SpeedButton<number>"
    const char* caption;  // a doubled ampersand shows as one; no accelerator
    int left, top, width, height;
    Handler handler;
};

// A key that no menu item carries, bound to a command of its own. The menus'
// shortcuts come first: a key one of their items takes never gets here.
struct KeyEntry {
    const char* control;  // object name of the control that must have the focus; nullptr: anywhere in the window
    const char* key;      // portable key text
    Handler handler;      // run with no sender
};

std::span<const ToolbarEntry> toolbarButtons();
// What a button's tool tip says: the caption and shortcut of the menu bar's
// item that runs its command ("New (Ctrl+N)"; the shortcut only when the key
// reaches that item), else the command's name.
QString toolTipOf(const ToolbarEntry& button);
std::span<const FindPanelEntry> findPanelButtons();
std::span<const KeyEntry> windowKeys();
