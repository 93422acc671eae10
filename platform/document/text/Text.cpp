#include "platform/document/text/Text.h"

#include <algorithm>
#include <array>

namespace Text {

namespace {

// clang-format off
// Bytes 0x80 to 0x9F; the rest of the code page is ISO 8859-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

}  // namespace

char16_t fromWindows1252(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kWindows1252High[byte - 0x80] : char16_t(byte);
}

std::optional<unsigned char> toWindows1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    const auto hit = std::find(kWindows1252High.begin(), kWindows1252High.end(), c);
    if (hit == kWindows1252High.end())
        return std::nullopt;
    return static_cast<unsigned char>(0x80 + (hit - kWindows1252High.begin()));
}

void decodeWindows1252(std::string_view bytes, char16_t* out)
{
    for (const char b : bytes)
        *out++ = fromWindows1252(static_cast<unsigned char>(b));
}

bool encodeWindows1252(std::u16string_view text, char* out)
{
    for (const char16_t c : text) {
        const std::optional<unsigned char> b = toWindows1252(c);
        if (!b)
            return false;
        *out++ = static_cast<char>(*b);
    }
    return true;
}

std::int64_t editorLength(std::u16string_view text)
{
    const std::size_t n = text.size();
    auto length = std::int64_t(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            if (i == 0 || text[i - 1] != u'\r')
                ++length;
        } else if (c == u'\r') {
            if (i + 1 == n || text[i + 1] != u'\n')
                ++length;
        } else if (c == u'\u2028' || c == u'\u2029') {
            ++length;
        }
    }
    return length;
}

std::size_t extensionDot(std::u16string_view path)
{
    const std::size_t slash = path.find_last_of(u'/');
    const std::size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return std::u16string_view::npos;
    return dot;
}

}  // namespace Text
