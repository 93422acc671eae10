#include "shell/ColorDialog.h"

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
