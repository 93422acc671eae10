#pragma once
// A one-line-per-paragraph picture of a document, for comparing documents in
// tests: alignment, bullet with its hanging indent, then the runs of text with
// their attributes, e.g.  C•10|[Arial 12 #ff0000 bu]Hello[Arial 12]world

#include <QString>

class QTextCharFormat;
class QTextDocument;

namespace RtfTest {

// "[face size colour styles]" with face "-" for none, the colour as #rrggbb
// only when set, and the styles b, i, u, s only when on.
QString attributes(const QTextCharFormat& format);

QString dump(const QTextDocument& document);

// The text only, paragraphs separated by '\n', every character as it is held.
QString rawText(const QTextDocument& document);

}  // namespace RtfTest
