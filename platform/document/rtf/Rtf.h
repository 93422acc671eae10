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
//   bold        setFontWeight(QFont::Bold) (any weight from DemiBold is written as bold)
//   italic      setFontItalic
//   underline   setFontUnderline (every RTF underline kind reads as this one)
//   strikeout   setFontStrikeOut
//
// Paragraphs (QTextBlockFormat):
//   alignment   Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight; justified
//               text reads as left aligned
//   bullets     the block belongs to a QTextList whose style is
//               QTextListFormat::ListDisc; its hanging indent (the distance from
//               the bullet to the text) is the block property
//               HangingIndentProperty, in points, DefaultHangingIndent when a
//               bullet paragraph has none
//
// Text: one QTextBlock per paragraph and never a line separator (U+2028)
// inside one: RTF's \line becomes a paragraph break. Tabs are '\t'.

#include <QByteArray>
#include <QByteArrayView>
#include <QTextFormat>

#include <memory>

class QTextCursor;
class QTextDocument;

namespace Rtf {

// Block property (qreal, points): the hanging indent of a bullet paragraph.
inline constexpr int HangingIndentProperty = QTextFormat::UserProperty + 0x5254;
// The hanging indent of a bullet paragraph that does not give one.
inline constexpr qreal DefaultHangingIndent = 10.0;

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

    // The length in editor positions of the text: each paragraph break counts two.
    qint64 editorLength() const;
    // Inserts the paragraphs at the cursor, the first one into the cursor's
    // paragraph (taking its formats), each further one as a paragraph of its
    // own; the cursor ends after the text. For a load, the caller clears the
    // document first, inside one edit block with the insertion.
    void insertAt(QTextCursor& cursor) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The document as RTF. Deterministic: the same document gives the same bytes.
// Code page 1252 with every other character as \uN; the font table holds the
// faces the text uses, the document's default font first (\deff0).
QByteArray write(const QTextDocument& document);

}  // namespace Rtf
