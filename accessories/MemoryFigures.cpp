#include "accessories/MemoryFigures.h"

namespace {

// The count divided by the unit and rounded to the nearest whole number, in
// the locale's digits with its group separators.
QString groupedQuotient(std::uint64_t count, std::uint64_t unit, const QLocale& locale)
{
    const std::uint64_t rounded = count / unit + ((count % unit) * 2 >= unit ? 1 : 0);
    QLocale grouping = locale;
    grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouping.toString(static_cast<qulonglong>(rounded));
}

}  // namespace

QString kilobytesText(std::uint64_t bytes, const QLocale& locale)
{
    return groupedQuotient(bytes, 1024, locale) + QStringLiteral(" KB");
}

QString megabytesText(std::uint64_t bytes, const QLocale& locale)
{
    return groupedQuotient(bytes, 1024 * 1024, locale) + QStringLiteral(" MB");
}

QString memoryLoadText(int percent)
{
    return QString::asprintf("%d %%", percent);
}
