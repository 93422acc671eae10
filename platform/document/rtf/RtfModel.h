#pragma once
// What the reader makes of a stream before it goes into a document: the text
// in one string, paragraphs of pieces of it, tables of cells of paragraphs,
// the lists the paragraphs belong to and the pictures' data. Internal to the
// reader and its insertion.

#include <QByteArray>
#include <QString>
#include <QTextFormat>
#include <QVariant>

#include <cstddef>
#include <vector>

class QTextCursor;

namespace Rtf::Model {

// A span of the text in one format; an object is one U+FFFC.
struct Piece {
    QTextCharFormat format;
    qsizetype start = 0;
    qsizetype length = 0;
};

struct Paragraph {
    QTextBlockFormat block;
    QTextCharFormat mark;  // what typing into an empty paragraph uses
    int list = -1;         // index into Content::lists; -1 for none
    std::size_t firstPiece = 0;
    std::size_t pieceCount = 0;
};

// A paragraph or a table, in the order of a container (the body or a cell).
struct Item {
    bool table = false;
    int index = 0;  // into Content::paragraphs or Content::tables
};

struct Cell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QTextTableCellFormat format;
    std::vector<Item> items;
};

struct Table {
    int rows = 0;
    int columns = 0;
    QTextTableFormat format;
    // The cells that start a span (the others are merged into them), in
    // row-major order.
    std::vector<Cell> cells;
};

// An image resource of the document: its name, and the bytes Qt's image
// readers take or an image.
struct Picture {
    QString name;
    QVariant resource;
};

struct Content {
    QString text;
    std::vector<Piece> pieces;
    std::vector<Paragraph> paragraphs;
    std::vector<Table> tables;
    std::vector<QTextListFormat> lists;
    std::vector<Item> body;
    std::vector<Picture> pictures;
    QTextFrameFormat document;  // the root frame's format
};

// The document's length in editor positions once the content is inserted.
qint64 editorLength(const Content& content);
// Inserts the content at the cursor (see Rtf::Content::insertAt).
void insert(const Content& content, QTextCursor& cursor);

}  // namespace Rtf::Model
