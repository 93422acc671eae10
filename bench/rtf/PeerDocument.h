#pragma once
// LibreOffice's RTF of a generated document, for the RTF benchmarks: formatted
// runs in several faces, sizes, colours and styles, every fifth paragraph
// centred, runs of bullets and non-ASCII text, written as flat ODF by the
// tests' own writer and converted by `soffice --headless`, so the RTF is what
// the word processor really writes.

#include "testing/FlatOdt.h"
#include "testing/Office.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <cstdio>

namespace {

const char* const kWords[] = {
    "lorem",  "ipsum",    "dolor",   "sit",    "amet",       "consectetur", "adipiscing", "elit",
    "sed",    "do",       "eiusmod", "tempor", "incididunt", "labore",      "dolore",     "magna",
    "aliqua", "café",     "naïve",   "Größe",  "œuvre",      "€",           "Привет",     "Ελληνικά",
    "—",      "“quoted”", "déjà",    "vu",     "façade",     "smörgåsbord",
};

// A document of `paragraphs` paragraphs of `runsPerParagraph` runs of six words, in several faces, sizes,
// colours and styles, every fifth paragraph centred, runs of bullets.
inline QList<RtfTest::ParagraphDescription> generatedDocument(int paragraphs, int runsPerParagraph = 8)
{
    const char* const faces[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Mono", "Liberation Sans"};
    const char* const colours[] = {"#000000", "#c00000", "#0060a0", "#208020"};
    unsigned seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    QList<RtfTest::ParagraphDescription> document;
    for (int p = 0; p < paragraphs; ++p) {
        RtfTest::ParagraphDescription paragraph;
        paragraph.alignment = p % 5 == 0 ? Qt::AlignHCenter : Qt::AlignLeft;
        paragraph.bulletIndent = p % 9 >= 6 ? 10 : 0;
        for (int r = 0; r < runsPerParagraph; ++r) {
            const unsigned t = next() % 32;
            RtfTest::RunDescription run;
            run.face = QString::fromLatin1(faces[t % 4]);
            run.points = 9 + t % 7;
            run.colour = QColor(QString::fromLatin1(colours[(t / 4) % 4]));
            run.styles = QString(t % 3 == 0 ? "b" : "") + (t % 5 == 0 ? "i" : "") + (t % 7 == 0 ? "u" : "") +
                         (t % 11 == 0 ? "s" : "");
            for (int w = 0; w < 6; ++w) {
                run.text += QString::fromUtf8(kWords[next() % (sizeof kWords / sizeof *kWords)]);
                run.text += w == 5 && r % 3 == 2 ? u'\t' : u' ';
            }
            paragraph.runs.append(run);
        }
        document.append(paragraph);
    }
    return document;
}

// LibreOffice's RTF of a generated document of `paragraphs` paragraphs of
// `runsPerParagraph` runs of six words.
inline QByteArray peerRtf(Office& office, int paragraphs, int runsPerParagraph = 8)
{
    QString problem;
    if (!writeFile(office.path(QStringLiteral("source.fodt")),
                   RtfTest::flatOdt(generatedDocument(paragraphs, runsPerParagraph))) ||
        !office.convert({QStringLiteral("source.fodt")}, QStringLiteral("rtf:Rich Text Format"), {}, &problem)) {
        std::fprintf(stderr, "soffice failed: %s\n", qPrintable(problem));
        return {};
    }
    return readFile(office.path(QStringLiteral("source.rtf")));
}

}  // namespace
