#pragma once
// How the document's layout shows pieces (Rtf::PieceObjectType): a note's
// mark, a box around a text box's text, a small marker for a comment or a
// shape, nothing for the rest; and pictures. Internal to the RTF code.

#include <QObject>
#include <QTextObjectInterface>

#ifdef Q_MOC_RUN
// For a moc run that does not see Qt's headers (the fuzz targets' build).
Q_DECLARE_INTERFACE(QTextObjectInterface, "org.qt-project.Qt.QTextObjectInterface")
#endif

namespace Rtf {

class PieceHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};

// How the layout shows pictures: at the size their format gives, decoded from
// the document's resource the first time they are drawn and kept decoded in
// it (Qt's own handler decodes a picture given as bytes each time it is drawn).
class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};

}  // namespace Rtf
