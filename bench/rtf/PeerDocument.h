/*
 * Builds a flat ODF document as one string, has the office program convert it and returns the
 * resulting RTF bytes. The document's styles and fonts come first, under numbered names, and the
 * body's runs then pick from them by number. Styles and words are drawn from a generator with a
 * fixed seed, so the same arguments give the same source document. The conversion goes through two
 * files in the Office object's folder, and a failure yields an empty array. Everything sits in an
 * unnamed namespace, so each source file that includes this gets its own copy.
 */
#pragma once
// LibreOffice's RTF of a generated document, for the RTF benchmarks: flat ODF
// with formatted runs in several faces, sizes, colours and styles, every fifth
// paragraph centred, runs of bullets and non-ASCII text, converted by
// `soffice --headless`, so the RTF is what the word processor really writes.

#include "testing/Office.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace {

// The words go into the XML unescaped, so none may contain an ampersand or a less-than sign.
const char* const kWords[] = {
    "lorem",  "ipsum",    "dolor",   "sit",    "amet",       "consectetur", "adipiscing", "elit",
    "sed",    "do",       "eiusmod", "tempor", "incididunt", "labore",      "dolore",     "magna",
    "aliqua", "café",     "naïve",   "Größe",  "œuvre",      "€",           "Привет",     "Ελληνικά",
    "—",      "“quoted”", "déjà",    "vu",     "façade",     "smörgåsbord",
};

// A document of `paragraphs` paragraphs of `runsPerParagraph` runs of six words, in several faces, sizes,
// colours and styles, every fifth paragraph centred, runs of bullets.
inline QByteArray sourceDocument(int paragraphs, int runsPerParagraph = 8)
{
    const char* const faces[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Mono", "Liberation Sans"};
    const char* const colours[] = {"#000000", "#c00000", "#0060a0", "#208020"};
    QByteArray styles;
    // The attributes follow from the style number through different divisors, which mixes them.
    // T21 gets font F1, 9 pt, colour 1 (21 / 4 = 5, and 5 % 4 = 1), bold and underline, but
    // neither italics nor strike-through. Sizes run from 9 to 15 pt. Dividing by 4 before picking
    // the colour makes the first 16 styles cover each pairing of face and colour.
    for (int t = 0; t < 32; ++t) {
        styles += "<style:style style:name=\"T" + QByteArray::number(t) +
                  "\" style:family=\"text\"><style:text-properties style:font-name=\"F" + QByteArray::number(t % 4) +
                  "\" fo:font-size=\"" + QByteArray::number(9 + t % 7) + "pt\" fo:color=\"" + colours[(t / 4) % 4] +
                  '"' + (t % 3 == 0 ? " fo:font-weight=\"bold\"" : "") +
                  (t % 5 == 0 ? " fo:font-style=\"italic\"" : "") +
                  (t % 7 == 0 ? " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
                                "style:text-underline-color=\"font-color\""
                              : "") +
                  (t % 11 == 0 ? " style:text-line-through-style=\"solid\"" : "") + "/></style:style>\n";
    }
    QByteArray fonts;
    // The F numbers are indexes into faces, matching the t % 4 used in the styles above.
    for (int f = 0; f < 4; ++f)
        fonts +=
            "<style:font-face style:name=\"F" + QByteArray::number(f) + "\" svg:font-family=\"'" + faces[f] + "'\"/>\n";

    QByteArray body;
    unsigned seed = 12345;
    // A linear congruential generator whose unsigned arithmetic wraps by definition. It returns
    // bits 16 to 30, a value from 0 to 32767, because the low bits of such a generator repeat
    // after short periods.
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    bool inList = false;
    for (int p = 0; p < paragraphs; ++p) {
        // The last three of every nine paragraphs are bullets: 6, 7, 8, then 15, 16, 17.
        const bool bullet = p % 9 >= 6;
        // The list opens and closes only where bullets begin or end, so three neighbouring items
        // share one list: it opens at paragraph 6 and closes at 9.
        if (bullet && !inList)
            body += "<text:list text:style-name=\"L1\">";
        if (!bullet && inList)
            body += "</text:list>";
        inList = bullet;
        if (bullet)
            body += "<text:list-item>";
        // Independent of the bullets, so a paragraph can be both: 15 is a centred list item.
        body += p % 5 == 0 ? "<text:p text:style-name=\"Centre\">" : "<text:p>";
        for (int run = 0; run < runsPerParagraph; ++run) {
            // One draw picks the style and six more the words. An added or removed draw changes
            // everything after it, and results would no longer compare with earlier ones.
            body += "<text:span text:style-name=\"T" + QByteArray::number(next() % 32) + "\">";
            for (int w = 0; w < 6; ++w) {
                body += kWords[next() % (sizeof kWords / sizeof *kWords)];
                // The sixth word of every third run is followed by a tab instead of a space: runs
                // 2 and 5 of the default eight.
                body += w == 5 && run % 3 == 2 ? "<text:tab/>" : " ";
            }
            body += "</text:span>";
        }
        body += "</text:p>";
        if (bullet)
            body += "</text:list-item>";
        body += '\n';
    }
    // Needed when the last paragraph is a bullet, as with 8 paragraphs, where the loop ends at
    // number 7 with the list still open.
    if (inList)
        body += "</text:list>";

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
           "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
           "<office:font-face-decls>" +
           fonts +
           "</office:font-face-decls>\n<office:automatic-styles>"
           "<style:style style:name=\"Centre\" style:family=\"paragraph\"><style:paragraph-properties "
           "fo:text-align=\"center\"/></style:style>\n" +
           styles +
           "<text:list-style style:name=\"L1\"><text:list-level-style-bullet text:level=\"1\" text:bullet-char=\"•\">"
           "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
           "<style:list-level-label-alignment text:label-followed-by=\"listtab\" fo:text-indent=\"-10pt\" "
           "fo:margin-left=\"10pt\"/></style:list-level-properties></text:list-level-style-bullet></text:list-style>"
           "</office:automatic-styles>\n<office:body><office:text>\n" +
           body + "</office:text></office:body></office:document>\n";
}

// LibreOffice's RTF of a generated document of `paragraphs` paragraphs of
// `runsPerParagraph` runs of six words.
inline QByteArray peerRtf(Office& office, int paragraphs, int runsPerParagraph = 8)
{
    QString problem;
    // The conversion is tried only once the source has been written.
    if (!writeFile(office.path(QStringLiteral("source.fodt")), sourceDocument(paragraphs, runsPerParagraph)) ||
        !office.convert({QStringLiteral("source.fodt")}, QStringLiteral("rtf:Rich Text Format"), {}, &problem)) {
        std::fprintf(stderr, "soffice failed: %s\n", qPrintable(problem));
        return {};
    }
    // The converted file keeps the source's base name and takes the new extension.
    return readFile(office.path(QStringLiteral("source.rtf")));
}

}  // namespace
