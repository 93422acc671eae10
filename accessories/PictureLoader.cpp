#include "accessories/PictureLoader.h"

#include "accessories/ViewerFileKinds.h"
#include "platform/fileformats/Metafiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 Megabyte = 1024 * 1024;

quint32 le32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// The bytes of a picture of that size at 4 bytes a pixel (a double: sides
// from a file's header may be anything).
double bytesOf(QSize size)
{
    return size.isValid() ? 4.0 * size.width() * size.height() : 0;
}

// The memory the picture reader allows one picture, in bytes.
qint64 readerLimit()
{
    const int megabytes = QImageReader::allocationLimit();
    return megabytes <= 0 ? PictureMemoryBound : qint64(megabytes) * Megabyte;
}

// A picture of its own size `own` as the page shows it: at its own size when
// the reader's limit allows, else fitted into the page.
QSize shownSize(QSize own, QSize page)
{
    if (bytesOf(own) <= double(readerLimit()))
        return own;
    QSize size = own.scaled(page.isEmpty() ? QSize(4096, 4096) : page, Qt::KeepAspectRatio);
    if (const qint64 bytes = qint64(size.width()) * size.height() * 4; bytes > readerLimit()) {
        const double shrink = std::sqrt(double(readerLimit()) / double(bytes));
        size = QSize(int(size.width() * shrink), int(size.height() * shrink));
    }
    return size.expandedTo(QSize(1, 1));
}

// One channel of a bit-field pixel: the bits of its mask, spread over 0..255.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 top = 0;

    explicit Channel(quint32 bits) : mask(bits)
    {
        if (mask == 0)
            return;
        while (!((mask >> shift) & 1))
            ++shift;
        top = mask >> shift;
    }
    int value(quint32 pixel, int absent) const
    {
        if (top == 0)
            return absent;
        return int((quint64((pixel & mask) >> shift) * 255 + top / 2) / top);
    }
};

LoadedPicture scaledForPage(QImage image, QSize page)
{
    const QSize size = shownSize(image.size(), page);
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {std::move(image), {}};
}

// Whether a picture of its own size `own` past the reader's limit is read
// whole, to be scaled for the page: within the memory bound, and from a file
// of at least a thousandth of that (packed data of more is a bomb, not a
// picture, and would take seconds of the window's time).
bool worthReadingWhole(const QString& path, QSize own)
{
    return bytesOf(own) <= double(PictureMemoryBound) && double(QFileInfo(path).size()) * 1000 >= bytesOf(own);
}

LoadedPicture readWholeAndScale(QImageReader& reader, QSize page)
{
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(int(PictureMemoryBound / Megabyte) + 1);
    QImage image = reader.read();
    QImageReader::setAllocationLimit(limit);
    if (image.isNull())
        return {};
    return scaledForPage(std::move(image), page);
}

// A bitmap's own size from its headers, without reading its pixels.
QSize bitFieldsSize(const QByteArray& head)
{
    if (head.size() < 26)
        return {};
    const qint64 height = std::abs(qint64(qint32(le32(head, 22))));
    return QSize(int(qint32(le32(head, 18))), int(std::min<qint64>(height, std::numeric_limits<int>::max())));
}

LoadedPicture loadBitmap(const QString& path, QSize page)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.peek(14 + 124 + 16);
    // Bit fields only: the rest goes to Qt's reader.
    std::optional<QImage> fields;
    const bool bitFields = head.size() >= 54 && head.startsWith("BM") &&
                           (le32(head, 30) == 3 || le32(head, 30) == 6 || le32(head, 14) == 52 || le32(head, 14) == 56);
    if (bitFields) {
        const QSize own = bitFieldsSize(head);
        if (own.width() <= 0 || own.height() <= 0)
            return {};
        if (bytesOf(own) > double(PictureMemoryBound))
            return {std::nullopt, own};
        // The headers and the rows, and nothing after them.
        const qint64 row = (qint64(own.width()) * le16(head, 28) + 31) / 32 * 4;
        fields = readBitFieldsBitmap(file.read(std::min<qint64>(file.size(), le32(head, 10) + row * own.height())));
        if (!fields)
            return {};
        return scaledForPage(std::move(*fields), page);
    }
    file.close();
    QImageReader reader(path, "bmp");
    reader.setDecideFormatFromContent(false);
    // The reader gives no size for a bitmap past its limit: the header does.
    QSize own = reader.size();
    if (!own.isValid() && head.size() >= 54 && head.startsWith("BM") && le32(head, 14) >= 40)
        own = bitFieldsSize(head);
    if (bytesOf(own) > double(readerLimit())) {
        if (!worthReadingWhole(path, own))
            return {std::nullopt, own};
        // Unpacked rows are all in the file: a short one is not worth the memory.
        const qint64 row = (qint64(own.width()) * le16(head, 28) + 31) / 32 * 4;
        if (head.size() >= 54 && le32(head, 30) == 0 && QFileInfo(path).size() < le32(head, 10) + row * own.height())
            return {};
        return readWholeAndScale(reader, page);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return {std::move(image), {}};
}

