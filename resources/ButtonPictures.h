#pragma once
// The program's pictures: toolbar buttons, the window icon and the product
// picture of the splash and about boxes.
//
// Button pictures come from the desktop's icon theme by their freedesktop
// names; where the theme has none, we draw our own so the toolbar never shows
// an empty button. The window icon and the product picture are always ours.

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace Pictures {

// The theme's picture of that name, falling back to our drawing of it. Every
// name gets a picture: one we do not draw falls back to the neutral one.
QIcon buttonPicture(const QString& themeName);

// Our own drawing of the picture, whatever the theme has.
QIcon drawnButtonPicture(const QString& themeName);

// The names we draw, toolbar order first:
//   document-new, document-open, document-save, document-print,
//   preferences-desktop-font, edit-cut, edit-copy, edit-paste, edit-undo,
//   edit-delete, format-justify-left, format-justify-center,
//   format-justify-right, applications-other (the neutral picture),
//   format-text-bold, format-text-italic, format-text-underline,
//   format-text-strikethrough, format-list-unordered, zoom-in, zoom-out,
//   help-about.
QStringList buttonPictureNames();

// The name of the neutral picture, for a button with no command of its own.
inline constexpr const char* neutralPictureName = "applications-other";

// The product picture: 96 x 95, a stylised page with a large T.
QPixmap productPicture();

// The same motif as the window icon, from 16 to 256 pixels.
QIcon windowIcon();

}  // namespace Pictures
