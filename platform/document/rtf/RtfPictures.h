#pragma once
// Pictures of RTF (\pict): their data, the size they are shown at, and what
// Qt's image readers take for them. Internal to the reader.

#include <QByteArray>
#include <QByteArrayView>
#include <QSizeF>
#include <QVariant>

namespace Rtf::Pictures {

struct Picture {
    // A QByteArray for Qt's image readers (PNG, JPEG, or a DIB made a BMP
    // file), or a QImage standing in for a kind Qt does not read (metafiles).
    QVariant resource;
    QSizeF size;  // shown, in pixels at 96 per inch
};

// Reads a \pict group, given from its opening brace. Empty resource when the
// group holds no picture data.
Picture read(QByteArrayView group);

// The first \pict group inside `rtf` (a shape, a \shppict), from its brace;
// empty when there is none.
QByteArrayView findPict(QByteArrayView rtf);

// The picture that stands in for one that cannot be shown (the layout
// scales it to the size the picture takes).
QVariant placeholder();

}  // namespace Rtf::Pictures
