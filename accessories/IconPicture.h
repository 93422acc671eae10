#pragma once
// The picture the icon converter draws: an icon's standard-size image on white,
// with or without a raised button frame. Qt Gui only, no widgets.

#include <QColor>
#include <QImage>
#include <QString>

namespace IconPicture {

// The standard icon size of a display at 96 dots per inch.
inline constexpr int StandardSize = 32;

// The image of an icon file at the standard size: its 32 x 32 image (of the
// deepest colour when there are several), else the nearest larger one scaled
// down, else the largest scaled up. A null image when the file is no icon.
QImage standardSizeImage(const QString& iconPath);

// Draws a raised frame two pixels wide round the image's edge: in each ring
// the left and top edges light, the right and bottom edges dark, the dark
// edges taking the top-right and bottom-left corner pixels.
void drawButtonFrame(QImage& image, QColor light, QColor dark);

// A white picture of the standard size with the icon drawn at (0,0) over it
// (transparent parts stay white) and, when asked, the frame on top.
QImage picture(const QImage& icon, bool buttonShape, QColor light, QColor dark);

}  // namespace IconPicture
