// libFuzzer target for the pictures of the file viewer's picture page, through
// its loader from a path, in every format the page can be told to show (any
// extension Qt reads, and metafiles), and for icons of the icon converter at
// the standard size. The first byte picks the format; its lowest bit also
// picks the icon's look. Any bytes load or are refused without a sanitizer
// report; a picture loaded is not null and no larger than its bounds allow;
// a standard-size icon is 32 x 32 or null.

#include "accessories/IconPicture.h"
#include "accessories/PictureLoader.h"
#include "platform/fileformats/Metafiles.h"
#include "testing/FuzzFiles.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// What the picture page can be told to show: every format Qt reads here,
// then the metafiles.
const QList<QByteArray>& formats()
{
    static const QList<QByteArray> all = [] {
        QList<QByteArray> f = QImageReader::supportedImageFormats();
        f.append("wmf");
        return f;
    }();
    return all;
}

[[noreturn]] void fail(const char* what, const QByteArray& format)
{
    std::fprintf(stderr, "picture_fuzz: %s (%s)\n", what, format.constData());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // The fuzz build's own instrumented copies of Qt's image readers, alone:
    // they take the formats from Qt's built-in readers and its plugins.
    if (const QString plugins = qEnvironmentVariable("TESSALY_FUZZ_IMAGE_PLUGINS"); !plugins.isEmpty()) {
        QCoreApplication::setLibraryPaths({plugins});
        QImageReader probe(QStringLiteral("/nothing.bmp"));
        (void)probe.canRead();
        std::fprintf(stderr, "picture_fuzz: Qt's image readers from %s\n", qPrintable(plugins));
    }
    // The formats in the order the seeds are made for.
    for (qsizetype i = 0; i < formats().size(); ++i)
        std::fprintf(stderr, "picture_fuzz: format %lld is %s\n", qlonglong(i), formats()[i].constData());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray format = formats()[data[0] % formats().size()];
    const QString path = FuzzFiles::put(QStringLiteral("t.") + QString::fromLatin1(format.toUpper()),
                                        FuzzFiles::bytes(data + 1, size - 1));
    const LoadedPicture picture = loadPicture(path, QSize(400, 300));
    if (picture.image) {
        const QImage& image = *picture.image;
        if (image.isNull())
            fail("a null picture loaded", format);
        if (qint64(image.width()) * image.height() * 4 > PictureMemoryBound)
            fail("a picture larger than its bound", format);
        if (format == "wmf" &&
            (unsigned(image.width()) > Metafiles::MaxSide || unsigned(image.height()) > Metafiles::MaxSide))
            fail("a metafile larger than allowed", format);
    }
    if (format == "ico" || format == "cur") {
        (void)viewerIconImage(path);
        const QImage image = IconPicture::standardSizeImage(path);
        if (!image.isNull() &&
            (image.width() != IconPicture::StandardSize || image.height() != IconPicture::StandardSize))
            fail("an icon at a size other than the standard one", format);
        if (!image.isNull())
            (void)IconPicture::picture(image, data[0] & 1, Qt::white, Qt::darkGray);
    }
    return 0;
}
