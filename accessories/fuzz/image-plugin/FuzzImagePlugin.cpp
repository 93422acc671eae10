// The image formats Qt reads, as one image plugin of the fuzz build: Qt's own
// readers, compiled from the source of the Qt installed (scripts/
// build-fuzz-deps.sh) with the fuzz build's instrumentation, so that the
// picture target is guided inside them and a bad read there is a finding.
// The picture target loads this plugin alone, in place of Qt's built-in
// readers and its plugins. PNG and XPM stay with Qt Gui's own readers: they
// use parts of Qt Gui that it does not export.

#include "private/qbmphandler_p.h"
#include "private/qppmhandler_p.h"
#include "private/qxbmhandler_p.h"
#include "qgifhandler_p.h"
#include "qicohandler.h"
#include "qjpeghandler_p.h"

#include <QImageIOPlugin>
#include <QLoggingCategory>

// Qt Gui keeps the readers' logging category to itself.
Q_LOGGING_CATEGORY(lcImageIo, "qt.gui.imageio")

class FuzzImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "formats.json")
public:
    Capabilities capabilities(QIODevice*, const QByteArray& format) const override
    {
        return kFormats.contains(format) ? Capabilities(CanRead) : Capabilities();
    }
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        QImageIOHandler* handler = handlerFor(device, format);
        if (handler) {
            handler->setDevice(device);
            handler->setFormat(format);
        }
        return handler;
    }

private:
    static inline const QList<QByteArray> kFormats = {"bmp", "dib", "png", "pbm", "pgm", "ppm", "xbm",
                                                      "xpm", "gif", "ico", "cur", "jpg", "jpeg"};

    // Each reader as Qt makes it for the format.
    static QImageIOHandler* handlerFor(QIODevice* device, const QByteArray& format)
    {
        if (format == "bmp")
            return new QBmpHandler(QBmpHandler::BmpFormat);
        if (format == "dib")
            return new QBmpHandler(QBmpHandler::DibFormat);
        if (format == "pbm" || format == "pgm" || format == "ppm") {
            auto* handler = new QPpmHandler;
            handler->setOption(QImageIOHandler::SubType, format);
            return handler;
        }
        if (format == "xbm")
            return new QXbmHandler;
        if (format == "gif")
            return new QGifHandler;
        if (format == "ico" || format == "cur")
            return new QtIcoHandler(device);
        if (format == "jpg" || format == "jpeg")
            return new QJpegHandler;
        return nullptr;
    }
};

#include "FuzzImagePlugin.moc"
