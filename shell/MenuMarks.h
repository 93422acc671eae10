#pragma once
// The mark of a menu item as its command flips it: the item that ran the
// command is the one whose mark changes, so a context menu's repeat flips its
// own mark and not the menu bar's.

#include <QAction>

#include <optional>

// The sender's mark flipped: the new state, or nothing when the sender is not
// a menu item.
inline std::optional<bool> flippedMark(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    if (!item)
        return std::nullopt;
    item->setChecked(!item->isChecked());
    return item->isChecked();
}
