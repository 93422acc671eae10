#pragma once
// Rich Text Format for the document control: a tolerant reader and a writer of
// RTF 1.x, both over QTextDocument.
//
// How the document holds what the editor knows about text. The reader builds
// documents this way, the writer expects them this way, and every other part
// of the program that reads or sets formatting follows the same rules:
//
// Character attributes (QTextCharFormat):
//   face name   setFontFamilies({face}); read back as fontFamilies().first()
//               (a format without families uses the document's default font)
//   size        setFontPointSize(points); half points are kept
//   colour      setForeground(QColor); no foreground brush means the default
//               text colour ("auto" in RTF)
//   background  setBackground(QColor): highlighting or shading; true
//               HighlightProperty when it was given as highlighting
//   bold        setFontWeight(QFont::Bold) (any weight from DemiBold is written as bold)
//   italic      setFontItalic
//   underline   setUnderlineStyle: single, dash, dot, dash-dot, dash-dot-dot
//               or wave; kinds Qt has no style for (double, thick, words ...)
//               show as the nearest style and keep their RTF word in
//               UnderlineKindProperty; setUnderlineColor for a coloured line
//   strikeout   setFontStrikeOut
//   raised      setVerticalAlignment(AlignSuperScript or AlignSubScript)
//   capitals    setFontCapitalization(AllUppercase or SmallCaps)
//   scripts     text of a right-to-left or Asian script shown in the face and
//               size given for its script keeps the face and size of the
//               text around in WesternFontProperty and WesternSizeProperty
//   link        setAnchor(true) with setAnchorHref(target)
//   fields      FieldsProperty: the fields whose result the text is, outermost
//               first, as pairs of an id (one per field) and the field's RTF
//               up to its result ("{\field{\*\fldinst ...}{\fldrslt "); the
//               writer closes each after the last text that carries it
//
// Objects (one U+FFFC each):
//   pictures    QTextImageFormat whose name is an image resource of the
//               document and whose width and height are the shown size in
//               pixels (96 per inch); RawRtfProperty holds the RTF the
//               picture was read from (its \pict, or the shape around it),
//               written back unchanged; a picture without it is written as PNG
//   pieces      objectType() PieceObjectType: what the editor keeps without
//               showing it (notes, comments, text boxes, shapes, bookmarks,
//               hidden text, fields without a result ...), written back as
//               RawRtfProperty, shown as PieceMarkProperty (a note's number,
//               a text box's text; nothing for most), with PieceTextProperty
//               as the text of its tool tip; PieceKindProperty says which
//
// Paragraphs (QTextBlockFormat):
//   alignment   Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight or Qt::AlignJustify
//   page break  setPageBreakPolicy(PageBreak_AlwaysBefore)
//   lists       the block belongs to a QTextList: ListDisc for bullets, or a
//               numbering style with its prefix and suffix; the list's indent
//               is its level + 1. A list read from RTF keeps the list it
//               referred to (ListOverrideProperty, ListLevelProperty) and its
//               first number (ListStartProperty). A bullet's hanging indent
//               (the distance from the bullet to the text) is the block
//               property HangingIndentProperty, in points, DefaultHangingIndent
//               when a bullet paragraph has none
//   style       StyleProperty: the number of the paragraph's style in the
//               stylesheet the document was read with
//   line break  LineBreakBeforeProperty: the block goes on the paragraph
//               before it after a line break (RTF's \line)
//   end         TerminatorProperty: RTF written in place of the paragraph
//               mark (a section break and the next section's properties)
//   spacer      SpacerProperty: an empty block that only Qt needs (before a
//               table at the start of the document or of a cell, or after
//               a table that ends one); written only once it holds text
//
// Tables: QTextTable with merged cells, fixed column widths (pixels) and the
// cells' own borders, backgrounds and padding (QTextTableCellFormat); a
// table's left edge in twips is TableLeftProperty. A cell that only fills the
// grid (its row is shorter) carries PaddingCellProperty and is not written.
//
// The document as a whole (the root frame's format): what the editor does not
// show of the file's header and first section, written back as it was read:
// HeaderWordsProperty (the code page and default font words), FontTableProperty
// and ColourTableProperty (the entries by their numbers, which kept RTF refers
// to), StylesheetProperty, ListTableProperty and ListOverrideTableProperty
// (the list and override groups), PreambleProperty (everything else before
// the text: document information, page and section settings, headers and
// footers) and TrailerProperty (what followed the last paragraph).
//
// Text: one QTextBlock per paragraph and per table cell's paragraph, and never
// a line separator (U+2028) inside one: RTF's \line becomes a block break.
// Tabs are '\t'.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextFormat>

#include <memory>

class QTextCursor;
class QTextDocument;

