#pragma once
// Byte encodings of RTF text: the document's code page, the code pages behind
// font charsets, and the two symbol encodings that have no code page of their own.

#include <QByteArrayView>
#include <QString>

#include <map>
#include <memory>

class QStringDecoder;

namespace Rtf::CodePages {

inline constexpr int Windows1252 = 1252;
// Pseudo code pages for fonts of the symbol charset: the Symbol face has a
// known Unicode mapping; any other symbol font keeps its bytes in the private
// use area at U+F000 + byte, as Windows does.
inline constexpr int SymbolFace = 42;
inline constexpr int PrivateSymbols = -42;

// Code page of a \fcharset value: ANSI (0) is Windows-1252 whatever the
// document's code page; 0 for DEFAULT (1) and unknown charsets (use the document's).
int forCharset(int charset);

// The double-byte Windows code page that a Mac code page shares its lead bytes
// with (Mac Japanese: Shift-JIS, and so on); any other code page unchanged.
int doubleByteTwin(int codePage);

// True when the byte starts a two-byte character in the code page.
bool isLeadByte(int codePage, unsigned char byte);

// Unicode character of a byte in the Symbol face's encoding.
char16_t fromSymbol(unsigned char byte);

// Turns bytes of one code page into text, keeping one converter per code page.
// Mac code pages without a converter of their own are read through their
// Windows twin (the same characters at the same bytes, or the nearest layout);
// code pages that the system cannot convert are read as Windows-1252.
class Decoder {
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // True when the system converts this code page (1252 and the symbol pages always).
    bool supports(int codePage);
    void decode(int codePage, QByteArrayView bytes, QString& out);

private:
    QStringDecoder* converter(int codePage);
    std::map<int, std::unique_ptr<QStringDecoder>> m_converters;
    bool m_macJapanese = false;  // the system has a Mac Japanese converter of its own
};

}  // namespace Rtf::CodePages
