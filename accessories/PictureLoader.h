#pragma once
// The picture page's loader: bitmaps, icons and the other raster formats
// through Qt's readers (bit-field bitmaps, which those misread, by our own
// decoder), metafiles by the platform layer's renderer. The kind of picture
// follows the extension.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// The most memory a picture may take while it is read at its own size, for
// formats that cannot be read scaled (4 bytes a pixel).
inline constexpr qint64 PictureMemoryBound = 512LL * 1024 * 1024;

struct LoadedPicture {
    // The picture as the page shows it; nothing when it could not be read.
    std::optional<QImage> image;
    // When it was refused for its size alone: its own size.
    QSize tooLarge;
};

// The picture at its own size; one too large for the picture reader's limit
// (QImageReader::allocationLimit) is read scaled to fit `page`, keeping its
// shape, and one past PictureMemoryBound that cannot be read scaled is refused.
// Metafiles are rendered in this process: the viewer renders them through
// Metafiles::RenderWorker instead.
LoadedPicture loadPicture(const QString& path, QSize page = {});

// Whether the file is shown by the metafile renderer.
bool isMetafile(const QString& path);

// The status text of a picture refused for its size.
QString tooLargeMessage(QSize size);

// The image of an icon file the viewer shows: its 32 x 32 image (of the
// deepest colour when there are several), else its largest. Null when the
// file is no icon.
QImage viewerIconImage(const QString& path);

// A bitmap file whose pixels are packed by bit masks (16 or 32 bits a pixel,
// masks after an information header of 40 bytes or inside a longer one), with
// channels of any width; nothing for other bitmaps and broken files.
std::optional<QImage> readBitFieldsBitmap(const QByteArray& bytes);
