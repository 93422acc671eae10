#pragma once
// LibreOffice as the peer of the RTF code: headless conversions with a fresh
// profile of their own, and the small file helpers around them.

#include "testing/TestFiles.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The file helpers of every test, by the names the peer's users know them by.
using TestSupport::writeFile;
inline constexpr auto readFile = &TestSupport::readAll;

// soffice on PATH with a temporary folder for the files it converts and its
// profile (package libreoffice-writer-nogui).
class Office {
public:
    // False with the reason when soffice is missing or no folder can be made.
    bool start(QString* problem);

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Converts the files in one run of soffice; the results land next to them.
    bool convert(const QStringList& names, const QString& target, const QStringList& extra, QString* problem);

private:
    QString m_soffice;
    QTemporaryDir m_dir;
};

// An ODF length ("12pt", "0.5in", "1.2cm", ...) in points; 0 for what is no
// length.
qreal odfLengthInPoints(QStringView length);

// What LibreOffice shows of a flat ODF document, one line per thing, for
// comparing two readings: paragraphs with their alignment, list level and
// label, page break and named style, then their runs of text with the
// attributes that show ("[face size colour bg b i u:kind s super|sub caps|
// smallcaps hidden asian=face complex=face/size]"), with links, notes,
// comments, bookmarks, fields, pictures (size and a digest of their bytes)
// and text boxes where they stand; tables with their rows, cells, spans,
// borders and column widths; sections; the headers and footers of the page
// styles; the document's title.
class OdfReading {
public:
    explicit OdfReading(const QByteArray& fodt);
    const QStringList& lines() const { return m_lines; }
    QString error() const { return m_error; }

private:
    struct Data;
    QStringList m_lines;
    QString m_error;
};
