#pragma once
// How the document's layout shows pieces (Rtf::PieceObjectType): a note's
// mark, a box around a text box's text, a small marker for a comment or a
// shape, nothing for the rest. Internal to the RTF code.

#include <QObject>
#include <QTextObjectInterface>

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

}  // namespace Rtf