LoadedPicture loadOther(const QString& path, const QByteArray& format, QSize page)
{
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(false);
    const QSize own = reader.size();
    if (bytesOf(own) > double(readerLimit())) {
        if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
            // Decoded at the size shown (a JPEG by its own scaling), never whole.
            reader.setScaledSize(shownSize(own, page));
            QImage image = reader.read();
            if (image.isNull())
                return {};
            return {std::move(image), {}};
        }
        if (!worthReadingWhole(path, own))
            return {std::nullopt, own};
        return readWholeAndScale(reader, page);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return {std::move(image), {}};
}

}  // namespace

bool isMetafile(const QString& path)
{
    return upperExtension(path) == u".WMF";
}

QString tooLargeMessage(QSize size)
{
    return QStringLiteral("Error: Picture Too Large To Show (%1 x %2 pixels)").arg(size.width()).arg(size.height());
}

LoadedPicture loadPicture(const QString& path, QSize page)
{
    if (!QFileInfo(path).isFile())
        return {};
    const QString extension = upperExtension(path);
    if (extension == u".WMF") {
        std::optional<QImage> image = Metafiles::render(path, page);
        return {std::move(image), {}};
    }
    if (extension == u".ICO") {
        QImage image = viewerIconImage(path);
        if (image.isNull())
            return {};
        return {std::move(image), {}};
    }
    if (extension == u".BMP")
        return loadBitmap(path, page);
    const QByteArray format = extension.mid(1).toLower().toLatin1();
    if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format))
        return {};
    return loadOther(path, format, page);
}

QImage viewerIconImage(const QString& path)
{
    QImageReader reader(path, "ico");
    reader.setDecideFormatFromContent(false);
    QImage best;
    int bestDepth = 0;
    const auto better = [&](const QImage& image, int depth) {
        if (best.isNull())
            return true;
        const bool standard = image.size() == QSize(32, 32);
        const bool bestStandard = best.size() == QSize(32, 32);
        if (standard != bestStandard)
            return standard;
        const qint64 area = qint64(image.width()) * image.height();
        const qint64 bestArea = qint64(best.width()) * best.height();
        if (area != bestArea)
            return area > bestArea;
        return depth > bestDepth;
    };
    const int count = std::max(reader.imageCount(), 1);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        const int depth = image.text(QStringLiteral("_q_icoOrigDepth")).toInt();
        if (better(image, depth)) {
            best = image;
            bestDepth = depth;
        }
    }
    return best;
}

std::optional<QImage> readBitFieldsBitmap(const QByteArray& bytes)
{
    constexpr qsizetype FileHeader = 14;
    if (bytes.size() < FileHeader + 40 || !bytes.startsWith("BM"))
        return std::nullopt;
    const quint32 pixelsAt = le32(bytes, 10);
    const quint32 headerSize = le32(bytes, 14);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return std::nullopt;
    if (FileHeader + qsizetype(headerSize) > bytes.size())
        return std::nullopt;
    const qint64 width = qint32(le32(bytes, 18));
    const qint64 signedHeight = qint32(le32(bytes, 22));
    const int bits = le16(bytes, 28);
    const quint32 compression = le32(bytes, 30);
    if (bits != 16 && bits != 32)
        return std::nullopt;
    std::array<quint32, 4> masks{};
    if (compression == 3 || compression == 6) {
        // After a short header the masks follow it, three or (with alpha) four;
        // a longer header holds them.
        const qsizetype at = FileHeader + 40;
        const int count = headerSize == 40 ? (compression == 6 ? 4 : 3) : (headerSize == 52 ? 3 : 4);
        if (at + 4 * count > bytes.size())
            return std::nullopt;
        for (int i = 0; i < count; ++i)
            masks[size_t(i)] = le32(bytes, at + 4 * i);
    } else if (compression == 0 && (headerSize == 52 || headerSize == 56)) {
        masks = bits == 16 ? std::array<quint32, 4>{0x7C00, 0x03E0, 0x001F, 0}
                           : std::array<quint32, 4>{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    } else {
        return std::nullopt;
    }
    const qint64 height = std::abs(signedHeight);
    if (width <= 0 || height == 0 || width > 65535 || height > 65535 || width * height * 4 > PictureMemoryBound)
        return std::nullopt;
    const qint64 row = (width * bits + 31) / 32 * 4;
    if (qint64(pixelsAt) + row * height > bytes.size() || pixelsAt < FileHeader + headerSize)
        return std::nullopt;

    const Channel red(masks[0]);
    const Channel green(masks[1]);
    const Channel blue(masks[2]);
    const Channel alpha(masks[3]);
    QImage image(int(width), int(height), alpha.top ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    bool seenAlpha = false;
    for (qint64 y = 0; y < height; ++y) {
        // Rows run from the bottom up unless the height is negative.
        const uchar* source = data + pixelsAt + row * (signedHeight > 0 ? height - 1 - y : y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            const quint32 pixel =
                bits == 32 ? qFromLittleEndian<quint32>(source + 4 * x) : qFromLittleEndian<quint16>(source + 2 * x);
            target[x] =
                qRgba(red.value(pixel, 0), green.value(pixel, 0), blue.value(pixel, 0), alpha.value(pixel, 255));
            seenAlpha = seenAlpha || qAlpha(target[x]) != 0;
        }
    }
    // Writers that fill no alpha behind an alpha mask mean an opaque picture.
    if (alpha.top && !seenAlpha)
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    return image;
}
