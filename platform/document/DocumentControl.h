#pragma once
// The document control of the main window: a rich-text editor over QTextEdit
// that speaks in the editor's own position model.
//
// Positions are 0-based character indices in which every line break counts as
// the two characters CR LF, in the text read back and in selections alike.
// Inside, the QTextDocument keeps one separator per paragraph and never holds a
// line separator (U+2028) inside a paragraph: every soft break becomes a
// paragraph break. A table's cells are paragraphs too: the start of each cell
// and the end of the table are breaks like any other. The mapping between the
// two position models costs one or two lookups in the document's block tree,
// never a scan of the text.
//
// Links open with Ctrl+click (the pointer shows a hand while Ctrl is held over
// one); a link, a note, a comment or a text box shows its target or its text
// as a tool tip.

#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

class DocumentLayout;
class QMimeData;
class QTextBlock;

class DocumentControl : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int DefaultTextLimit = 8'000'000;
    // Characters without a space from which a document wraps anywhere.
    static constexpr int LongRunLength = 500;

    explicit DocumentControl(QWidget* parent = nullptr);

    // --- position model -------------------------------------------------
    // Qt position (one separator per paragraph) to editor position (CR LF).
    int toEditorPosition(int qtPosition) const;
    // Editor position to Qt position. A position between the CR and the LF of
    // a break maps to the end of the paragraph before it.
    int toQtPosition(int editorPosition) const;

    // --- text -------------------------------------------------------------
    void setTextLimit(int characters);
    int textLimit() const { return m_textLimit; }
    // The whole text with CR LF breaks, and its length in editor positions.
    QString text() const;
    int textLength() const;
    // Replaces the whole content by plain text (breaks may be CR LF, LF or CR).
    // Clears formatting and the undo stack, keeps the modified flag as it was.
    void setText(const QString& text);

    // --- selection --------------------------------------------------------
    // Anchor at start, caret at end; -1 as end selects to the end of the text.
    // Positions beyond the text are clamped to its end.
    void setSelection(int start, int end);
    int selectionStart() const;
    int selectionEnd() const;
    int selectionLength() const { return selectionEnd() - selectionStart(); }
    int caretPosition() const;
    QString selectedText() const;
    // Replaces the selection; afterwards the caret is after the inserted text
    // and nothing is selected. A replacement that is not undoable empties the
    // undo stack (older steps would otherwise apply at stale positions).
    // Refused while read-only; cut to what the text limit leaves room for.
    void replaceSelection(const QString& text, bool undoable = true);

    // --- lines as displayed (wrapped lines count) --------------------------
    // Line of a position; -1 means the line holding the selection start.
    int lineFromChar(int position = -1) const;
    // First position of a line; -1 means the caret's line. -1 if no such line.
    int lineIndex(int line = -1) const;
    int lineCount() const;
    // The displayed line that holds the selection start, and the start's
    // column within that line: what the status line shows, in two lookups.
    struct LinePosition {
        int line;
        int column;
    };
    LinePosition selectionStartLine() const;

    // --- state ------------------------------------------------------------
    bool isModified() const;
    void setModified(bool modified);
    bool canUndo() const;
    void scrollCaret();

    // Local files are never inserted: the main window opens what is dropped.
    bool canInsertFromMimeData(const QMimeData* source) const override;

    // The tool tip of what is under a point of the viewport: a link's target,
    // a note's or a comment's text, a text box's; empty for anything else.
    QString toolTipAt(const QPoint& point) const;

signals:
    // After every change of the read-only state, whoever made it.
    void readOnlyChanged(bool readOnly);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void ensureVisibleInPieces(const QRectF& rect);
    void followAnchor(qreal dy);

private:
    // The document layout of this control, null for a document set from
    // outside that keeps Qt's own.
    DocumentLayout* ownLayout() const;
    void followCaretInPieces();
    bool moveInPieces(QKeyEvent* event);
    void showLinkPointer(bool overLink);

    // Characters (in editor positions) that may still be inserted in place of
    // the current selection.
    int roomForInsertion() const;
    // Inserts plain text at the cursor, breaks as paragraphs, cut to the room left.
    void insertLimited(QString text);

    // The text layout knows how many lines each paragraph wraps into, but the
    // block tree (which answers "first line of a block" in O(log n)) only hears
    // of it when told. Paragraphs whose line count may be stale lie between two
    // Qt positions that follow the edits; they are told on the next line query.
    // Paragraphs the layout has not reached yet stay in the range.
    //
    // The range is kept as plain numbers, never as QTextCursors: the document
    // announces changes while its own cursors are set aside (QTextDocument::
    // clear() does), and a cursor made or dropped then is one Qt later writes
    // through after it is gone.
    void noteContentsChange(int qtFrom, int removed, int added);
    void markLinesStale(int qtFrom, int qtTo);
    void markAllLinesStale();
    // Listens to the changes of the document the editor shows now; a document
    // set later is noticed on the next line query.
    void trackDocument() const;
    // Tells the block tree the line counts of stale paragraphs, all of them or
    // those up to the one holding a Qt position.
    void syncLineCounts(int upToQtPosition = -1) const;
    LinePosition linePositionAt(int qtPosition) const;

    // Qt's word wrapping reads each unbroken run of text to its end for every
    // displayed line it fills, so a long run costs the square of its length.
    // A document holding a run of LongRunLength characters without a space
    // wraps anywhere instead, until its whole content is next replaced. The
    // check runs inside the change signal because the layout follows it; it
    // only reads characters and the text option, and never makes a cursor.
    void wrapAnywhereForLongRuns(int qtFrom, int added);
    void setWrapAnywhere(bool on);

    int m_textLimit = DefaultTextLimit;
    bool m_wrapAnywhere = false;
    bool m_followingAnchor = false;
    bool m_layingOutAround = false;
    bool m_insertionScanned = false;  // setText has looked for long runs already
    qreal m_anchorRemainder = 0;
    mutable QPointer<QTextDocument> m_trackedDocument;
    mutable QMetaObject::Connection m_changeConnection;
    mutable int m_staleFrom = 0;
    mutable int m_staleTo = 0;
    mutable bool m_staleLines = false;
};

// Normalises breaks of plain text for insertion: CR LF, lone CR, lone LF and
// the Unicode line and paragraph separators all become '\n'.
QString normalizedBreaks(QString text);
