#include "shell/ColorDialog.h"

#include "editing/EditCommands.h"
#include "editing/Formatting.h"
#include "platform/document/DocumentControl.h"

#include <QColorDialog>

std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& title)
{
    // Qt's own dialog, as for the file dialogs: the same on every desktop.
    QColorDialog dialog(initial, parent);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setWindowTitle(title);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

void chooseBackgroundColor(QWidget* parent, DocumentControl& document)
{
    if (const auto color =
            chooseColor(parent, EditCommands::backgroundColor(document), QStringLiteral("Background Color")))
        EditCommands::setBackgroundColor(document, *color);
}

void chooseTextColor(QWidget* parent, const DocumentControl& document, Formatting& formatting)
{
    const QColor now = document.textCursor().charFormat().foreground().color();
    if (const auto color = chooseColor(parent, now, QStringLiteral("Text Color")))
        formatting.setTextColor(*color);
}
