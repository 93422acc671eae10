#pragma once
// The colour dialog of the Colours menus, and the two commands that use it.

#include <QColor>

#include <optional>

class DocumentControl;
class Formatting;
class QWidget;

// Shows the dialog modally, starting at `initial`; the colour chosen, or
// nothing when the user cancelled.
std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& title);

// Background Color: the colour the document is drawn on.
void chooseBackgroundColor(QWidget* parent, DocumentControl& document);
// Text Color: the colour of the current attributes, starting at the caret's.
void chooseTextColor(QWidget* parent, const DocumentControl& document, Formatting& formatting);
