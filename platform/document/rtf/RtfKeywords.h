#pragma once
// The control words the RTF reader acts on, and the destinations it skips whole.
// Internal to the reader.

#include <cstdint>
#include <string_view>

namespace Rtf {

// How footnote and endnote marks are numbered.
enum class NoteStyle : std::uint8_t { Arabic, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman, Chicago };

// The kinds of underline, the value of Kw::Ul.
enum class UnderlineKind : std::uint8_t {
    None,
    Single,
    Words,
    Dotted,
    Dash,
    DashDot,
    DashDotDot,
    Double,
    Thick,
    ThickDotted,
    ThickDash,
    ThickDashDot,
    ThickDashDotDot,
    LongDash,
    ThickLongDash,
    Wave,
    HeavyWave,
    DoubleWave,
};

// The kinds of border line, the value of Kw::BorderStyle.
enum class BorderKind : std::uint8_t {
    None,
    Single,
    Thick,
    Shadow,
    Double,
    Dotted,
    Dashed,
    Hairline,
    Inset,
    Outset,
    Triple,
    SmallDash,
    DotDash,
    DotDotDash,
    Wavy,
    Emboss,
    Engrave,
};

// The numbering styles of old-style paragraph numbering, the value of Kw::PnStyle.
enum class PnKind : std::uint8_t { Decimal, UpperLetter, LowerLetter, UpperRoman, LowerRoman, Words };

// The words in groups, each group one range of the enumeration, in the order
// of keywordGroup below.
// clang-format off
enum class Kw : std::uint8_t {
    Unknown,
    // destinations
    SkipDestination, FontTable, ColorTable, Stylesheet, ListTable, List, ListLevel, LevelText, ListOverrideTable,
    ListOverride, ListText, PnText, Pn, PnAffix, Upr, Ud, Shp, ShpInst, ShpTxt, Footnote, Annotation, Field,
    FldInst, FldRslt, Object, ObjResult, Pict, ShpPict, NonShpPict, NestTableProps, NoNestTables, CharStyleEntry,
    OtherStyleEntry,
    // the document: code pages, default font, Unicode and binary data
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    // character formatting
    Plain, F, Fs, Cf, Cb, Highlight, ChCbPat, B, I, Ul, UlNone, Ulc, Strike, V, Super, Sub, NoSuperSub, Caps,
    Scaps, Af, Afs, Ab, Ai, Loch, Hich, Dbch, Rtlch, Ltrch, Cs,
    // paragraph formatting
    Pard, S, SBasedOn, Ql, Qc, Qr, Qj, Fi, Ls, Ilvl, InTable, Itap, PageBreakBefore,
    PnLvlBlt, PnLvlBody, PnLvlCont, PnLvl, PnStyle, PnStart,
    // entries of the font, colour and list tables
    FCharset, Cpg, Red, Green, Blue, ListId, LevelNfc, LevelStartAt,
    // table rows and cells
    Trowd, Cellx, ClMgf, ClMrg, ClVmgf, ClVmrg, ClBorderTop, ClBorderLeft, ClBorderBottom, ClBorderRight,
    TrBorderTop, TrBorderLeft, TrBorderBottom, TrBorderRight, TrBorderH, TrBorderV, BorderStyle, BorderWidth,
    BorderColour, OtherBorder, ClCbPat, ClVertAlTop, ClVertAlCentre, ClVertAlBottom, TrGaph, TrLeft, TrQl, TrQc, TrQr,
    ClPadL, ClPadT, ClPadB, ClPadR, ClPadFl, ClPadFt, ClPadFb, ClPadFr,
    // breaks, table cells and rows, and characters named by a word (the value)
    Par, Line, Sect, Page, Column, Tab, Cell, NestCell, Row, NestRow, Symbol,
    // footnote marks, their numbering (the value: a NoteStyle, or none), comments and the page number
    Chftn, Chatn, Chpgn, FtnAlt, FtnStart, AftnStart, FootnoteStyle, EndnoteStyle,
};
// clang-format on

enum class KwGroup : std::uint8_t { Ignored, Destination, Document, Character, Paragraph, Tables, Rows, Text, Notes };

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
    if (kw < Kw::Trowd)
        return KwGroup::Tables;
    if (kw < Kw::Par)
        return KwGroup::Rows;
    if (kw < Kw::Chftn)
        return KwGroup::Text;
    return KwGroup::Notes;
}

// A control word's meaning, with the value some words carry: the character
// of a Kw::Symbol, the NoteStyle of a numbering word, the UnderlineKind of
// Kw::Ul, the BorderKind of Kw::BorderStyle, the PnKind of Kw::PnStyle, 1 for
// the text before an old-style number (Kw::PnAffix) and 0 for the text after it.
struct Keyword {
    Kw kw = Kw::Unknown;
    char16_t value = 0;
};

// The meaning of a control word (without its backslash and parameter);
// Kw::Unknown for words the reader ignores.
Keyword findKeyword(std::string_view word);

}  // namespace Rtf
