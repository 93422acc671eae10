#pragma once
// The control words the RTF reader acts on, and the destinations it skips whole.
// Internal to the reader.

#include <cstdint>
#include <string_view>

namespace Rtf {

// How footnote and endnote marks are numbered.
enum class NoteStyle : std::uint8_t { Arabic, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman, Chicago };

// The words in groups, each group one range of the enumeration, in the order
// of keywordGroup below.
// clang-format off
enum class Kw : std::uint8_t {
    Unknown,
    // destinations
    SkipDestination, FontTable, ColorTable, ListTable, List, ListLevel, ListOverrideTable, ListOverride,
    ListText, PnText, Pn, PnAffix, Upr, Ud, ShpInst, ShpTxt, Footnote,
    // the document: code pages, default font, Unicode and binary data
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    // character formatting
    Plain, F, Fs, Cf, B, I, Ul, UlNone, Strike, V, Af, Afs, Ab, Ai, Loch, Hich, Dbch,
    // paragraph formatting
    Pard, Ql, Qc, Qr, Qj, Fi, Ls, Ilvl,
    PnLvlBlt, PnLvlBody, PnLvlCont,
    // entries of the font, colour and list tables
    FCharset, Cpg, Red, Green, Blue, ListId, LevelNfc,
    // breaks, table cells and rows, and characters named by a word (the value)
    Par, Line, Sect, Page, Tab, Cell, Row, Symbol,
    // footnote marks, their numbering (the value: a NoteStyle, or none) and the page number
    Chftn, Chpgn, FtnAlt, FtnStart, AftnStart, FootnoteStyle, EndnoteStyle,
};
// clang-format on

enum class KwGroup : std::uint8_t { Ignored, Destination, Document, Character, Paragraph, Tables, Text, Notes };

constexpr KwGroup keywordGroup(Kw kw)
{
    if (kw == Kw::Unknown)
        return KwGroup::Ignored;
    if (kw < Kw::Ansi)
        return KwGroup::Destination;
    if (kw < Kw::Plain)
        return KwGroup::Document;
    if (kw < Kw::Pard)
        return KwGroup::Character;
    if (kw < Kw::FCharset)
        return KwGroup::Paragraph;
    if (kw < Kw::Par)
        return KwGroup::Tables;
    if (kw < Kw::Chftn)
        return KwGroup::Text;
    return KwGroup::Notes;
}

// A control word's meaning, with the value some words carry: the character
// of a Kw::Symbol, the NoteStyle of a numbering word.
struct Keyword {
    Kw kw = Kw::Unknown;
    char16_t value = 0;
};

// The meaning of a control word (without its backslash and parameter);
// Kw::Unknown for words the reader ignores.
Keyword findKeyword(std::string_view word);

}  // namespace Rtf
