#include "accessories/ViewerFileKinds.h"

#include "platform/document/text/Text.h"

#include <QFileInfo>

namespace {

// Upper case for the ASCII letters only, as the lists are compared.
QString asciiUpper(QString text)
{
    for (QChar& c : text)
        c = QChar(Text::upperAscii(c.unicode()));
    return text;
}

}  // namespace

QString normalisedExtensionList(const QString& list)
{
    return asciiUpper(list).left(ViewerExtensionListLength);
}

QString upperExtension(const QString& path)
{
    return asciiUpper(Text::extensionOf(path));
}

std::optional<ViewerPage> pageForExtension(const QString& extension, const ViewerExtensionLists& lists)
{
    if (extension.isEmpty())
        return std::nullopt;
    const std::pair<const QString*, ViewerPage> order[] = {
        {&lists.pictures, ViewerPage::Pictures},
        {&lists.multiMed, ViewerPage::MultiMedia},
        {&lists.text, ViewerPage::Text},
        {&lists.dBees, ViewerPage::DBFiles},
    };
    for (const auto& [list, page] : order) {
        if (list->contains(extension, Qt::CaseSensitive))
            return page;
    }
    return std::nullopt;
}

QList<ViewerFilter> parseViewerFilter(const QString& filter)
{
    QList<ViewerFilter> filters;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        if (parts[i].isEmpty() && i + 1 >= parts.size())
            break;
        ViewerFilter entry{parts[i], {}};
        if (i + 1 < parts.size()) {
            for (const QString& mask : parts[i + 1].split(u';', Qt::SkipEmptyParts))
                entry.masks << mask.trimmed();
        }
        if (entry.masks.isEmpty())
            entry.masks << QStringLiteral("*");
        filters << entry;
    }
    return filters;
}

ViewerMasks::ViewerMasks(const QStringList& masks)
{
    // No masks at all: nothing restricts the list.
    m_everything = masks.isEmpty();
    for (const QString& mask : masks) {
        if (mask == u"*.*" || mask == u"*") {
            m_everything = true;
        } else if (mask.startsWith(u'*') && !mask.sliced(1).contains(u'*') && !mask.contains(u'?') &&
                   !mask.contains(u'[')) {
            m_endings << mask.sliced(1);
        } else {
            QRegularExpression pattern(
                QRegularExpression::anchoredPattern(QRegularExpression::wildcardToRegularExpression(
                    mask, QRegularExpression::UnanchoredWildcardConversion)),
                QRegularExpression::CaseInsensitiveOption);
            pattern.optimize();
            m_patterns << pattern;
        }
    }
}

bool ViewerMasks::matches(const QString& fileName) const
{
    if (m_everything)
        return true;
    for (const QString& ending : m_endings) {
        if (fileName.endsWith(ending, Qt::CaseInsensitive))
            return true;
    }
    for (const QRegularExpression& pattern : m_patterns) {
        if (pattern.match(fileName).hasMatch())
            return true;
    }
    return false;
}

bool matchesViewerMasks(const QString& fileName, const QStringList& masks)
{
    return ViewerMasks(masks).matches(fileName);
}
