#pragma once
// Flat ODF text documents written from a description, for LibreOffice to turn
// into its own RTF: the peer documents of the RTF tests and benchmarks.

#include "testing/RichDocument.h"

#include <QByteArray>
#include <QList>

namespace RtfTest {

// The paragraphs as one .fodt file: each run in its face, size, colour and
// styles, each paragraph in its alignment, consecutive bullet paragraphs one
// list. Runs and paragraphs formatted alike share one automatic style.
QByteArray flatOdt(const QList<ParagraphDescription>& paragraphs);

}  // namespace RtfTest
