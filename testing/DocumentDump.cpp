#include "testing/DocumentDump.h"

#include "platform/document/rtf/Rtf.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace RtfTest {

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
    if (format.fontUnderline())
        styles += u'u';
    if (format.fontStrikeOut())
        styles += u's';
    if (!styles.isEmpty())
        parts << styles;
    return u'[' + parts.join(u' ') + u']';
}

QString dump(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment align = block.blockFormat().alignment();
        QString line = (align & Qt::AlignHCenter)   ? QStringLiteral("C")
                       : (align & Qt::AlignRight)   ? QStringLiteral("R")
                       : (align & Qt::AlignJustify) ? QStringLiteral("J")
                                                    : QStringLiteral("L");
        if (QTextList* list = block.textList()) {
            line += list->format().style() == QTextListFormat::ListDisc ? u'•' : u'#';
            line += QString::number(block.blockFormat().property(Rtf::HangingIndentProperty).toReal());
        }
        line += u'|';
        QString previous;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString attrs = attributes(fragment.charFormat());
            if (attrs != previous)
                line += attrs;
            previous = attrs;
            line += fragment.text();
        }
        lines << line;
    }
    return lines.join(u'\n');
}

QString rawText(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines.join(u'\n');
}

}  // namespace RtfTest
