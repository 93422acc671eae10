#pragma once
// The command map of the main window: every item of its three menus, in menu
// order, with caption, shortcut, start mark and the handler it runs; the
// toolbar's buttons and the find panel's buttons with the handlers they run.

#include <span>

class QObject;
class TForm1;

struct MenuEntry {
    int depth;         // 0: a title of the menu bar, or an item of a context menu's top level
    const char* name;  // the item's object name; "-" is a separator
    const char* caption;
    const char* shortcut;  // portable key text, or empty
    void (TForm1::*handler)(QObject* sender);
    enum Mark { NoMark, Unmarked, Marked } mark;
};

std::span<const MenuEntry> mainMenuItems();
std::span<const MenuEntry> toolbarMenuItems();
std::span<const MenuEntry> editorMenuItems();

struct ToolbarEntry {
    int number;  // the button is "SpeedButton<number>"
    int left, top;
    const char* picture;  // freedesktop theme name
    const char* command;  // accessible name
    void (TForm1::*handler)(QObject* sender);
    // Stays pressed once clicked: the buttons whose command shows a state.
    bool latching;
};

struct FindPanelEntry {
    int number;           // the button is "SpeedButton<number>"
    const char* caption;  // a doubled ampersand shows as one; no accelerator
    int left, top, width, height;
    void (TForm1::*handler)(QObject* sender);
};

std::span<const ToolbarEntry> toolbarButtons();
std::span<const FindPanelEntry> findPanelButtons();
