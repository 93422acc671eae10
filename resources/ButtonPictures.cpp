#include "resources/ButtonPictures.h"

#include <QFont>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmapCache>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Pictures {
namespace {

// The colours of the drawings. Paper, metal and the folder keep their own
// colours, and their edges, on any background; the ink of letters, bars and
// strokes is the palette's button text, and the signal colours get lighter on
// a dark palette, so that every picture stands out from the toolbar behind it.
struct Colours {
    QColor ink{0x37, 0x41, 0x4b};
    QColor edge{0x37, 0x41, 0x4b};
    QColor paper{0xff, 0xff, 0xff};
    QColor paperShade{0xd9, 0xe1, 0xe9};
    QColor textLine{0xa3, 0xad, 0xb7};
    QColor blue{0x2f, 0x6f, 0xca};
    QColor blueDark{0x1d, 0x4c, 0x94};
    QColor amber{0xe6, 0xa8, 0x32};
    QColor amberLight{0xf8, 0xd6, 0x7c};
    QColor amberDark{0x9e, 0x6c, 0x10};
    QColor red{0xcc, 0x3b, 0x31};
    QColor green{0x38, 0x94, 0x45};
    QColor grey{0x7f, 0x8a, 0x95};
    QColor greyLight{0xd3, 0xd9, 0xde};
    QColor metal{0xe8, 0xec, 0xf0};
    QColor board{0xb0, 0x7a, 0x40};
    QColor boardDark{0x7a, 0x50, 0x22};
};

// The product's own colours: the window icon and the product picture.
const Colours Colour;

bool isDark(const QColor& colour)
{
    return colour.lightnessF() < 0.5;
}

Colours coloursFor(const QPalette& palette, QIcon::Mode mode)
{
    Colours c;
    const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    c.ink = palette.color(group, QPalette::ButtonText);
    if (isDark(palette.color(group, QPalette::Button))) {
        c.blue = QColor(0x6c, 0xa6, 0xf2);
        c.red = QColor(0xf2, 0x6d, 0x62);
        c.green = QColor(0x5c, 0xc4, 0x6b);
        c.grey = QColor(0xb4, 0xbe, 0xc8);
    }
    return c;
}

// The drawing space of a button picture: 16 x 16 units over the pixmap.
// Straight edges sit on whole pixels so the small sizes stay sharp; curves are
// drawn in scaled units.
class Grid {
public:
    Grid(QPainter& painter, int size, const Colours& colours) : p(painter), u(size / 16.0), c(colours) {}

    QPainter& p;
    const double u;
    const Colours& c;

