#pragma once
// The font dialog of the Font command: Qt's own dialog with the effects, a
// colour box and an Apply button that does nothing. Reached through one seam
// so that tests can answer it; without a responder the real dialog is shown.

#include <QColor>
#include <QFont>

#include <functional>
#include <optional>

class QWidget;

namespace FontDialog {

struct Choice {
    QFont font;  // face, size, bold, italic, underline, strikeout, pitch
    QColor colour;
};

// nullopt: the user cancelled.
using Responder = std::function<std::optional<Choice>(const Choice& initial)>;
void setResponder(Responder responder);

std::optional<Choice> choose(QWidget* parent, const Choice& initial);

}  // namespace FontDialog
