#include "accessories/LabelType.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

void setLabelType(QLabel* label, const QString& face, int pixelSize)
{
    QFont font(face);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}
