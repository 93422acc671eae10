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

// Code page of a \fcharset value; 0 for ANSI and DEFAULT (use the document's).
int forCharset(int charset);

// Unicode character of a byte in the Symbol face's encoding.
char16_t fromSymbol(unsigned char byte);

// Turns bytes of one code page into text, keeping one converter per code page.
// Code pages that the system cannot convert are read as Windows-1252.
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
};

}  // namespace Rtf::CodePages
