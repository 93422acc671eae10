#pragma once
// LibreOffice's RTF of a generated document, for the RTF benchmarks: formatted
// runs in several faces, sizes, colours and styles, every fifth paragraph
// centred, runs of bullets and non-ASCII text, written as flat ODF by the
// tests' own writer and converted by `soffice --headless`, so the RTF is what
// the word processor really writes.

#include "testing/FlatOdt.h"
#include "testing/Office.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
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

// A document of `tables` tables of five rows of four cells, each after a
// paragraph with `pictures / tables` PNG pictures of its own colour, as flat ODF.
inline QByteArray tablesAndPictures(int tables, int pictures)
{
    QList<QByteArray> pictureParagraphs;
    for (int i = 0; i < pictures; ++i) {
        // 48x32 pixels of a colour of its own, with a diagonal line.
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(qRgb((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53) & 0xFF));
        for (int x = 0; x < 32; ++x)
            image.setPixel(x + 8, x, qRgb(0, 0, 0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pictureParagraphs << "<text:p>Picture " + QByteArray::number(i) +
                                 " <draw:frame text:anchor-type=\"as-char\" svg:width=\"0.5in\" svg:height=\"0.333in\">"
                                 "<draw:image><office:binary-data>" +
                                 bytes.toBase64() +
                                 "</office:binary-data></draw:image></draw:frame> in its paragraph.</text:p>";
    }
    QByteArray body;
    const int picturesPerTable = tables ? pictures / tables : 0;
    int word = 0;
    for (int t = 0; t < tables; ++t) {
        for (int i = 0; i < picturesPerTable; ++i)
            body += pictureParagraphs.value(t * picturesPerTable + i) + '\n';
        body += "<table:table table:name=\"T" + QByteArray::number(t) +
                "\"><table:table-column table:number-columns-repeated=\"4\"/>";
        for (int r = 0; r < 5; ++r) {
            body += "<table:table-row>";
            for (int c = 0; c < 4; ++c) {
                body += "<table:table-cell><text:p>";
                for (int w = 0; w < 4; ++w)
                    body += QByteArray(kWords[(word++) % (sizeof kWords / sizeof *kWords)]) + ' ';
                body += "</text:p></table:table-cell>";
            }
            body += "</table:table-row>";
        }
        body += "</table:table>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
           "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
           "<office:body><office:text>\n" +
           body + "</office:text></office:body></office:document>\n";
}

// LibreOffice's RTF of a flat ODF document.
inline QByteArray convertedRtf(Office& office, const QString& name, const QByteArray& flatOdt)
{
    QString problem;
    if (!writeFile(office.path(name + QStringLiteral(".fodt")), flatOdt) ||
        !office.convert({name + QStringLiteral(".fodt")}, QStringLiteral("rtf:Rich Text Format"), {}, &problem)) {
        std::fprintf(stderr, "soffice failed: %s\n", qPrintable(problem));
        return {};
    }
    return readFile(office.path(name + QStringLiteral(".rtf")));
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
