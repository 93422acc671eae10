#pragma once
// Date and time texts in the user's regional formats.

#include <QLocale>
#include <QString>

class QDateTime;
class QTime;

// The locale's long time format with any time-zone name taken out.
QString longTimeFormat(const QLocale& locale = QLocale::system());
QString longTimeText(const QTime& time, const QLocale& locale = QLocale::system());
