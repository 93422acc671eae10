#include "editing/FontDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <utility>

namespace FontDialog {

namespace {

FontDialog::Responder& responder()
{
    static FontDialog::Responder instance;
    return instance;
}

// The sixteen colours a font dialog offers, with their names.
struct NamedColour {
    const char* name;
    QRgb rgb;
};
constexpr NamedColour Colours[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
};

QComboBox* addColourBox(QFontDialog& dialog, const QColor& initial)
{
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QStringLiteral("FontColour"));
    for (const NamedColour& c : Colours) {
        QPixmap swatch(14, 14);
        swatch.fill(QColor::fromRgb(c.rgb));
        box->addItem(QIcon(swatch), QString::fromLatin1(c.name), QColor::fromRgb(c.rgb));
    }
    int index = box->findData(initial);
    if (index < 0) {
        box->addItem(QStringLiteral("Custom"), initial);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);

    auto* label = new QLabel(QStringLiteral("&Color:"), &dialog);
    label->setBuddy(box);
    // The effects group takes the colour as its last row when it is there.
    QGroupBox* effects = nullptr;
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        if (group->title().remove(u'&').contains(QStringLiteral("Effects"), Qt::CaseInsensitive))
            effects = group;
    }
    QLayout* layout = effects && effects->layout() ? effects->layout() : dialog.layout();
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
    } else if (layout) {
        layout->addWidget(label);
        layout->addWidget(box);
    }
    return box;
}

}  // namespace

void setResponder(Responder r)
{
    responder() = std::move(r);
}

std::optional<Choice> choose(QWidget* parent, const Choice& initial)
{
    if (responder())
        return responder()(initial);

    QFontDialog dialog(initial.font, parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    QComboBox* colour = addColourBox(dialog, initial.colour);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        buttons->addButton(QDialogButtonBox::Apply);  // shown, and does nothing
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Choice{dialog.selectedFont(), colour->currentData().value<QColor>()};
}

}  // namespace FontDialog
