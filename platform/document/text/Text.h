#pragma once
// Character and string rules that the file formats, the settings file, the
// search and the editing commands share. Plain C++: the calculator and the
// search build on it without Qt. The templates take Qt's strings and byte
// arrays as well as the standard ones (anything with data() and size()).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Text {

// ---- Case: the letters A to Z and a to z only, so a length never changes.

template <class C>
constexpr C lowerAscii(C c)
{
    return (c >= C('A') && c <= C('Z')) ? C(c + (C('a') - C('A'))) : c;
}

template <class C>
constexpr C upperAscii(C c)
{
    return (c >= C('a') && c <= C('z')) ? C(c - (C('a') - C('A'))) : c;
}

// ---- Hexadecimal digits: 0-9, a-f, A-F; -1 for anything else.

constexpr int hexDigitValue(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return int(c - U'0');
    if (c >= U'a' && c <= U'f')
        return int(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return int(c - U'A') + 10;
    return -1;
}

constexpr int hexDigitValue(char c)
{
    return hexDigitValue(char32_t(static_cast<unsigned char>(c)));
}

// ---- Windows-1252. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, as the
// system's own converter has it, so every byte decodes to a character and
// encodes back to itself.

char16_t fromWindows1252(unsigned char byte);
// The byte of a character, or nullopt when the code page has none for it.
std::optional<unsigned char> toWindows1252(char16_t c);

// `out` takes bytes.size() characters.
void decodeWindows1252(std::string_view bytes, char16_t* out);
// `out` takes text.size() bytes; false (out partly written) when a character has no byte.
bool encodeWindows1252(std::u16string_view text, char* out);

// ---- Editor positions: the control counts every break (CR LF, lone CR, lone LF,
// U+2028, U+2029) as two positions and every other UTF-16 unit as one.

std::int64_t editorLength(std::u16string_view text);

// ---- File names: the index of the last dot of the file name (not of a folder
// of the path), or npos when the name has none.

std::size_t extensionDot(std::u16string_view path);

// ---- Views of Qt's and the standard strings.

template <class S>
std::u16string_view utf16(const S& s)
{
    return {reinterpret_cast<const char16_t*>(s.data()), std::size_t(s.size())};
}

template <class B>
std::string_view bytes(const B& b)
{
    return {reinterpret_cast<const char*>(b.data()), std::size_t(b.size())};
}

template <class String, class Bytes>
String decodedWindows1252(const Bytes& in)
{
    String text;
    text.resize(in.size());
    decodeWindows1252(bytes(in), reinterpret_cast<char16_t*>(text.data()));
    return text;
}

template <class Bytes, class String>
std::optional<Bytes> encodedWindows1252(const String& in)
{
    Bytes out;
    out.resize(in.size());
    if (!encodeWindows1252(utf16(in), reinterpret_cast<char*>(out.data())))
        return std::nullopt;
    return out;
}

// The file's extension from its last dot on ("notes.TXT" gives ".TXT"); empty
// when the name has no dot.
template <class String>
String extensionOf(const String& path)
{
    const std::size_t dot = extensionDot(utf16(path));
    if (dot == std::u16string_view::npos)
        return String();
    return String(path.data() + dot, path.size() - decltype(path.size())(dot));
}

}  // namespace Text
