/*
 * Measures and paints the inline objects of a rich text document, and reports on what a document
 * or a character format holds. registerObjects hands two handlers to the document's layout, which
 * then asks intrinsicSize for the room an object needs and drawObject to paint it there. The
 * handlers keep no state: each call reads the properties stored in the format, and measuring and
 * painting share shownMark and fontOf so that a mark fits its place. Decoded pictures are kept in
 * the document's own resources, where pictureOf finds them again.
 */
#include "platform/document/rtf/RtfObjects.h"

#include "platform/document/rtf/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace Rtf {

namespace {

constexpr qreal kMarkerSide = 9;
constexpr int kShownBoxText = 40;  // characters of a text box shown in its box

PieceKind kindOf(const QTextFormat& format)
{
    return PieceKind(format.intProperty(PieceKindProperty));
}

QFont fontOf(const QTextDocument* document, const QTextCharFormat& format)
{
    QFont font = format.font().resolve(document ? document->defaultFont() : QFont());
    const auto align = format.verticalAlignment();
    // Raised and lowered marks are set at two thirds of the size: 12 points become 8.
    if (align == QTextCharFormat::AlignSuperScript || align == QTextCharFormat::AlignSubScript)
        font.setPointSizeF(font.pointSizeF() * 2 / 3);
    return font;
}

QString shownMark(const QTextFormat& format)
{
    QString mark = format.stringProperty(PieceMarkProperty);
    if (kindOf(format) == PieceKind::TextBox) {
        mark.replace(u'\n', u' ');
        // The ellipsis takes the last place: 41 characters become 39 and the ellipsis, while 40
        // are shown whole.
        if (mark.size() > kShownBoxText)
            mark = mark.left(kShownBoxText - 1) + QChar(0x2026);
    }
    return mark;
}

QPaintDevice* deviceOf(QTextDocument* document)
{
    return document && document->documentLayout() ? document->documentLayout()->paintDevice() : nullptr;
}

}  // namespace

// The width comes from the reduced font that drawObject paints with, the height from the ascent of
// the full-size one, so a raised mark asks for the same height as ordinary text.
QSizeF PieceHandler::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    const QFontMetricsF normal(QFont(charFormat.font().resolve(document->defaultFont())), deviceOf(document));
    const QFontMetricsF small(fontOf(document, charFormat), deviceOf(document));
    const QString mark = shownMark(format);
    switch (kindOf(format)) {
    // The extra 8 is the margin of 4 that drawObject leaves on each side of the text.
    case PieceKind::TextBox: return {small.horizontalAdvance(mark) + 8, normal.ascent()};
    case PieceKind::Comment:
    case PieceKind::Shape: return {kMarkerSide + 2, kMarkerSide};
    default: break;
    }
    // A piece with no mark takes no width, but keeps a height so that a line holding nothing else
    // does not collapse.
    if (mark.isEmpty())
        return {0, normal.ascent()};
    return {small.horizontalAdvance(mark) + 1, normal.ascent()};
}

void PieceHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                              const QTextFormat& format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    const QString mark = shownMark(format);
    // Read before the switch sets pens of its own: the run's colour if it has one, else the colour
    // the painter came with.
    const QColor ink =
        charFormat.hasProperty(QTextFormat::ForegroundBrush) ? charFormat.foreground().color() : painter->pen().color();
    painter->save();
    switch (kindOf(format)) {
    case PieceKind::TextBox: {
        painter->setPen(QPen(ink, 0));
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->setFont(fontOf(document, charFormat));
        painter->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, mark);
        break;
    }
    case PieceKind::Comment: {
        const QRectF box(rect.left() + 1, rect.bottom() - kMarkerSide, kMarkerSide, kMarkerSide);
        painter->setPen(QPen(QColor(0x99, 0x80, 0x00), 0));
        painter->setBrush(QColor(0xFF, 0xE0, 0x60));
        painter->drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    }
    case PieceKind::Shape: {
        const QRectF box(rect.left() + 1, rect.bottom() - kMarkerSide, kMarkerSide, kMarkerSide);
        painter->setPen(QPen(ink, 0, Qt::DotLine));
        painter->drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    }
    default:
        if (!mark.isEmpty()) {
            const QFont font = fontOf(document, charFormat);
            painter->setFont(font);
            painter->setPen(ink);
            // Metrics are for the device painted on, which may differ from the layout's. The
            // rectangle is as high as an ascent, so its bottom is the baseline for a mark of
            // normal alignment.
            const QFontMetricsF metrics(font, painter->device());
            // A raised mark stands at the top of the line, a lowered one at its foot.
            const qreal baseline =
                charFormat.verticalAlignment() == QTextCharFormat::AlignSubScript ? rect.bottom() + metrics.descent()
                : charFormat.verticalAlignment() == QTextCharFormat::AlignSuperScript ? rect.top() + metrics.ascent()
                                                                                      : rect.bottom();
            painter->drawText(QPointF(rect.left(), baseline), mark);
        }
        break;
    }
    painter->restore();
}

