#pragma once
// Documents of real RTF constructs for LibreOffice to write as RTF: a table
// with merged cells, a nested table, pictures, a link, notes, a header and a
// footer, lists, justified, raised and highlighted text and the rest, each
// as the body of a flat ODF document, with what LibreOffice's reading of its
// RTF must hold for the fixture to show it. The round-trip tests of the
// document loader and of the main window's menus share them.

#include <QByteArray>
#include <QList>
#include <QString>

namespace RtfTest {

// What each fixture shows, as the body of a flat ODF document and the parts
// of the document around it, and what LibreOffice's reading of its RTF must
// hold for the fixture to show it.
enum Parts { NoParts = 0, Title = 1, HeaderAndFooter = 2 };

struct Construct {
    const char* name;
    QString body;
    const char* marker;
    int parts = NoParts;
};

QList<Construct> constructs();

// A flat ODF document of `body` with the styles the constructs use, and the
// parts around the body that `parts` asks for.
QByteArray constructDocument(const QString& body, int parts = NoParts);

// The file name of a construct's fixture, without its extension.
QString constructFileName(const char* construct);

}  // namespace RtfTest
