#include "accessories/IconPicture.h"

#include <QImageReader>
#include <QPainter>

namespace IconPicture {
namespace {

// How well an image of this size stands in for the standard size: exact first,
// then the smallest larger one, then the largest smaller one.
long long rank(QSize size)
{
    const int side = std::max(size.width(), size.height());
    if (size == QSize(StandardSize, StandardSize))
        return 0;
    if (side >= StandardSize)
        return 1 + (side - StandardSize);
    return 1'000'000 + (StandardSize - side);
}

}  // namespace

QImage standardSizeImage(const QString& iconPath)
{
    QImageReader reader(iconPath, "ico");
    if (!reader.canRead())
        return {};
    QImage best;
    int bestDepth = 0;
    const int count = std::max(reader.imageCount(), 1);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        // The reader gives every entry as 32-bit pixels; the entry's own depth
        // only breaks ties between images of one size.
        const int depth = image.text(QStringLiteral("_q_icoOrigDepth")).toInt();
        if (best.isNull() || rank(image.size()) < rank(best.size()) ||
            (rank(image.size()) == rank(best.size()) && depth > bestDepth)) {
            best = image;
            bestDepth = depth;
        }
    }
    if (best.isNull())
        return {};
    best = best.convertToFormat(QImage::Format_ARGB32);
    if (best.size() != QSize(StandardSize, StandardSize))
        best = best.scaled(StandardSize, StandardSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return best;
}

void drawButtonFrame(QImage& image, QColor light, QColor dark)
{
    const int width = image.width();
    const int height = image.height();
    const QRgb lightPixel = light.rgba();
    const QRgb darkPixel = dark.rgba();
    for (int ring = 0; ring < 2; ++ring) {
        const int left = ring;
        const int top = ring;
        const int right = width - 1 - ring;
        const int bottom = height - 1 - ring;
        if (right < left || bottom < top)
            break;
        for (int y = top; y <= bottom; ++y)
            image.setPixel(left, y, lightPixel);
        for (int x = left; x <= right; ++x)
            image.setPixel(x, top, lightPixel);
        for (int y = top; y <= bottom; ++y)
            image.setPixel(right, y, darkPixel);
        for (int x = left; x <= right; ++x)
            image.setPixel(x, bottom, darkPixel);
    }
}

QImage picture(const QImage& icon, bool buttonShape, QColor light, QColor dark)
{
    QImage result(StandardSize, StandardSize, QImage::Format_RGB32);
    result.fill(Qt::white);
    if (!icon.isNull()) {
        QPainter painter(&result);
        painter.drawImage(0, 0, icon);
    }
    if (buttonShape)
        drawButtonFrame(result, light, dark);
    return result;
}

}  // namespace IconPicture
