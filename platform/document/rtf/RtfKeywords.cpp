#include "platform/document/rtf/RtfKeywords.h"

#include <array>
#include <cstddef>

namespace Rtf {

namespace {

struct KeywordEntry {
    std::string_view name;
    Keyword keyword;
};

struct WordEntry {
    std::string_view name;
    Kw kw;
};

struct SymbolEntry {
    std::string_view name;
    char16_t character;
};

struct NoteStyleEntry {
    std::string_view name;
    Kw kw;  // FootnoteStyle or EndnoteStyle
    NoteStyle style;
};

// clang-format off
// Destinations whose content is never shown, skipped whole (in the text, kept
// as pieces).
constexpr std::string_view kSkippedDestinations[] = {
    "aftncn", "aftnsep", "aftnsepc", "atnauthor", "atndate", "atnicn", "atnid",
    "atnparent", "atnref", "atntime", "atrfend", "atrfstart", "author", "background", "bkmkend",
    "bkmkstart", "blipuid", "buptim", "category", "colorschememapping", "comment", "company",
    "creatim", "datafield", "datastore", "defchp", "defpap", "do", "doccomm", "docvar", "dptxbxtext",
    "falt", "ffdeftext", "ffentrymcr", "ffexitmcr", "ffformat", "ffhelptext", "ffl", "ffname",
    "ffstattext", "filetbl", "fname", "fontemb", "fontfile",
    "footer", "footerf", "footerl", "footerr", "formfield", "ftncn", "ftnsep", "ftnsepc",
    "generator", "header", "headerf", "headerl", "headerr", "hlinkbase", "info", "keywords",
    "latentstyles", "levelnumbers", "lfolevel", "listname", "listpicture", "manager",
    "mmathPr", "objalias", "objclass",
    "objdata", "objname", "objsect", "objtime", "oldcprops", "oldpprops", "oldsprops", "oldtprops",
    "operator", "panose", "passwordhash", "pgdsctbl", "pgptbl", "pnseclvl", "printim", "private",
    "protusertbl", "pxe", "revtbl", "revtim", "rsidtbl", "rxe", "shprslt", "sp",
    "subject", "tc", "template", "themedata", "title", "txe", "userprops",
    "wgrffmtfilter", "windowcaption", "writereservation", "writereservhash", "xe", "xform",
    "xmlattrname", "xmlattrvalue", "xmlclose", "xmlname", "xmlnstbl", "xmlopen",
};

constexpr WordEntry kWords[] = {
    {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColorTable}, {"stylesheet", Kw::Stylesheet},
    {"listtable", Kw::ListTable}, {"list", Kw::List}, {"listlevel", Kw::ListLevel}, {"leveltext", Kw::LevelText},
    {"listoverridetable", Kw::ListOverrideTable}, {"listoverride", Kw::ListOverride}, {"listtext", Kw::ListText},
    {"pntext", Kw::PnText}, {"pn", Kw::Pn},
    {"upr", Kw::Upr}, {"ud", Kw::Ud}, {"shp", Kw::Shp}, {"shpinst", Kw::ShpInst}, {"shptxt", Kw::ShpTxt},
    {"footnote", Kw::Footnote}, {"annotation", Kw::Annotation}, {"field", Kw::Field}, {"fldinst", Kw::FldInst},
    {"fldrslt", Kw::FldRslt}, {"object", Kw::Object}, {"result", Kw::ObjResult}, {"pict", Kw::Pict},
    {"shppict", Kw::ShpPict}, {"nonshppict", Kw::NonShpPict}, {"nesttableprops", Kw::NestTableProps},
    {"nonesttables", Kw::NoNestTables}, {"ds", Kw::OtherStyleEntry}, {"ts", Kw::OtherStyleEntry},
    {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca}, {"ansicpg", Kw::AnsiCpg},
    {"deff", Kw::Deff}, {"uc", Kw::Uc}, {"u", Kw::U}, {"bin", Kw::Bin},
    {"plain", Kw::Plain}, {"f", Kw::F}, {"fs", Kw::Fs}, {"cf", Kw::Cf}, {"cb", Kw::Cb},
    {"highlight", Kw::Highlight}, {"chcbpat", Kw::ChCbPat}, {"b", Kw::B}, {"i", Kw::I},
    {"ulnone", Kw::UlNone}, {"ulc", Kw::Ulc}, {"strike", Kw::Strike}, {"striked", Kw::Strike}, {"v", Kw::V},
    {"webhidden", Kw::V}, {"super", Kw::Super}, {"sub", Kw::Sub}, {"nosupersub", Kw::NoSuperSub},
    {"caps", Kw::Caps}, {"scaps", Kw::Scaps}, {"af", Kw::Af}, {"afs", Kw::Afs}, {"ab", Kw::Ab}, {"ai", Kw::Ai},
    {"loch", Kw::Loch}, {"hich", Kw::Hich}, {"dbch", Kw::Dbch}, {"rtlch", Kw::Rtlch}, {"ltrch", Kw::Ltrch},
    {"cs", Kw::Cs},
    {"pard", Kw::Pard}, {"s", Kw::S}, {"sbasedon", Kw::SBasedOn}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr}, {"qj", Kw::Qj},
    {"qd", Kw::Qj}, {"qt", Kw::Qj}, {"qk", Kw::Qj}, {"fi", Kw::Fi}, {"ls", Kw::Ls}, {"ilvl", Kw::Ilvl},
    {"intbl", Kw::InTable}, {"itap", Kw::Itap}, {"pagebb", Kw::PageBreakBefore},
    {"pnlvlblt", Kw::PnLvlBlt}, {"pnlvlbody", Kw::PnLvlBody}, {"pnlvl", Kw::PnLvl}, {"pnlvlcont", Kw::PnLvlCont},
    {"pnstart", Kw::PnStart},
    {"fcharset", Kw::FCharset}, {"cpg", Kw::Cpg}, {"red", Kw::Red}, {"green", Kw::Green},
    {"blue", Kw::Blue}, {"listid", Kw::ListId}, {"levelnfc", Kw::LevelNfc}, {"levelnfcn", Kw::LevelNfc},
    {"levelstartat", Kw::LevelStartAt},
    {"trowd", Kw::Trowd}, {"cellx", Kw::Cellx}, {"clmgf", Kw::ClMgf}, {"clmrg", Kw::ClMrg},
    {"clvmgf", Kw::ClVmgf}, {"clvmrg", Kw::ClVmrg}, {"clbrdrt", Kw::ClBorderTop}, {"clbrdrl", Kw::ClBorderLeft},
    {"clbrdrb", Kw::ClBorderBottom}, {"clbrdrr", Kw::ClBorderRight}, {"trbrdrt", Kw::TrBorderTop},
    {"trbrdrl", Kw::TrBorderLeft}, {"trbrdrb", Kw::TrBorderBottom}, {"trbrdrr", Kw::TrBorderRight},
    {"trbrdrh", Kw::TrBorderH}, {"trbrdrv", Kw::TrBorderV}, {"brdrw", Kw::BorderWidth},
    {"brdrcf", Kw::BorderColour}, {"clcbpat", Kw::ClCbPat}, {"clvertalt", Kw::ClVertAlTop},
    {"clvertalc", Kw::ClVertAlCentre}, {"clvertalb", Kw::ClVertAlBottom}, {"trgaph", Kw::TrGaph},
    {"trleft", Kw::TrLeft}, {"trql", Kw::TrQl}, {"trqc", Kw::TrQc}, {"trqr", Kw::TrQr},
    {"clpadl", Kw::ClPadL}, {"clpadt", Kw::ClPadT}, {"clpadb", Kw::ClPadB}, {"clpadr", Kw::ClPadR},
    {"clpadfl", Kw::ClPadFl}, {"clpadft", Kw::ClPadFt}, {"clpadfb", Kw::ClPadFb}, {"clpadfr", Kw::ClPadFr},
    {"par", Kw::Par}, {"line", Kw::Line}, {"sect", Kw::Sect}, {"page", Kw::Page}, {"column", Kw::Column},
    {"tab", Kw::Tab}, {"cell", Kw::Cell}, {"nestcell", Kw::NestCell}, {"row", Kw::Row}, {"nestrow", Kw::NestRow},
    {"chftn", Kw::Chftn}, {"chatn", Kw::Chatn}, {"chpgn", Kw::Chpgn}, {"ftnalt", Kw::FtnAlt},
    {"ftnstart", Kw::FtnStart}, {"aftnstart", Kw::AftnStart},
};

// Characters named by a control word.
constexpr SymbolEntry kSymbols[] = {
    {"emdash", u'\u2014'}, {"endash", u'\u2013'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'},
    {"qmspace", u'\u2005'}, {"bullet", u'\u2022'}, {"lquote", u'\u2018'}, {"rquote", u'\u2019'},
    {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"zwj", u'\u200D'}, {"zwnj", u'\u200C'},
    {"ltrmark", u'\u200E'}, {"rtlmark", u'\u200F'}, {"zwbo", u'\u200B'}, {"zwnbo", u'\u2060'},
};

// How the marks of footnotes and endnotes are numbered; the words for the
// section (s...) mean the same as those for the document.
constexpr NoteStyleEntry kNoteStyles[] = {
    {"ftnnar", Kw::FootnoteStyle, NoteStyle::Arabic},       {"sftnnar", Kw::FootnoteStyle, NoteStyle::Arabic},
    {"ftnnalc", Kw::FootnoteStyle, NoteStyle::LowerAlpha},  {"sftnnalc", Kw::FootnoteStyle, NoteStyle::LowerAlpha},
    {"ftnnauc", Kw::FootnoteStyle, NoteStyle::UpperAlpha},  {"sftnnauc", Kw::FootnoteStyle, NoteStyle::UpperAlpha},
    {"ftnnrlc", Kw::FootnoteStyle, NoteStyle::LowerRoman},  {"sftnnrlc", Kw::FootnoteStyle, NoteStyle::LowerRoman},
    {"ftnnruc", Kw::FootnoteStyle, NoteStyle::UpperRoman},  {"sftnnruc", Kw::FootnoteStyle, NoteStyle::UpperRoman},
    {"ftnnchi", Kw::FootnoteStyle, NoteStyle::Chicago},     {"sftnnchi", Kw::FootnoteStyle, NoteStyle::Chicago},
    {"aftnnar", Kw::EndnoteStyle, NoteStyle::Arabic},       {"saftnnar", Kw::EndnoteStyle, NoteStyle::Arabic},
    {"aftnnalc", Kw::EndnoteStyle, NoteStyle::LowerAlpha},  {"saftnnalc", Kw::EndnoteStyle, NoteStyle::LowerAlpha},
    {"aftnnauc", Kw::EndnoteStyle, NoteStyle::UpperAlpha},  {"saftnnauc", Kw::EndnoteStyle, NoteStyle::UpperAlpha},
    {"aftnnrlc", Kw::EndnoteStyle, NoteStyle::LowerRoman},  {"saftnnrlc", Kw::EndnoteStyle, NoteStyle::LowerRoman},
    {"aftnnruc", Kw::EndnoteStyle, NoteStyle::UpperRoman},  {"saftnnruc", Kw::EndnoteStyle, NoteStyle::UpperRoman},
    {"aftnnchi", Kw::EndnoteStyle, NoteStyle::Chicago},     {"saftnnchi", Kw::EndnoteStyle, NoteStyle::Chicago},
};

struct ValueEntry {
    std::string_view name;
    Kw kw;
    std::uint8_t value;
};

// Words that carry a kind: underlines, border lines, old-style numbering.
constexpr ValueEntry kKinds[] = {
    {"ul", Kw::Ul, std::uint8_t(UnderlineKind::Single)},
    {"ulw", Kw::Ul, std::uint8_t(UnderlineKind::Words)},
    {"uld", Kw::Ul, std::uint8_t(UnderlineKind::Dotted)},
    {"uldash", Kw::Ul, std::uint8_t(UnderlineKind::Dash)},
    {"uldashd", Kw::Ul, std::uint8_t(UnderlineKind::DashDot)},
    {"uldashdd", Kw::Ul, std::uint8_t(UnderlineKind::DashDotDot)},
    {"uldb", Kw::Ul, std::uint8_t(UnderlineKind::Double)},
    {"ulth", Kw::Ul, std::uint8_t(UnderlineKind::Thick)},
    {"ulthd", Kw::Ul, std::uint8_t(UnderlineKind::ThickDotted)},
    {"ulthdash", Kw::Ul, std::uint8_t(UnderlineKind::ThickDash)},
    {"ulthdashd", Kw::Ul, std::uint8_t(UnderlineKind::ThickDashDot)},
    {"ulthdashdd", Kw::Ul, std::uint8_t(UnderlineKind::ThickDashDotDot)},
    {"ulldash", Kw::Ul, std::uint8_t(UnderlineKind::LongDash)},
    {"ulthldash", Kw::Ul, std::uint8_t(UnderlineKind::ThickLongDash)},
    {"ulwave", Kw::Ul, std::uint8_t(UnderlineKind::Wave)},
    {"ulhwave", Kw::Ul, std::uint8_t(UnderlineKind::HeavyWave)},
    {"uldbwave", Kw::Ul, std::uint8_t(UnderlineKind::DoubleWave)},
    {"ululdbwave", Kw::Ul, std::uint8_t(UnderlineKind::DoubleWave)},
    {"brdrnone", Kw::BorderStyle, std::uint8_t(BorderKind::None)},
    {"brdrnil", Kw::BorderStyle, std::uint8_t(BorderKind::None)},
    {"brdrtbl", Kw::BorderStyle, std::uint8_t(BorderKind::None)},
    {"brdrs", Kw::BorderStyle, std::uint8_t(BorderKind::Single)},
    {"brdrth", Kw::BorderStyle, std::uint8_t(BorderKind::Thick)},
    {"brdrsh", Kw::BorderStyle, std::uint8_t(BorderKind::Shadow)},
    {"brdrdb", Kw::BorderStyle, std::uint8_t(BorderKind::Double)},
    {"brdrdot", Kw::BorderStyle, std::uint8_t(BorderKind::Dotted)},
    {"brdrdash", Kw::BorderStyle, std::uint8_t(BorderKind::Dashed)},
    {"brdrhair", Kw::BorderStyle, std::uint8_t(BorderKind::Hairline)},
    {"brdrinset", Kw::BorderStyle, std::uint8_t(BorderKind::Inset)},
    {"brdroutset", Kw::BorderStyle, std::uint8_t(BorderKind::Outset)},
    {"brdrtriple", Kw::BorderStyle, std::uint8_t(BorderKind::Triple)},
    {"brdrdashsm", Kw::BorderStyle, std::uint8_t(BorderKind::SmallDash)},
    {"brdrdashd", Kw::BorderStyle, std::uint8_t(BorderKind::DotDash)},
    {"brdrdashdd", Kw::BorderStyle, std::uint8_t(BorderKind::DotDotDash)},
    {"brdrwavy", Kw::BorderStyle, std::uint8_t(BorderKind::Wavy)},
    {"brdremboss", Kw::BorderStyle, std::uint8_t(BorderKind::Emboss)},
    {"brdrengrave", Kw::BorderStyle, std::uint8_t(BorderKind::Engrave)},
    {"pntxta", Kw::PnAffix, 0},
    {"pntxtb", Kw::PnAffix, 1},
    {"brdrt", Kw::OtherBorder, 0},
    {"brdrb", Kw::OtherBorder, 0},
    {"brdrl", Kw::OtherBorder, 0},
    {"brdrr", Kw::OtherBorder, 0},
    {"brdrbtw", Kw::OtherBorder, 0},
    {"brdrbar", Kw::OtherBorder, 0},
    {"box", Kw::OtherBorder, 0},
    {"chbrdr", Kw::OtherBorder, 0},
    {"pgbrdrt", Kw::OtherBorder, 0},
    {"pgbrdrb", Kw::OtherBorder, 0},
    {"pgbrdrl", Kw::OtherBorder, 0},
    {"pgbrdrr", Kw::OtherBorder, 0},
    {"pndec", Kw::PnStyle, std::uint8_t(PnKind::Decimal)},
    {"pnucltr", Kw::PnStyle, std::uint8_t(PnKind::UpperLetter)},
    {"pnlcltr", Kw::PnStyle, std::uint8_t(PnKind::LowerLetter)},
    {"pnucrm", Kw::PnStyle, std::uint8_t(PnKind::UpperRoman)},
    {"pnlcrm", Kw::PnStyle, std::uint8_t(PnKind::LowerRoman)},
    {"pnord", Kw::PnStyle, std::uint8_t(PnKind::Words)},
    {"pncard", Kw::PnStyle, std::uint8_t(PnKind::Words)},
    {"pnordt", Kw::PnStyle, std::uint8_t(PnKind::Words)},
    {"pncardt", Kw::PnStyle, std::uint8_t(PnKind::Words)},
};
// clang-format on

// An open-addressed hash table of the control words: one hash of the word and
// most often one comparison; the hash is kept with each word, so that the
// words of other slots are told apart before their letters are compared.
class KeywordTable {
public:
    KeywordTable()
    {
        for (std::string_view name : kSkippedDestinations)
            add({name, {Kw::SkipDestination}});
        for (const WordEntry& e : kWords)
            add({e.name, {e.kw}});
        for (const SymbolEntry& e : kSymbols)
            add({e.name, {Kw::Symbol, e.character}});
        for (const NoteStyleEntry& e : kNoteStyles)
            add({e.name, {e.kw, char16_t(e.style)}});
        for (const ValueEntry& e : kKinds)
            add({e.name, {e.kw, char16_t(e.value)}});
    }
    Keyword find(std::string_view word) const
    {
        const std::uint32_t h = hash(word);
        for (std::size_t i = h & kMask;; i = (i + 1) & kMask) {
            const Slot& slot = m_slots[i];
            if (slot.entry.name.empty())
                return {};
            if (slot.hash == h && slot.entry.name.size() == word.size() && equal(slot.entry.name, word))
                return slot.entry.keyword;
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        KeywordEntry entry;
    };
    static bool equal(std::string_view a, std::string_view b)
    {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    static constexpr std::size_t kSlots = 2048;  // well over four times the words
    static constexpr std::size_t kMask = kSlots - 1;
    static std::uint32_t hash(std::string_view word)
    {
        std::uint32_t h = 2166136261u;
        for (char c : word)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h ^ (h >> 15);
    }
    void add(const KeywordEntry& e)
    {
        const std::uint32_t h = hash(e.name);
        std::size_t i = h & kMask;
        while (!m_slots[i].entry.name.empty() && m_slots[i].entry.name != e.name)
            i = (i + 1) & kMask;
        if (m_slots[i].entry.name.empty())
            m_slots[i] = {h, e};
    }
    std::array<Slot, kSlots> m_slots{};
};

}  // namespace

Keyword findKeyword(std::string_view word)
{
    static const KeywordTable table;
    return table.find(word);
}

}  // namespace Rtf