namespace Rtf {

// Block property (qreal, points): the hanging indent of a bullet paragraph.
inline constexpr int HangingIndentProperty = QTextFormat::UserProperty + 0x5254;
// The hanging indent of a bullet paragraph that does not give one.
inline constexpr qreal DefaultHangingIndent = 10.0;

// Character properties.
inline constexpr int UnderlineKindProperty = QTextFormat::UserProperty + 0x5255;  // QByteArray: "uldb" ...
inline constexpr int HighlightProperty = QTextFormat::UserProperty + 0x5256;      // bool
inline constexpr int FieldsProperty = QTextFormat::UserProperty + 0x5257;         // QVariantList
inline constexpr int WesternFontProperty = QTextFormat::UserProperty + 0x526D;    // QString
inline constexpr int WesternSizeProperty = QTextFormat::UserProperty + 0x526E;    // qreal, points
// Object properties.
inline constexpr int RawRtfProperty = QTextFormat::UserProperty + 0x5258;     // QByteArray
inline constexpr int PieceKindProperty = QTextFormat::UserProperty + 0x5259;  // int: PieceKind
inline constexpr int PieceMarkProperty = QTextFormat::UserProperty + 0x525A;  // QString
inline constexpr int PieceTextProperty = QTextFormat::UserProperty + 0x525B;  // QString
// Block properties.
inline constexpr int StyleProperty = QTextFormat::UserProperty + 0x525C;            // int
inline constexpr int LineBreakBeforeProperty = QTextFormat::UserProperty + 0x525D;  // bool
inline constexpr int TerminatorProperty = QTextFormat::UserProperty + 0x525E;       // QByteArray
inline constexpr int SpacerProperty = QTextFormat::UserProperty + 0x525F;           // bool
// List properties.
inline constexpr int ListOverrideProperty = QTextFormat::UserProperty + 0x5260;  // int: \ls
inline constexpr int ListLevelProperty = QTextFormat::UserProperty + 0x5261;     // int: \ilvl
inline constexpr int ListStartProperty = QTextFormat::UserProperty + 0x5262;     // int
// Table properties.
inline constexpr int TableLeftProperty = QTextFormat::UserProperty + 0x5263;    // int: twips
inline constexpr int PaddingCellProperty = QTextFormat::UserProperty + 0x5264;  // bool
// Document properties (root frame).
inline constexpr int HeaderWordsProperty = QTextFormat::UserProperty + 0x5265;        // QByteArray
inline constexpr int FontTableProperty = QTextFormat::UserProperty + 0x5266;          // QVariantList
inline constexpr int ColourTableProperty = QTextFormat::UserProperty + 0x5267;        // QVariantList
inline constexpr int StylesheetProperty = QTextFormat::UserProperty + 0x5268;         // QByteArray
inline constexpr int ListTableProperty = QTextFormat::UserProperty + 0x5269;          // QByteArray
inline constexpr int ListOverrideTableProperty = QTextFormat::UserProperty + 0x526A;  // QByteArray
inline constexpr int PreambleProperty = QTextFormat::UserProperty + 0x526B;           // QByteArray
inline constexpr int TrailerProperty = QTextFormat::UserProperty + 0x526C;            // QByteArray

inline constexpr int PieceObjectType = QTextFormat::UserObject + 0x52;

enum class PieceKind { Other, Note, Comment, TextBox, Shape, Hidden };

// True when the stream starts with "{\rtf" (after nothing else): only such a
// stream is read as RTF; the document loader reads anything else as plain text.
bool isRtf(QByteArrayView data);

// Replaces the document's whole content with what the stream holds. Never
// fails and never throws: bad input loads whatever can be read. The load is
// not an undoable step: the undo stack is empty afterwards. The document's
// default font and its modified flag are left to the caller.
void read(QByteArrayView data, QTextDocument& document);

// A stream read whole, not yet put into a document.
class Content {
public:
    explicit Content(QByteArrayView data);
    ~Content();
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    // The length in editor positions of the text: each block break counts two.
    qint64 editorLength() const;
    // Inserts the content at the cursor, the first paragraph into the
    // cursor's block (taking its formats), each further one as a block of its
    // own, with the tables, pictures and pieces, and sets what the document
    // keeps of the file's header; the cursor ends after the text. For a load,
    // the caller clears the document first, inside one edit block with the
    // insertion.
    void insertAt(QTextCursor& cursor) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Makes the document's layout draw pieces (see PieceObjectType). The reader
// does it for the documents it fills; a document whose layout is replaced
// needs it again.
void registerObjects(QTextDocument& document);

// The tool tip of an object or a link: a note's text, a comment, the text of
// a text box, a link's target; empty for anything else.
QString toolTip(const QTextCharFormat& format);

// What a plain-text save of the document leaves out.
struct RichContent {
    bool formatting = false;  // character or paragraph formats, lists
    bool tables = false;
    bool pictures = false;
    bool pieces = false;  // notes, comments, fields, headers and the like
    bool any() const { return formatting || tables || pictures || pieces; }
};
RichContent richContent(const QTextDocument& document);

// The document as RTF. Deterministic: the same document gives the same bytes.
// The code page of the document read (Windows-1252 otherwise) with every
// character beyond ASCII as \uN; the font and colour tables hold the entries
// of the file read and then the faces and colours the text adds.
QByteArray write(const QTextDocument& document);

}  // namespace Rtf
