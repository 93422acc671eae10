#pragma once
// Rich Text Format for the document control: a tolerant reader and a writer of
// RTF 1.x, both over QTextDocument.

#include <QByteArray>
#include <QByteArrayView>

class QTextDocument;

namespace Rtf {

// True when the stream starts with "{\rtf" (after nothing else): only such a
// stream is read as RTF; the document loader reads anything else as plain text.
bool isRtf(QByteArrayView data);

// Replaces the document's whole content with what the stream holds. Never
// fails and never throws: bad input loads whatever can be read.
void read(QByteArrayView data, QTextDocument& document);

// The document as RTF. Deterministic: the same document gives the same bytes.
QByteArray write(const QTextDocument& document);

}  // namespace Rtf
