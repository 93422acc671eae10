#pragma once
// The name of the bitmap that the icon converter writes beside an icon.

#include <QString>

// The icon's path with its final ".ico" (in any case) replaced by ".bmp" in the
// same case letter by letter (app.ico: app.bmp, APP.ICO: APP.BMP); the folder
// and the rest of the name keep their case. A name that does not end in ".ico"
// gets ".bmp" added.
QString bitmapFileName(const QString& iconPath);
