#include "platform/system/LocaleFormats.h"

#include <QTime>

QString longTimeFormat(const QLocale& locale)
{
    // Drop the zone letter 't' (outside quoted literals) with the blanks around it.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.simplified();
}

QString longTimeText(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, longTimeFormat(locale));
}