namespace {

// The picture of an image format, decoded once: a resource given as bytes is
// put back into the document decoded.
QImage pictureOf(QTextDocument* document, const QTextImageFormat& format)
{
    const QUrl name(format.name());
    const QVariant resource = document->resource(QTextDocument::ImageResource, name);
    if (resource.userType() == QMetaType::QImage)
        return resource.value<QImage>();
    // Beyond the document's resources, only local files and relative names are read here; a name
    // with another scheme, such as the rtf-picture:1 the reader makes, has to be a resource
    // already.
    QImage image;
    if (resource.userType() == QMetaType::QPixmap)
        image = resource.value<QPixmap>().toImage();
    else if (resource.userType() == QMetaType::QByteArray)
        image.loadFromData(resource.toByteArray());
    else if (name.isLocalFile() || name.isRelative())
        image.load(name.isLocalFile() ? name.toLocalFile() : format.name());
    // A picture that failed to decode is not stored: the resource stays as it was and the caller
    // gets a null image.
    if (!image.isNull())
        document->addResource(QTextDocument::ImageResource, name, image);
    return image;
}

template <class Handler>
void registerHandler(QTextDocument& document, QAbstractTextDocumentLayout* layout, int type)
{
    // The document owns its handler as a child, so the handler is destroyed with it, and a later
    // call finds the same one by type instead of making another.
    auto* handler = document.findChild<Handler*>(QString(), Qt::FindDirectChildrenOnly);
    if (!handler)
        handler = new Handler(&document);
    if (layout->handlerForObject(type) != handler)
        layout->registerHandler(type, handler);
}

}  // namespace

// A side the format does not give is the picture's own, without keeping proportions: width 100 on
// a 400 by 200 picture gives 100 by 200. Only then is the picture decoded here. A device of 192
// dots per inch doubles the result.
QSizeF PictureHandler::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    QSizeF size(image.width(), image.height());
    if (!image.hasProperty(QTextFormat::ImageWidth) || !image.hasProperty(QTextFormat::ImageHeight)) {
        const QSizeF own = pictureOf(document, image).size();
        if (!image.hasProperty(QTextFormat::ImageWidth))
            size.setWidth(own.width());
        if (!image.hasProperty(QTextFormat::ImageHeight))
            size.setHeight(own.height());
    }
    // Sizes are for a screen of 96 dots per inch, as Qt's own handler has them.
    if (const QPaintDevice* device = deviceOf(document))
        size *= device->logicalDpiY() / 96.0;
    return size;
}

void PictureHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                const QTextFormat& format)
{
    const QImage image = pictureOf(document, format.toImageFormat());
    if (image.isNull()) {
        painter->save();
        painter->setPen(QPen(Qt::gray, 0));
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    }
    painter->drawImage(rect, image);
}

// Handlers are registered with the layout, so a document given another layout needs this call
// again. Repeating it for the same layout changes nothing. The picture handler takes the place of
// Qt's own.
void registerObjects(QTextDocument& document)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    registerHandler<PieceHandler>(document, layout, PieceObjectType);
    registerHandler<PictureHandler>(document, layout, QTextFormat::ImageObject);
}

// A piece answers with its own text even when that is empty; the link it may lie in is not tried.
QString toolTip(const QTextCharFormat& format)
{
    if (format.objectType() == PieceObjectType)
        return format.stringProperty(PieceTextProperty);
    if (format.isAnchor() && !format.anchorHref().isEmpty())
        return format.anchorHref();
    return {};
}

RichContent richContent(const QTextDocument& document)
{
    RichContent found;
    QString face;
    // Below 0 means that no run was seen yet; runs without a size count as 0, so the two cannot be
    // confused.
    qreal points = -1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat b = block.blockFormat();
        if (block.textList() || (b.alignment() & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)) ||
            b.pageBreakPolicy() != QTextFormat::PageBreak_Auto)
            found.formatting = true;
        if (b.hasProperty(TerminatorProperty))
            found.pieces = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                found.pictures = true;
            else if (f.objectType() == PieceObjectType || f.hasProperty(FieldsProperty) || f.isAnchor())
                found.pieces = true;
            const QStringList families = f.fontFamilies().toStringList();
            const QString runFace = families.isEmpty() ? QString() : families.first();
            const qreal runPoints = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0;
            // The first run sets the face and size the others are compared with: a document wholly
            // in 14 points has no formatting by this test, one 12-point run in it is formatting.
            if (points < 0) {
                face = runFace;
                points = runPoints;
            } else if (runFace != face || runPoints != points) {
                found.formatting = true;
            }
            if (f.fontWeight() >= QFont::DemiBold || f.fontItalic() || f.fontStrikeOut() ||
                f.underlineStyle() != QTextCharFormat::NoUnderline || f.hasProperty(QTextFormat::ForegroundBrush) ||
                f.hasProperty(QTextFormat::BackgroundBrush) || f.verticalAlignment() != QTextCharFormat::AlignNormal ||
                f.fontCapitalization() != QFont::MixedCase)
                found.formatting = true;
        }
    }
    // Headers and footers are kept with the document's first section.
    const QByteArray preamble = document.rootFrame()->frameFormat().property(PreambleProperty).toByteArray();
    // A plain search for the start of the words also catches their variants, such as \headerl and
    // \footerr.
    if (preamble.contains("\\header") || preamble.contains("\\footer"))
        found.pieces = true;
    // Only direct children are looked at: a table within a table is a child of the outer one,
    // which sets the flag itself.
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    for (QTextFrame* frame : frames) {
        if (qobject_cast<QTextTable*>(frame))
            found.tables = true;
    }
    return found;
}

}  // namespace Rtf
