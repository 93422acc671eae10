/*
 * Rewrites the last three characters of an icon path in place, copying the case of each letter, so
 * App.IcO becomes App.BmP.
 */
#include "accessories/BitmapName.h"

QString bitmapFileName(const QString& iconPath)
{
    const qsizetype slash = iconPath.lastIndexOf(u'/');
    const QStringView name = QStringView(iconPath).mid(slash + 1);
    // A file named just ".ico" has no base name and gets ".bmp" added: ".ico.bmp".
    if (name.size() > 4 && name.endsWith(u".ico", Qt::CaseInsensitive)) {
        QString result = iconPath;
        const qsizetype at = result.size() - 3;
        const char16_t lower[] = u"bmp";
        for (int i = 0; i < 3; ++i) {
            const QChar letter(lower[i]);
            result[at + i] = result[at + i].isUpper() ? letter.toUpper() : letter;
        }
        return result;
    }
    return iconPath + QStringLiteral(".bmp");
}
