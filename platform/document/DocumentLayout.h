#pragma once
// The document layout of the editor: lays out only what is shown or asked
// for, so that the work of an edit does not grow with the document.
//
// Every paragraph of the document has an entry in a height index (a balanced
// tree in paragraph order), so that the position of a paragraph, the paragraph
// at a height and the height of the whole document are each found in
// logarithmic time, and an edit updates the index in logarithmic time too.
// Paragraphs not laid out yet carry an estimate, corrected when they are laid
// out: when shown, when a position inside them is asked for, or when an edit
// touches them; and, in small slices while the program is idle, by the
// background work, which goes through the rest of the document after an open,
// a resize or a large edit, so that heights and line counts become exact soon
// whatever is shown. What the background work measures keeps no lines: only
// what is shown or asked for holds a text layout, so memory follows the view,
// not the document.
//
// A paragraph longer than PiecedBlockLength is laid out in pieces of about
// PieceLength characters, each starting a line of its own, so that an edit or
// a view lays out the pieces around it and never the whole paragraph again.
//
// Frames in the document's root frame (tables and plain frames, nested ones
// inside them) are laid out whole when shown or asked for, and take one entry
// of the index with their whole height.

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QTextCursor>

#include <memory>

class QTextFrame;

class DocumentLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)
public:
    static constexpr int PieceLength = 8192;
    static constexpr int PiecedBlockLength = 4 * PieceLength;

    explicit DocumentLayout(QTextDocument* document);
    ~DocumentLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    int cursorWidth() const;
    void setCursorWidth(int width);

    // Whether a paragraph is laid out in pieces; its own QTextLayout then
    // holds no lines.
    bool isPieced(const QTextBlock& block) const;
    // Lays out a paragraph's own QTextLayout when it holds no lines yet (not
    // for a pieced paragraph). Nothing is laid out while the document has no
    // page size (an editor never shown).
    void ensureBlockLayout(const QTextBlock& block) const;

    // Displayed lines of a pieced paragraph: the line (counted from the
    // paragraph's first) that holds an offset in the paragraph, and where
    // that line starts; pieces not laid out yet count their estimated lines.
    struct LineInBlock {
        int line;
        int start;
    };
    LineInBlock piecedLineAt(const QTextBlock& block, int offset) const;
    // The offset at which a displayed line of a pieced paragraph starts, or
    // -1 when the paragraph has fewer lines.
    int piecedLineStart(const QTextBlock& block, int line) const;
    // The caret rectangle at a document position, in document coordinates.
    QRectF caretRect(int position) const;
    // The position a line movement reaches from a position inside a pieced
    // paragraph (Up, Down, StartOfLine, EndOfLine), or -1 when it leaves the
    // paragraph.
    int piecedLineMove(int position, QTextCursor::MoveOperation operation) const;

    // Lays out what a view `viewHeight` high shows around a position wherever
    // the position stands in it, so that a view placed there from the heights
    // known now still shows it once drawn. True when a height changed.
    bool layOutAround(int position, qreal viewHeight);
    // Whether every paragraph has been laid out since the last change, so that
    // the document's height and its line counts are exact.
    bool isComplete() const;
    // The height shown at the top of the view. Paragraphs above it measured by
    // the background work move what is shown; anchorMoved tells by how much,
    // so that the view can follow.
    void setAnchor(qreal y);

signals:
    void anchorMoved(qreal dy);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend struct Private;
};
