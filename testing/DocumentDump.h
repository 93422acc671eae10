#pragma once
// A one-line-per-paragraph picture of a document, for comparing documents in
// tests: alignment, bullet with its hanging indent or number (#prefix, style,
// suffix @level), then the runs of text with their attributes, e.g.
//   C•10|[Arial 12 #ff0000 bu]Hello[Arial 12]world
// Objects show as {image WxH} or {kind mark}; a table as "table RxC", a "cell
// R,C" line before each cell's paragraphs (indented) and "end table"; blocks
// that only Qt needs (spacers) are left out.

#include <QString>

class QTextCharFormat;
class QTextDocument;

namespace RtfTest {

// "[face size colour styles ...]" with face "-" for none, the colour as
// #rrggbb only when set, the styles b, i, u, s only when on, then what else
// is set: ul:kind, super or sub, caps or smallcaps, bg#rrggbb, link:target
// (or field).
QString attributes(const QTextCharFormat& format);

QString dump(const QTextDocument& document);

// The text only, blocks separated by '\n', every character as it is held,
// pieces as the mark they show (a note's number, a text box's text).
QString rawText(const QTextDocument& document);

}  // namespace RtfTest
