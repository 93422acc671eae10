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
// Destinations whose content is never shown, skipped whole.
constexpr std::string_view kSkippedDestinations[] = {
    "aftncn", "aftnsep", "aftnsepc", "annotation", "atnauthor", "atndate", "atnicn", "atnid",
    "atnparent", "atnref", "atntime", "atrfend", "atrfstart", "author", "background", "bkmkend",
    "bkmkstart", "blipuid", "buptim", "category", "colorschememapping", "comment", "company",
    "creatim", "datafield", "datastore", "defchp", "defpap", "do", "doccomm", "docvar", "dptxbxtext",
    "falt", "ffdeftext", "ffentrymcr", "ffexitmcr", "ffformat", "ffhelptext", "ffl", "ffname",
    "ffstattext", "filetbl", "fldinst", "fname", "fontemb", "fontfile",
    "footer", "footerf", "footerl", "footerr", "formfield", "ftncn", "ftnsep", "ftnsepc",
    "generator", "header", "headerf", "headerl", "headerr", "hlinkbase", "info", "keywords",
    "latentstyles", "leveltext", "levelnumbers", "lfolevel", "listname", "listpicture", "manager",
    "mmathPr", "nesttableprops", "nonesttables", "nonshppict", "objalias", "objclass", "object",
    "objdata", "objname", "objsect", "objtime", "oldcprops", "oldpprops", "oldsprops", "oldtprops",
    "operator", "panose", "passwordhash", "pgdsctbl", "pict", "pnseclvl", "printim", "private",
    "protusertbl", "pxe", "revtbl", "revtim", "rsidtbl", "rxe", "shppict", "shprslt", "sp",
    "stylesheet", "subject", "tc", "template", "themedata", "title", "txe", "userprops",
    "wgrffmtfilter", "windowcaption", "writereservation", "writereservhash", "xe", "xform",
    "xmlattrname", "xmlattrvalue", "xmlclose", "xmlname", "xmlnstbl", "xmlopen",
};

constexpr WordEntry kWords[] = {
    {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColorTable}, {"listtable", Kw::ListTable},
    {"list", Kw::List}, {"listlevel", Kw::ListLevel}, {"listoverridetable", Kw::ListOverrideTable},
    {"listoverride", Kw::ListOverride}, {"listtext", Kw::ListText}, {"pntext", Kw::PnText},
    {"pn", Kw::Pn}, {"pntxta", Kw::PnAffix}, {"pntxtb", Kw::PnAffix},
    {"upr", Kw::Upr}, {"ud", Kw::Ud}, {"shpinst", Kw::ShpInst}, {"shptxt", Kw::ShpTxt},
    {"footnote", Kw::Footnote},
    {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca}, {"ansicpg", Kw::AnsiCpg},
    {"deff", Kw::Deff}, {"uc", Kw::Uc}, {"u", Kw::U}, {"bin", Kw::Bin},
    {"plain", Kw::Plain}, {"f", Kw::F}, {"fs", Kw::Fs}, {"cf", Kw::Cf}, {"b", Kw::B}, {"i", Kw::I},
    {"ul", Kw::Ul}, {"ulw", Kw::Ul}, {"uld", Kw::Ul}, {"uldb", Kw::Ul}, {"uldash", Kw::Ul},
    {"uldashd", Kw::Ul}, {"uldashdd", Kw::Ul}, {"ulwave", Kw::Ul}, {"ulth", Kw::Ul}, {"ulthd", Kw::Ul},
    {"ulthdash", Kw::Ul}, {"ulldash", Kw::Ul}, {"ulthldash", Kw::Ul}, {"ulthdashd", Kw::Ul},
    {"ulthdashdd", Kw::Ul}, {"ulhwave", Kw::Ul}, {"ululdbwave", Kw::Ul}, {"uldbwave", Kw::Ul},
    {"ulnone", Kw::UlNone}, {"strike", Kw::Strike}, {"striked", Kw::Strike}, {"v", Kw::V},
    {"webhidden", Kw::V}, {"af", Kw::Af}, {"afs", Kw::Afs}, {"ab", Kw::Ab}, {"ai", Kw::Ai},
    {"loch", Kw::Loch}, {"hich", Kw::Hich}, {"dbch", Kw::Dbch},
    {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr}, {"qj", Kw::Qj},
    {"qd", Kw::Qj}, {"qt", Kw::Qj}, {"qk", Kw::Qj}, {"fi", Kw::Fi}, {"ls", Kw::Ls}, {"ilvl", Kw::Ilvl},
    {"pnlvlblt", Kw::PnLvlBlt}, {"pnlvlbody", Kw::PnLvlBody}, {"pnlvl", Kw::PnLvlBody},
    {"pnlvlcont", Kw::PnLvlCont},
    {"fcharset", Kw::FCharset}, {"cpg", Kw::Cpg}, {"red", Kw::Red}, {"green", Kw::Green},
    {"blue", Kw::Blue}, {"listid", Kw::ListId}, {"levelnfc", Kw::LevelNfc}, {"levelnfcn", Kw::LevelNfc},
    {"par", Kw::Par}, {"line", Kw::Line}, {"sect", Kw::Sect}, {"page", Kw::Page}, {"column", Kw::Page},
    {"tab", Kw::Tab}, {"cell", Kw::Cell}, {"nestcell", Kw::Cell}, {"row", Kw::Row}, {"nestrow", Kw::Row},
    {"chftn", Kw::Chftn}, {"chpgn", Kw::Chpgn}, {"ftnalt", Kw::FtnAlt},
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
// clang-format on

// An open-addressed hash table of the control words: one hash of the word and
// most often one comparison.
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
    }
    Keyword find(std::string_view word) const
    {
        for (std::size_t i = hash(word) & kMask;; i = (i + 1) & kMask) {
            const KeywordEntry& e = m_slots[i];
            if (e.name.empty())
                return {};
            if (e.name == word)
                return e.keyword;
        }
    }

private:
    static constexpr std::size_t kSlots = 1024;  // well over twice the words
    static constexpr std::size_t kMask = kSlots - 1;
    static std::size_t hash(std::string_view word)
    {
        std::uint32_t h = 2166136261u;
        for (char c : word)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h ^ (h >> 15);
    }
    void add(const KeywordEntry& e)
    {
        std::size_t i = hash(e.name) & kMask;
        while (!m_slots[i].name.empty() && m_slots[i].name != e.name)
            i = (i + 1) & kMask;
        if (m_slots[i].name.empty())
            m_slots[i] = e;
    }
    std::array<KeywordEntry, kSlots> m_slots{};
};

}  // namespace

Keyword findKeyword(std::string_view word)
{
    static const KeywordTable table;
    return table.find(word);
}

}  // namespace Rtf
