#pragma once
// Stepping over RTF text without reading it, for the scans that only count
// braces. Internal to the reader and the writer.

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>

namespace Rtf {

// Given the index of a backslash, the index of the last byte of what it
// starts as far as braces go: the escaped character after it, or for \binN
// the N bytes of binary data that follow (cut at the text's end), which may
// hold braces of their own.
inline qsizetype lastByteOfEscape(QByteArrayView rtf, qsizetype backslash)
{
    if (!rtf.sliced(backslash + 1).startsWith("bin"))
        return backslash + 1;
    qsizetype at = backslash + 4;
    std::int64_t count = 0;
    while (at < rtf.size() && rtf[at] >= '0' && rtf[at] <= '9' && count < (1 << 30))
        count = count * 10 + (rtf[at++] - '0');
    if (at < rtf.size() && rtf[at] == ' ')
        ++at;
    return std::min<qsizetype>(rtf.size(), at + qsizetype(count)) - 1;
}

}  // namespace Rtf
