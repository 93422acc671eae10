// Putting what the reader made into a document: paragraphs into blocks, tables
// into QTextTable with their merges, lists into QTextList, pictures into the
// document's resources.
//
// Qt keeps a block before every table and after it: at the start of the
// document or of a cell, and after a table that ends one, such a block holds
// nothing of the stream and is marked as a spacer.

#include "platform/document/rtf/Rtf.h"
#include "platform/document/rtf/RtfModel.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace Rtf::Model {

namespace {

void markSpacer(QTextCursor& cursor)
{
    QTextBlockFormat format = cursor.blockFormat();
    format.setProperty(SpacerProperty, true);
    cursor.setBlockFormat(format);
}

class Inserter {
public:
    Inserter(const Content& content, QTextCursor& cursor)
        : m_content(content), m_cursor(cursor), m_lists(content.lists.size(), nullptr)
    {
    }

    void run()
    {
        QTextDocument& document = *m_cursor.document();
        // Only a document that holds pieces or pictures needs their drawing:
        // asking for the layout makes one, which a document without a view
        // lays out whole.
        const bool objects = std::any_of(m_content.pieces.begin(), m_content.pieces.end(),
                                         [](const Piece& p) { return p.format.objectType() != QTextFormat::NoObject; });
        if (objects)
            registerObjects(document);
        for (const Picture& picture : m_content.pictures)
            document.addResource(QTextDocument::ImageResource, QUrl(picture.name), picture.resource);
        if (!m_content.document.properties().isEmpty()) {
            QTextFrameFormat root = document.rootFrame()->frameFormat();
            const auto properties = m_content.document.properties();
            for (auto it = properties.cbegin(); it != properties.cend(); ++it)
                root.setProperty(it.key(), it.value());
            document.rootFrame()->setFrameFormat(root);
        }
        items(m_cursor, m_content.body);
    }

private:
    // The first paragraph goes into the cursor's block, which holds nothing
    // yet: the document's first block, or a cell's.
    void items(QTextCursor& cursor, const std::vector<Item>& list, bool inCell = false)
    {
        bool free = true;
        bool cellStart = inCell;
        for (const Item& item : list) {
            if (!item.table) {
                paragraph(cursor, m_content.paragraphs[std::size_t(item.index)], free, cellStart);
                free = false;
                cellStart = false;
                continue;
            }
            if (free)
                markSpacer(cursor);
            table(cursor, m_content.tables[std::size_t(item.index)]);
            free = true;
            cellStart = false;
        }
        if (free && !list.empty())
            markSpacer(cursor);
    }

    void paragraph(QTextCursor& cursor, const Paragraph& p, bool free, bool cellStart)
    {
        if (free) {
            cursor.setBlockFormat(p.block);
            // A cell's first block carries the cell's own format (spans,
            // borders) as its character format: added to, not replaced, and
            // only where typing needs it, in an empty paragraph.
            if (!cellStart)
                cursor.setBlockCharFormat(p.mark);
            else if (p.pieceCount == 0)
                cursor.mergeBlockCharFormat(p.mark);
        } else {
            cursor.insertBlock(p.block, p.mark);
        }
        const QStringView text(m_content.text);
        for (std::size_t i = p.firstPiece; i < p.firstPiece + p.pieceCount; ++i) {
            const Piece& piece = m_content.pieces[i];
            cursor.insertText(text.sliced(piece.start, piece.length).toString(), piece.format);
        }
        if (p.list >= 0) {
            QTextList*& list = m_lists[std::size_t(p.list)];
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(m_content.lists[std::size_t(p.list)]);
        }
    }

    void table(QTextCursor& cursor, const Table& t)
    {
        QTextTable* table = cursor.insertTable(t.rows, t.columns, t.format);
        for (const Cell& cell : t.cells) {
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                table->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
        }
        for (const Cell& cell : t.cells) {
            QTextTableCell qtCell = table->cellAt(cell.row, cell.column);
            if (cell.format.propertyCount() > 1) {  // more than the object type of every cell format
                QTextCharFormat format = qtCell.format();
                const auto properties = cell.format.properties();
                for (auto it = properties.cbegin(); it != properties.cend(); ++it)
                    format.setProperty(it.key(), it.value());
                qtCell.setFormat(format);
            }
            if (cell.items.empty())
                continue;
            QTextCursor inCell = qtCell.firstCursorPosition();
            items(inCell, cell.items, true);
        }
        cursor.setPosition(table->lastPosition() + 1);
    }

    const Content& m_content;
    QTextCursor& m_cursor;
    std::vector<QTextList*> m_lists;
};

// Blocks and characters the items add to a container whose first block exists.
void count(const Content& content, const std::vector<Item>& list, qint64& blocks, qint64& characters)
{
    bool free = true;
    for (const Item& item : list) {
        if (!item.table) {
            const Paragraph& p = content.paragraphs[std::size_t(item.index)];
            if (!free)
                ++blocks;
            for (std::size_t i = p.firstPiece; i < p.firstPiece + p.pieceCount; ++i)
                characters += content.pieces[i].length;
            free = false;
            continue;
        }
        // A block for each cell that survives the merges, and the block after the table.
        const Table& t = content.tables[std::size_t(item.index)];
        qint64 covered = 0;
        for (const Cell& cell : t.cells)
            covered += qint64(cell.rowSpan) * cell.columnSpan - 1;
        blocks += qint64(t.rows) * t.columns - covered + 1;
        for (const Cell& cell : t.cells)
            count(content, cell.items, blocks, characters);
        free = true;
    }
}

}  // namespace

qint64 editorLength(const Content& content)
{
    qint64 blocks = 1;
    qint64 characters = 0;
    count(content, content.body, blocks, characters);
    return characters + 2 * (blocks - 1);
}

void insert(const Content& content, QTextCursor& cursor)
{
    Inserter(content, cursor).run();
}

}  // namespace Rtf::Model
