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

// The same, for a document that holds at most `limit` editor positions (each
// paragraph break counts two): the stream is read whole first, and when its
// text would not fit, the document is left untouched and the result is false.
bool read(QByteArrayView data, QTextDocument& document, qint64 limit);

// The document as RTF. Deterministic: the same document gives the same bytes.
// Code page 1252 with every other character as \uN; the font table holds the
// faces the text uses, the document's default font first (\deff0).
QByteArray write(const QTextDocument& document);

}  // namespace Rtf
