#pragma once
// The control words the RTF reader acts on, and the destinations it skips whole.
// Internal to the reader.

#include <cstdint>
#include <string_view>

namespace Rtf {

// clang-format off
enum class Kw : std::uint8_t {
    Unknown,
    // destinations
    SkipDestination, FontTable, ColorTable, ListTable, List, ListLevel, ListOverrideTable, ListOverride,
    ListText, PnText, Pn, PnAffix, Upr, Ud, ShpInst, ShpTxt, Footnote,
    // header
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    // character formatting
    Plain, F, Fs, Cf, B, I, Ul, UlNone, Strike, V, Af, Afs, Ab, Ai, Loch, Hich, Dbch,
    // paragraph formatting
    Pard, Ql, Qc, Qr, Qj, Fi, Ls, Ilvl,
    PnLvlBlt, PnLvlBody, PnLvlCont,
    // tables of fonts, colours and lists
    FCharset, Cpg, Red, Green, Blue, ListId, LevelNfc,
    // breaks and special characters
    Par, Line, Sect, Page, Tab, Cell, Row,
    EmDash, EnDash, EmSpace, EnSpace, QmSpace, Bullet, LQuote, RQuote, LDblQuote, RDblQuote,
    Zwj, Zwnj, LtrMark, RtlMark, Zwbo, Zwnbo,
    // footnote marks and the page number
    Chftn, Chpgn, FtnAlt, FtnStart, AftnStart,
    FtnNar, FtnNalc, FtnNauc, FtnNrlc, FtnNruc, FtnNchi,
    AftnNar, AftnNalc, AftnNauc, AftnNrlc, AftnNruc, AftnNchi,
};
// clang-format on

// The meaning of a control word (without its backslash and parameter);
// Kw::Unknown for words the reader ignores.
Kw findKeyword(std::string_view word);

}  // namespace Rtf
