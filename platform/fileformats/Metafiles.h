#pragma once
// Windows metafiles (.WMF) rendered into an image, at the size the file asks
// for at 96 dots per inch. No widget: plain Qt Gui.

#include <QImage>
#include <QString>

#include <optional>

namespace Metafiles {

// Pictures larger than this, on either side, are refused rather than allocated.
inline constexpr unsigned MaxSide = 8192;

// The rendered picture, or nothing when the file is missing or is not a
// metafile the renderer can play.
std::optional<QImage> render(const QString& path);

}  // namespace Metafiles
