#include "testing/DocumentDump.h"

#include "platform/document/rtf/Rtf.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace RtfTest {

namespace {

QString underlineName(QTextCharFormat::UnderlineStyle style)
{
    switch (style) {
    case QTextCharFormat::DashUnderline: return QStringLiteral("dash");
    case QTextCharFormat::DotLine: return QStringLiteral("dot");
    case QTextCharFormat::DashDotLine: return QStringLiteral("dashdot");
    case QTextCharFormat::DashDotDotLine: return QStringLiteral("dashdotdot");
    case QTextCharFormat::WaveUnderline: return QStringLiteral("wave");
    case QTextCharFormat::SpellCheckUnderline: return QStringLiteral("spellcheck");
    default: return {};
    }
}

QString pieceName(Rtf::PieceKind kind)
{
    switch (kind) {
    case Rtf::PieceKind::Note: return QStringLiteral("note");
    case Rtf::PieceKind::Comment: return QStringLiteral("comment");
    case Rtf::PieceKind::TextBox: return QStringLiteral("box");
    case Rtf::PieceKind::Shape: return QStringLiteral("shape");
    case Rtf::PieceKind::Hidden: return QStringLiteral("hidden");
    case Rtf::PieceKind::Other: break;
    }
    return QStringLiteral("piece");
}

QString listMark(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    if (!list)
        return {};
    const QTextListFormat format = list->format();
    QString mark;
    switch (format.style()) {
    case QTextListFormat::ListDisc:
        return u'•' + QString::number(block.blockFormat().property(Rtf::HangingIndentProperty).toReal());
    case QTextListFormat::ListDecimal: mark = QStringLiteral("1"); break;
    case QTextListFormat::ListLowerAlpha: mark = QStringLiteral("a"); break;
    case QTextListFormat::ListUpperAlpha: mark = QStringLiteral("A"); break;
    case QTextListFormat::ListLowerRoman: mark = QStringLiteral("i"); break;
    case QTextListFormat::ListUpperRoman: mark = QStringLiteral("I"); break;
    default: mark = QStringLiteral("?"); break;
    }
    return QStringLiteral("#%1%2%3@%4")
        .arg(format.numberPrefix(), mark, format.numberSuffix())
        .arg(format.indent() - 1);
}

QString objectText(const QTextCharFormat& format)
{
    if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        return QStringLiteral("{image %1x%2}").arg(qRound(image.width())).arg(qRound(image.height()));
    }
    const auto kind = Rtf::PieceKind(format.intProperty(Rtf::PieceKindProperty));
    const QString mark = format.stringProperty(Rtf::PieceMarkProperty);
    return mark.isEmpty() ? u'{' + pieceName(kind) + u'}' : QStringLiteral("{%1 %2}").arg(pieceName(kind), mark);
}

void dumpBlock(const QTextBlock& block, const QString& indent, QStringList& lines)
{
    const QTextBlockFormat blockFormat = block.blockFormat();
    if (blockFormat.boolProperty(Rtf::SpacerProperty) && block.length() <= 1)
        return;
    const Qt::Alignment align = blockFormat.alignment();
    QString line = indent + ((align & Qt::AlignHCenter)   ? QStringLiteral("C")
                             : (align & Qt::AlignRight)   ? QStringLiteral("R")
                             : (align & Qt::AlignJustify) ? QStringLiteral("J")
                                                          : QStringLiteral("L"));
    line += listMark(block);
    line += u'|';
    QString previous;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const QString attrs = attributes(format);
        if (attrs != previous)
            line += attrs;
        previous = attrs;
        if (format.isImageFormat() || format.objectType() == Rtf::PieceObjectType) {
            for (int i = 0; i < fragment.length(); ++i)
                line += objectText(format);
        } else {
            line += fragment.text();
        }
    }
    lines << line;
}

void dumpFrame(const QTextFrame* frame, const QString& indent, QStringList& lines);

void dumpTable(const QTextTable* table, const QString& indent, QStringList& lines)
{
    lines << indent + QStringLiteral("table %1x%2").arg(table->rows()).arg(table->columns());
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            QString head = indent + QStringLiteral("cell %1,%2").arg(r).arg(c);
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                head += QStringLiteral(" span %1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
            if (cell.format().boolProperty(Rtf::PaddingCellProperty))
                head += QStringLiteral(" padding");
            lines << head;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (QTextFrame* child = it.currentFrame())
                    dumpFrame(child, indent + QStringLiteral("  "), lines);
                else
                    dumpBlock(it.currentBlock(), indent + QStringLiteral("  "), lines);
            }
        }
    }
    lines << indent + QStringLiteral("end table");
}

void dumpFrame(const QTextFrame* frame, const QString& indent, QStringList& lines)
{
    if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
        dumpTable(table, indent, lines);
        return;
    }
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame())
            dumpFrame(child, indent, lines);
        else
            dumpBlock(it.currentBlock(), indent, lines);
    }
}

}  // namespace

QString attributes(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    QStringList parts;
    parts << (families.isEmpty() ? QStringLiteral("-") : families.first());
    parts << (format.hasProperty(QTextFormat::FontPointSize) ? QString::number(format.fontPointSize())
                                                             : QStringLiteral("-"));
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        parts << format.foreground().color().name();
    QString styles;
    if (format.fontWeight() >= QFont::DemiBold)
        styles += u'b';
    if (format.fontItalic())
        styles += u'i';
    if (format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline)
        styles += u'u';
    if (format.fontStrikeOut())
        styles += u's';
    if (!styles.isEmpty())
        parts << styles;
    if (const QString line = underlineName(format.underlineStyle()); !line.isEmpty())
        parts << QStringLiteral("ul:") + line;
    if (format.hasProperty(Rtf::UnderlineKindProperty))
        parts << QStringLiteral("ul:") + QString::fromLatin1(format.property(Rtf::UnderlineKindProperty).toByteArray());
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << QStringLiteral("super");
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << QStringLiteral("sub");
    if (format.fontCapitalization() == QFont::AllUppercase)
        parts << QStringLiteral("caps");
    else if (format.fontCapitalization() == QFont::SmallCaps)
        parts << QStringLiteral("smallcaps");
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        parts << QStringLiteral("bg") + format.background().color().name();
    if (format.isAnchor())
        parts << QStringLiteral("link:") + format.anchorHref();
    else if (format.hasProperty(Rtf::FieldsProperty))
        parts << QStringLiteral("field");
    return u'[' + parts.join(u' ') + u']';
}

QString dump(const QTextDocument& document)
{
    QStringList lines;
    dumpFrame(document.rootFrame(), QString(), lines);
    return lines.join(u'\n');
}

QString rawText(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().boolProperty(Rtf::SpacerProperty) && block.length() <= 1)
            continue;
        QString line;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == Rtf::PieceObjectType)
                line += format.stringProperty(Rtf::PieceMarkProperty).replace(u'\n', u' ');
            else
                line += fragment.text();
        }
        lines << line;
    }
    return lines.join(u'\n');
}

}  // namespace RtfTest