    double px(double units) const { return std::round(units * u); }
    double line() const { return std::max(1.0, std::round(u)); }
    QRectF box(double x, double y, double w, double h) const
    {
        return QRectF(QPointF(px(x), px(y)), QPointF(px(x + w), px(y + h)));
    }
    void bar(double x, double y, double w, double h, const QColor& colour) const
    {
        p.fillRect(box(x, y, w, h), colour);
    }
    // A filled rectangle with its outline drawn just inside its edge.
    void frame(const QRectF& r, const QColor& fill, const QColor& edge, double radius = 0) const
    {
        const double w = line();
        const QRectF inner = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.setPen(QPen(edge, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(fill);
        if (radius > 0)
            p.drawRoundedRect(inner, radius * u, radius * u);
        else
            p.drawRect(inner);
    }
    // Paths and shapes given in units.
    QPainterPath map(const QPainterPath& path) const { return QTransform::fromScale(u, u).map(path); }
    void stroke(const QPainterPath& path, const QColor& colour, double width) const
    {
        p.strokePath(map(path), QPen(colour, width * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    void fill(const QPainterPath& path, const QColor& colour) const { p.fillPath(map(path), colour); }
    void shape(const QPainterPath& path, const QColor& fill, const QColor& edge) const
    {
        p.setPen(QPen(edge, line(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(map(path));
    }
    void disc(double cx, double cy, double r, const QColor& colour) const
    {
        QPainterPath path;
        path.addEllipse(QPointF(cx, cy), r, r);
        fill(path, colour);
    }
};

QPainterPath segment(double x1, double y1, double x2, double y2)
{
    QPainterPath path(QPointF(x1, y1));
    path.lineTo(x2, y2);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// A sheet of paper with its top right corner folded over, optionally written on.
void page(const Grid& g, double x, double y, double w, double h, double fold, bool written)
{
    const double lw = g.line();
    const QRectF o = g.box(x, y, w, h).adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2);
    const double f = g.px(fold);
    g.p.setPen(QPen(g.c.edge, lw, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    g.p.setBrush(g.c.paper);
    g.p.drawPolygon(
        QPolygonF({o.topLeft(), {o.right() - f, o.top()}, {o.right(), o.top() + f}, o.bottomRight(), o.bottomLeft()}));
    g.p.setBrush(g.c.paperShade);
    g.p.drawPolygon(QPolygonF({{o.right() - f, o.top()}, {o.right() - f, o.top() + f}, {o.right(), o.top() + f}}));
    if (!written)
        return;
    for (double row = y + fold + 1.5; row + 1 <= y + h - 1.5; row += 2)
        g.bar(x + 2, row, w - 4, 1, g.c.textLine);
}

// A letter drawn from a font outline, fitted into a box and standing on its bottom.
void letter(const Grid& g, const QString& text, const QString& family, bool bold, bool italic, const QRectF& boxInUnits,
            const QColor& colour)
{
    QFont font(family);
    font.setStyleHint(family.contains(QLatin1String("Serif")) ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(100);
    font.setBold(bold);
    font.setItalic(italic);
    QPainterPath outline;
    outline.addText(0, 0, font, text);
    const QRectF bounds = outline.boundingRect();
    if (bounds.isEmpty())
        return;
    const QRectF target(boxInUnits.topLeft() * g.u, boxInUnits.size() * g.u);
    const double scale = std::min(target.width() / bounds.width(), target.height() / bounds.height());
    QTransform fit;
    fit.translate(target.center().x(), target.bottom());
    fit.scale(scale, scale);
    fit.translate(-bounds.center().x(), -bounds.bottom());
    g.p.fillPath(fit.map(outline), colour);
}

const QString sans = QStringLiteral("DejaVu Sans");
const QString serif = QStringLiteral("DejaVu Serif");

void documentNew(const Grid& g)
{
    page(g, 2, 1, 10, 14, 4, false);
    g.disc(11.5, 11.5, 4, g.c.green);
    g.bar(9.5, 10.75, 4, 1.5, g.c.paper);
    g.bar(10.75, 9.5, 1.5, 4, g.c.paper);
}

void documentOpen(const Grid& g)
{
    g.shape(polygon({{1.5, 2.5}, {6, 2.5}, {7.5, 4}, {13.5, 4}, {13.5, 13.5}, {1.5, 13.5}}), g.c.amber, g.c.amberDark);
    g.shape(polygon({{4, 7.5}, {15.5, 7.5}, {13, 13.5}, {1.5, 13.5}}), g.c.amberLight, g.c.amberDark);
}

void documentSave(const Grid& g)
{
    g.frame(g.box(1, 1, 14, 14), g.c.blue, g.c.blueDark, 1.5);
    g.frame(g.box(4, 1, 8, 6), g.c.metal, g.c.blueDark);
    g.bar(9, 2.5, 1.5, 3, g.c.blueDark);
    g.frame(g.box(3, 9, 10, 6), g.c.paper, g.c.blueDark);
    g.bar(5, 11, 6, 1, g.c.textLine);
}

void documentPrint(const Grid& g)
{
    g.frame(g.box(4, 1, 8, 6), g.c.paper, g.c.edge);
    g.frame(g.box(1, 6, 14, 7), g.c.greyLight, g.c.edge, 1);
    g.bar(3, 10, 10, 1, g.c.edge);
    g.frame(g.box(4, 10, 8, 5), g.c.paper, g.c.edge);
    g.bar(5.5, 12, 5, 1, g.c.textLine);
    g.disc(12.5, 8, 0.9, g.c.green);
}

void font(const Grid& g)
{
    letter(g, QStringLiteral("A"), serif, true, false, QRectF(0.5, 2, 10, 12), g.c.ink);
    letter(g, QStringLiteral("a"), sans, true, false, QRectF(10, 6.5, 5.5, 7.5), g.c.blue);
}

void cut(const Grid& g)
{
    g.stroke(segment(5.5, 9.5, 11.2, 1.2), g.c.grey, 1.6);
    g.stroke(segment(10.5, 9.5, 4.8, 1.2), g.c.grey, 1.6);
    g.disc(8, 5.8, 0.8, g.c.ink);
    QPainterPath rings;
    rings.addEllipse(QPointF(4.6, 12.2), 2.3, 2.3);
    rings.addEllipse(QPointF(11.4, 12.2), 2.3, 2.3);
    g.stroke(rings, g.c.red, 1.5);
}

void copy(const Grid& g)
{
    page(g, 1, 1, 9, 11, 3, true);
    page(g, 6, 4, 9, 11, 3, true);
}

void paste(const Grid& g)
{
    g.frame(g.box(1, 2, 11, 13), g.c.board, g.c.boardDark, 1);
    g.frame(g.box(4, 1, 5, 3), g.c.metal, g.c.edge);
    page(g, 6, 5, 9, 10, 3, true);
}

void undo(const Grid& g)
{
    QPainterPath tail(QPointF(13.5, 13.5));
    tail.cubicTo(13.5, 8, 10.5, 5.5, 5.5, 5.5);
    g.stroke(tail, g.c.blue, 2);
    g.fill(polygon({{1, 5.5}, {6.5, 1}, {6.5, 10}}), g.c.blue);
}

void deleteMark(const Grid& g)
{
    QPainterPath cross = segment(3.5, 3.5, 12.5, 12.5);
    cross.addPath(segment(12.5, 3.5, 3.5, 12.5));
    g.stroke(cross, g.c.red, 2.4);
}

enum class Align { Left, Centre, Right };

void justify(const Grid& g, Align align)
{
    const double lengths[] = {14, 9, 14, 9};
    for (int row = 0; row < 4; ++row) {
        const double w = lengths[row];
        const double x = align == Align::Left ? 1 : align == Align::Right ? 15 - w : 8 - w / 2;
        g.bar(x, 1 + 4 * row, w, 2, g.c.ink);
    }
}

void bold(const Grid& g)
{
    letter(g, QStringLiteral("B"), sans, true, false, QRectF(2, 1.5, 12, 13), g.c.ink);
}

void italic(const Grid& g)
{
    letter(g, QStringLiteral("I"), serif, false, true, QRectF(2, 1.5, 12, 13), g.c.ink);
}

void underline(const Grid& g)
{
    letter(g, QStringLiteral("U"), sans, true, false, QRectF(2, 1, 12, 10.5), g.c.ink);
    g.bar(2, 13, 12, 2, g.c.blue);
}

void strikeOut(const Grid& g)
{
    letter(g, QStringLiteral("S"), sans, true, false, QRectF(2, 1.5, 12, 13), g.c.ink);
    g.bar(1, 7, 14, 2, g.c.red);
}

void bullets(const Grid& g)
{
    for (int row = 0; row < 3; ++row) {
        g.disc(2.5, 3 + 5 * row, 1.7, g.c.blue);
        g.bar(6, 2 + 5 * row, 9, 2, g.c.ink);
    }
}

void magnifier(const Grid& g, bool larger)
{
    g.stroke(segment(10.5, 10.5, 14.5, 14.5), g.c.ink, 2.6);
    QPainterPath lens;
    lens.addEllipse(QPointF(6.5, 6.5), 5, 5);
    g.p.setPen(QPen(g.c.ink, 1.4 * g.u));
    g.p.setBrush(g.c.paper);
    g.p.drawPath(g.map(lens));
    g.fill(polygon({{4, 5.8}, {9, 5.8}, {9, 7.2}, {4, 7.2}}), g.c.blue);
    if (larger)
        g.fill(polygon({{5.8, 4}, {7.2, 4}, {7.2, 9}, {5.8, 9}}), g.c.blue);
}

// A magnifying glass over a line of text.
void find(const Grid& g)
{
    for (int row = 0; row < 2; ++row)
        g.bar(1, 11 + 3 * row, 8 - 3 * row, 1.4, g.c.grey);
    g.stroke(segment(11, 9, 14.5, 12.5), g.c.ink, 2.6);
    QPainterPath lens;
    lens.addEllipse(QPointF(8.5, 5.5), 4.5, 4.5);
    g.p.setPen(QPen(g.c.ink, 1.4 * g.u));
    g.p.setBrush(g.c.paper);
    g.p.drawPath(g.map(lens));
}

void about(const Grid& g)
{
    QPainterPath circle;
    circle.addEllipse(QPointF(8, 8), 7, 7);
    g.shape(circle, g.c.blue, g.c.blueDark);
    g.disc(8, 4.6, 1.3, g.c.paper);
    QPainterPath stem;
    stem.addRoundedRect(QRectF(6.9, 6.9, 2.2, 6), 0.6, 0.6);
    g.fill(stem, g.c.paper);
}

void neutral(const Grid& g)
{
    g.frame(g.box(2, 2, 12, 12), g.c.metal, g.c.grey, 2);
    for (double x : {5.0, 8.0, 11.0})
        g.disc(x, 8, 1.1, g.c.grey);
}

using Drawing = void (*)(const Grid&);
struct NamedDrawing {
    const char* name;
    Drawing draw;
};

const NamedDrawing drawings[] = {
    {"document-new", documentNew},
    {"document-open", documentOpen},
    {"document-save", documentSave},
    {"document-print", documentPrint},
    {"preferences-desktop-font", font},
    {"edit-cut", cut},
    {"edit-copy", copy},
    {"edit-paste", paste},
    {"edit-undo", undo},
    {"edit-delete", deleteMark},
    {"format-justify-left", [](const Grid& g) { justify(g, Align::Left); }},
    {"format-justify-center", [](const Grid& g) { justify(g, Align::Centre); }},
    {"format-justify-right", [](const Grid& g) { justify(g, Align::Right); }},
    {"edit-find", find},
    {neutralPictureName, neutral},
    {"format-text-bold", bold},
    {"format-text-italic", italic},
    {"format-text-underline", underline},
    {"format-text-strikethrough", strikeOut},
    {"format-list-unordered", bullets},
    {"zoom-in", [](const Grid& g) { magnifier(g, true); }},
    {"zoom-out", [](const Grid& g) { magnifier(g, false); }},
    {"help-about", about},
};

Drawing drawingFor(const QString& name)
{
    for (const NamedDrawing& entry : drawings) {
        if (name == QLatin1String(entry.name))
            return entry.draw;
    }
    return neutral;
}

QPixmap render(int size, const auto& paint)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return pixmap;
}

// The product motif: a page with a folded corner and a large blue T, drawn in
// a 48-unit square centred in `area`. Small sizes leave out the shadow and the
// written lines, which would only blur.
void paintMotif(QPainter& p, const QRectF& area)
{
    const double side = std::min(area.width(), area.height());
    const double s = side / 48.0;
    const bool detailed = side >= 32;
    p.save();
    p.translate(area.center().x() - 24 * s, area.center().y() - 24 * s);
    p.scale(s, s);

    const QPolygonF sheet({{9, 3}, {30, 3}, {39, 12}, {39, 45}, {9, 45}});
    if (detailed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawPolygon(sheet.translated(1.5, 1.5));
    }
    QLinearGradient paperLight(0, 3, 0, 45);
    paperLight.setColorAt(0, Colour.paper);
    paperLight.setColorAt(1, QColor(0xea, 0xf0, 0xf6));
    p.setPen(QPen(QColor(0x55, 0x65, 0x75), std::max(1.2, 1.0 / s), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paperLight);
    p.drawPolygon(sheet);
    p.setBrush(Colour.paperShade);
    p.drawPolygon(QPolygonF({{30, 3}, {30, 12}, {39, 12}}));

    QLinearGradient tBlue(0, 10, 0, 37);
    tBlue.setColorAt(0, QColor(0x44, 0x8d, 0xe8));
    tBlue.setColorAt(1, QColor(0x1c, 0x50, 0xa0));
    QPainterPath t;
    t.addRoundedRect(QRectF(14, 11, 20, 6), 1, 1);
    t.addRoundedRect(QRectF(21, 11, 6, 26), 1, 1);
    t.setFillRule(Qt::WindingFill);
    p.fillPath(t.simplified(), tBlue);

    if (detailed) {
        p.fillRect(QRectF(14, 39.5, 20, 1.3), Colour.textLine);
        p.fillRect(QRectF(14, 42.2, 13, 1.3), Colour.textLine);
        p.fillRect(QRectF(29, 42.2, 5, 1.3), Colour.amber);
    }
    p.restore();
}

// A drawn picture, painted when it is asked for in the colours of the
// application's palette of that moment: a change of the palette (a dark
// desktop theme) repaints the buttons, and they ask again.
class DrawnPicture : public QIconEngine {
public:
    DrawnPicture(QString name, Drawing draw) : m_name(std::move(name)), m_draw(draw) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = std::max(1, std::min(size.width(), size.height()));
        const QPalette palette = QGuiApplication::palette();
        const Colours colours = coloursFor(palette, mode);
        const QString key = QStringLiteral("tessaly-picture:%1:%2:%3:%4:%5")
                                .arg(m_name)
                                .arg(side)
                                .arg(int(mode))
                                .arg(colours.ink.name(QColor::HexArgb), colours.blue.name());
        QPixmap cached;
        if (QPixmapCache::find(key, &cached))
            return cached;
        QPixmap drawn = render(side, [&](QPainter& p) { m_draw(Grid(p, side, colours)); });
        if (mode == QIcon::Disabled)
            drawn = faded(drawn);
        QPixmapCache::insert(key, drawn);
        return drawn;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QString iconName() override { return m_name; }
    QString key() const override { return QStringLiteral("tessaly-drawn"); }
    QIconEngine* clone() const override { return new DrawnPicture(m_name, m_draw); }

private:
    // The disabled look: grey, and half as opaque.
    static QPixmap faded(const QPixmap& pixmap)
    {
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(line[x]);
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
            }
        }
        return QPixmap::fromImage(image);
    }

    QString m_name;
    Drawing m_draw;
};

}  // namespace

QIcon drawnButtonPicture(const QString& themeName)
{
    return QIcon(new DrawnPicture(themeName, drawingFor(themeName)));
}

QIcon buttonPicture(const QString& themeName)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return drawnButtonPicture(themeName);
}

QStringList buttonPictureNames()
{
    QStringList names;
    for (const NamedDrawing& entry : drawings)
        names << QString::fromLatin1(entry.name);
    return names;
}

QPixmap productPicture()
{
    QPixmap pixmap(96, 95);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintMotif(painter, QRectF(0, 0, 96, 95));
    return pixmap;
}

QIcon windowIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(render(size, [&](QPainter& p) { paintMotif(p, QRectF(0, 0, size, size)); }));
    return icon;
}

}  // namespace Pictures
