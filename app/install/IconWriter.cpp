// Writes the window icon as PNG files of the hicolor theme's sizes, for the
// installation:  tessaly_icon_writer <folder>  makes <folder>/<n>x<n>/apps/tessaly.png.

#include "resources/ButtonPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    // Has to come before the QGuiApplication, which chooses its platform plugin on construction;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QIcon icon = Pictures::windowIcon();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Both %2 marks take the size, so 48 gives <folder>/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        const QImage image = icon.pixmap(size, size).toImage();
        // QIcon may return a smaller pixmap than requested, hence the size check. The folder is
        // made before the save, which would not create it.
        if (image.width() != size || image.height() != size || !QDir().mkpath(folder) ||
            !image.save(folder + QStringLiteral("/tessaly.png"), "PNG")) {
            std::fprintf(stderr, "cannot write the %dx%d icon to %s\n", size, size, qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
