#include "accessories/PictureLoader.h"

#include "accessories/ViewerFileKinds.h"
#include "platform/fileformats/Metafiles.h"

#include <QFileInfo>
#include <QImageReader>

std::optional<QImage> loadPicture(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QString extension = upperExtension(path);
    if (extension == u".WMF")
        return Metafiles::render(path);
    const QByteArray format = extension.mid(1).toLower().toLatin1();
    if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format))
        return std::nullopt;
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}
