#include "platform/media/PlayerButtonPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace PlayerButtonPictures {
namespace {

QPainterPath triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// The straight edges lie on whole grid lines so that the 16-pixel pictures
// stay sharp.
void draw(QPainter& p, Kind kind)
{
    switch (kind) {
    case Kind::Play: p.drawPath(triangle({4, 2}, {13, 8}, {4, 14})); break;
    case Kind::Pause:
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case Kind::Stop: p.drawRect(QRectF(4, 4, 8, 8)); break;
    case Kind::Next:
        p.drawPath(triangle({3, 3}, {10, 8}, {3, 13}));
        p.drawRect(QRectF(10, 3, 2, 10));
        break;
    case Kind::Previous:
        p.drawRect(QRectF(4, 3, 2, 10));
        p.drawPath(triangle({13, 3}, {6, 8}, {13, 13}));
        break;
    case Kind::Step:
        p.drawPath(triangle({1, 4}, {8, 8}, {1, 12}));
        p.drawPath(triangle({8, 4}, {15, 8}, {8, 12}));
        break;
    case Kind::Back:
        p.drawPath(triangle({15, 4}, {8, 8}, {15, 12}));
        p.drawPath(triangle({8, 4}, {1, 8}, {8, 12}));
        break;
    case Kind::Record: p.drawEllipse(QRectF(3, 3, 10, 10)); break;
    case Kind::Eject:
        p.drawPath(triangle({2, 9}, {8, 3}, {14, 9}));
        p.drawRect(QRectF(2, 11, 12, 2));
        break;
    }
}

}  // namespace

QIcon icon(Kind kind, int size, const QPalette& palette)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.color(QPalette::Active, QPalette::ButtonText));
    p.scale(size / 16.0, size / 16.0);
    draw(p, kind);
    p.end();
    return QIcon(pixmap);
}

}  // namespace PlayerButtonPictures
