#pragma once
// Documents described as data, for tests that write them out.

#include <QColor>
#include <QList>
#include <QString>

class QTextDocument;

namespace RtfTest {

struct RunDescription {
    QString text;
    QString face;
    qreal points = 12;
    QColor colour;   // invalid: the default text colour
    QString styles;  // any of b, i, u, s
};

struct ParagraphDescription {
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal bulletIndent = 0;  // 0: no bullet; else the hanging indent in points
    QList<RunDescription> runs;
};

// Replaces the document's content; consecutive bullet paragraphs form one list.
void build(QTextDocument& document, const QList<ParagraphDescription>& paragraphs);

// Every attribute, every alignment, bullets, tabs, the special characters,
// all of Windows-1252 beyond ASCII and text in several non-Latin scripts.
QList<ParagraphDescription> richDocument();
void buildRichDocument(QTextDocument& document);

}  // namespace RtfTest
