#pragma once
// The colour dialog of the Colours menus.

#include <QColor>

#include <optional>

class QWidget;

// Shows the dialog modally, starting at `initial`; the colour chosen, or
// nothing when the user cancelled.
std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& title);
