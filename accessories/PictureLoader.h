#pragma once
// The picture page's loader: bitmaps and icons through Qt's readers, metafiles
// rendered by the platform layer. The kind of picture follows the extension.

#include <QImage>
#include <QString>

#include <optional>

// The picture at its own size, or nothing when the file cannot be read or its
// extension names no picture format.
std::optional<QImage> loadPicture(const QString& path);
