#pragma once
// The memory texts of the about box.

#include <QLocale>
#include <QString>

#include <cstdint>

// Bytes in kilobytes, rounded, with the locale's group separators: "131,072 KB".
QString kilobytesText(std::uint64_t bytes, const QLocale& locale = QLocale());
// Bytes in megabytes the same way: "128 MB".
QString megabytesText(std::uint64_t bytes, const QLocale& locale = QLocale());
// A load in percent: "7 %".
QString memoryLoadText(int percent);
