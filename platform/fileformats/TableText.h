#pragma once
// The text of a table, turned from the code page it is written in. One
// decoder per table reader: it keeps its converter open, as a large table
// decodes millions of values.

#include <QByteArray>
#include <QString>

#include <array>

namespace TableFiles {

class TextDecoder {
public:
    // The code page by iconv's name ("CP437", "HP-ROMAN8"), or one of the DOS
    // code pages iconv lacks ("MAZOVIA", "KAMENICKY", "MAC-GREEK"); empty for a
    // table that names none. An unknown name reads as Windows-1252.
    explicit TextDecoder(const QByteArray& codePage);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    QString decode(const char* data, qsizetype size);
    QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

private:
    QString throughIconv(const char* data, qsizetype size);

    // Text of a table that names no code page is UTF-8 where it is valid
    // UTF-8 (as LibreOffice writes it), else Windows-1252.
    bool m_unmarked = false;
    bool m_table = false;
    std::array<char16_t, 128> m_upperHalf{};
    void* m_iconv = nullptr;  // iconv_t, opened on first use
    QByteArray m_iconvName;
    bool m_iconvTried = false;
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const char* data, qsizetype size);

}  // namespace TableFiles
