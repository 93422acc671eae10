// libFuzzer target for the pictures read through Qt: bitmaps and icons for the
// viewer's picture page, and icons for the icon converter at the standard size.
// The first byte picks the kind. Any bytes load or are refused without a
// sanitizer report; a standard-size image is 32 x 32 or null.

#include "accessories/IconPicture.h"
#include "accessories/PictureLoader.h"
#include "testing/FuzzFiles.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool icon = data[0] & 1;
    const QString path =
        FuzzFiles::put(icon ? QStringLiteral("t.ico") : QStringLiteral("t.bmp"), FuzzFiles::bytes(data + 1, size - 1));
    const LoadedPicture picture = loadPicture(path, QSize(400, 300));
    if (picture.image &&
        (picture.image->isNull() || qint64(picture.image->width()) * picture.image->height() * 4 > PictureMemoryBound))
        std::abort();
    if (icon) {
        const QImage image = IconPicture::standardSizeImage(path);
        if (!image.isNull() &&
            (image.width() != IconPicture::StandardSize || image.height() != IconPicture::StandardSize))
            std::abort();
        if (!image.isNull())
            (void)IconPicture::picture(image, data[0] & 2, Qt::white, Qt::darkGray);
    }
    return 0;
}
