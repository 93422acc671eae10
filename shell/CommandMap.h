#pragma once
// The command map of the main window: every item of its three menus, in menu
// order, with caption, shortcut, start mark and the handler it runs.

#include <span>

class QObject;
class TForm1;

struct MenuEntry {
    int depth;             // 0: a title of the menu bar, or an item of a context menu's top level
    const char* name;      // the item's object name; "-" is a separator
    const char* caption;
    const char* shortcut;  // portable key text, or empty
    void (TForm1::*handler)(QObject* sender);
    enum Mark { NoMark, Unmarked, Marked } mark;
};

std::span<const MenuEntry> mainMenuItems();
std::span<const MenuEntry> toolbarMenuItems();
std::span<const MenuEntry> editorMenuItems();
