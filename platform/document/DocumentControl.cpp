#include "platform/document/DocumentControl.h"

#include "platform/document/DocumentLayout.h"
#include "platform/document/rtf/Rtf.h"
#include "platform/document/text/Text.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr QChar kParagraphSeparator = QChar::ParagraphSeparator;
constexpr QChar kLineSeparator = QChar::LineSeparator;

// Length in editor positions of text whose breaks are '\n' or the Unicode separators.
int editorLength(QStringView text)
{
    return int(Text::editorLength(Text::utf16(text)));
}

// Cuts text so that it takes at most `room` editor positions; never splits a break.
QString cutToRoom(const QString& text, int room)
{
    int used = 0;
    int i = 0;
    for (; i < text.size(); ++i) {
        const int cost = text[i] == u'\n' ? 2 : 1;
        if (used + cost > room)
            break;
        used += cost;
    }
    return text.left(i);
}

// Every break as CR LF: paragraph and line separators, and the marks Qt puts
// where a table cell starts and a table ends.
QString withCrLf(QString raw)
{
    raw.replace(kParagraphSeparator, QStringLiteral("\r\n"));
    raw.replace(kLineSeparator, QStringLiteral("\r\n"));
    raw.replace(QChar(0xFDD0), QStringLiteral("\r\n"));
    raw.replace(QChar(0xFDD1), QStringLiteral("\r\n"));
    return raw;
}

// A link the desktop can open: one with a scheme, not a bookmark of the document.
QUrl openableLink(const QString& href)
{
    const QUrl url(href);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

// What ends a run of characters that Qt's word wrapping reads as one word.
bool breaksRun(char16_t c)
{
    if (c < 0x80)
        return c == u' ' || c == u'-' || (c >= u'\t' && c <= u'\r');
    return QChar::isSpace(c);  // the paragraph and line separators among them
}

// Whether the characters from `from` to `to` hold `length` in a row none of
// which breaks a run. Looks at the last character of each window of that
// length and reads back from it only to the break before it, so that
// ordinary text is mostly not read at all, and a character is read twice only
// on the way to a yes.
template <class CharAt>
bool hasLongRun(qsizetype from, qsizetype to, qsizetype length, CharAt charAt)
{
    for (qsizetype start = from; start + length <= to;) {
        qsizetype probe = start + length - 1;
        while (probe >= start && !breaksRun(charAt(probe)))
            --probe;
        if (probe < start)
            return true;
        start = probe + 1;
    }
    return false;
}

bool isLocalFileDrop(const QMimeData* source)
{
    if (!source->hasUrls())
        return false;
    const auto urls = source->urls();
    return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

}  // namespace

QString normalizedBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(kLineSeparator, u'\n');
    text.replace(kParagraphSeparator, u'\n');
    return text;
}

DocumentControl::DocumentControl(QWidget* parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("RichEdit1"));
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Wrapping, so only the vertical scroll bar.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new DocumentLayout(document());
    layout->setPaintDevice(viewport());
    document()->setDocumentLayout(layout);
    followCaretInPieces();
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        if (DocumentLayout* own = ownLayout())
            own->setAnchor(value);
    });
    connect(layout, &DocumentLayout::anchorMoved, this, &DocumentControl::followAnchor);

    trackDocument();
}

DocumentLayout* DocumentControl::ownLayout() const
{
    return qobject_cast<DocumentLayout*>(document()->documentLayout());
}

void DocumentControl::followCaretInPieces()
{
    // The editor scrolls to the caret rectangle its text control computes from
    // the paragraph's own text layout; a paragraph laid out in pieces has no
    // lines there, so the rectangle comes from the document layout instead.
    QObject* control = nullptr;
    for (QObject* child : children()) {
        if (child->metaObject()->indexOfSignal("visibilityRequest(QRectF)") >= 0)
            control = child;
    }
    if (!control)
        return;
    disconnect(control, SIGNAL(visibilityRequest(QRectF)), this, SLOT(_q_ensureVisible(QRectF)));
    connect(control, SIGNAL(visibilityRequest(QRectF)), this, SLOT(ensureVisibleInPieces(QRectF)));
}

void DocumentControl::followAnchor(qreal dy)
{
    // Paragraphs above the view were measured in the background and moved
    // what is shown by dy: the view moves with it, and since what it shows
    // stays the same, nothing is scrolled on the screen.
    m_anchorRemainder += dy;
    const int whole = qRound(m_anchorRemainder);
    if (whole == 0)
        return;
    m_anchorRemainder -= whole;
    QScrollBar* bar = verticalScrollBar();
    const int target = bar->value() + whole;
    m_followingAnchor = true;
    // The range first, from the layout's new size, so that the value fits.
    QMetaObject::invokeMethod(this, "_q_adjustScrollbars", Qt::DirectConnection);
    bar->setValue(target);
    m_followingAnchor = false;
}

void DocumentControl::scrollContentsBy(int dx, int dy)
{
    if (m_followingAnchor)
        return;
    QTextEdit::scrollContentsBy(dx, dy);
}

void DocumentControl::ensureVisibleInPieces(const QRectF& rect)
{
    QRectF target = rect;
    if (DocumentLayout* layout = ownLayout()) {
        const QTextCursor cursor = textCursor();
        // The caret's place came from heights partly estimated; what the
        // view will show around it is laid out first, and the place asked
        // for again, so that the drawing moves nothing.
        if (!m_layingOutAround) {
            m_layingOutAround = true;
            const bool moved = layout->layOutAround(cursor.position(), viewport()->height());
            if (moved)
                ensureCursorVisible();
            m_layingOutAround = false;
            if (moved)
                return;
        }
        if (layout->isPieced(cursor.block()))
            target = layout->caretRect(cursor.position()).adjusted(-5, 0, 5, 0);
    }
    QMetaObject::invokeMethod(this, "_q_ensureVisible", Qt::DirectConnection, Q_ARG(QRectF, target));
}

void DocumentControl::trackDocument() const
{
    QTextDocument* doc = document();
    if (m_trackedDocument == doc)
        return;
    auto* self = const_cast<DocumentControl*>(this);
    QObject::disconnect(m_changeConnection);
    m_trackedDocument = doc;
    m_changeConnection = connect(doc, &QTextDocument::contentsChange, self, [self](int from, int removed, int added) {
        self->noteContentsChange(from, removed, added);
    });
    self->markAllLinesStale();
}

void DocumentControl::noteContentsChange(int qtFrom, int removed, int added)
{
    // Called while the document is inside its change: only numbers move here.
    // A position after the removed text shifts with the change; one inside it
    // falls to where the change began.
    if (m_staleLines) {
        auto follow = [qtFrom, removed, added](int position) {
            if (position <= qtFrom)
                return position;
            if (position >= qtFrom + removed)
                return position + added - removed;
            return qtFrom;
        };
        m_staleFrom = follow(m_staleFrom);
        m_staleTo = follow(m_staleTo);
    }
    markLinesStale(qtFrom, qtFrom + added);
    QTextDocument* doc = document();
    if (doc->characterCount() <= 1)
        setWrapAnywhere(false);  // the document was cleared
    else if (added > 0 && !m_insertionScanned)
        wrapAnywhereForLongRuns(qtFrom, added);
}

void DocumentControl::setWrapAnywhere(bool on)
{
    if (m_wrapAnywhere == on)
        return;
    m_wrapAnywhere = on;
    QTextDocument* doc = document();
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(on ? QTextOption::WrapAnywhere : wordWrapMode());
    doc->setDefaultTextOption(option);
}

void DocumentControl::wrapAnywhereForLongRuns(int qtFrom, int added)
{
    if (m_wrapAnywhere || wordWrapMode() == QTextOption::WrapAnywhere || wordWrapMode() == QTextOption::NoWrap)
        return;
    const QTextDocument* doc = document();
    // A long run that takes part of the inserted text lies within this span.
    const int last = doc->characterCount() - 1;
    const int from = std::max(0, qtFrom - LongRunLength);
    const int to = std::min(last, qtFrom + added + LongRunLength);
    // A paragraph break ends every run, so only paragraphs of LongRunLength
    // characters or more are read, and those through the document's own
    // characters: the windows read few of them, where a copy would take all.
    const auto charAt = [doc](qsizetype position) { return doc->characterAt(int(position)).unicode(); };
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        if (block.length() - 1 < LongRunLength)
            continue;
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        if (hasLongRun(start, end, LongRunLength, charAt))
            return setWrapAnywhere(true);
    }
}

void DocumentControl::markLinesStale(int qtFrom, int qtTo)
{
    if (!m_staleLines) {
        m_staleFrom = qtFrom;
        m_staleTo = qtTo;
        m_staleLines = true;
        return;
    }
    m_staleFrom = std::min(m_staleFrom, qtFrom);
    m_staleTo = std::max(m_staleTo, qtTo);
}

void DocumentControl::markAllLinesStale()
{
    m_staleLines = false;
    markLinesStale(0, document()->characterCount() - 1);
}

void DocumentControl::syncLineCounts(int upToQtPosition) const
{
    trackDocument();
    // The editor's own layout tells the block tree each paragraph's line count
    // as it lays the paragraph out.
    if (!m_staleLines || ownLayout())
        return;
    QTextDocument* doc = document();
    // The range may reach beyond the text (the changes of a whole document
    // count its final separator); it ends at the last paragraph.
    const int last = doc->characterCount() - 1;
    m_staleFrom = std::clamp(m_staleFrom, 0, last);
    m_staleTo = std::clamp(m_staleTo, m_staleFrom, last);

    // A line number depends only on the paragraphs before its own: a query
    // tells those, and the rest stays stale for later.
    if (upToQtPosition >= 0 && m_staleFrom > upToQtPosition)
        return;
    const QTextBlock staleEnd = doc->findBlock(m_staleTo);
    const bool partial = upToQtPosition >= 0 && upToQtPosition < staleEnd.position();
    const QTextBlock lastBlock = partial ? doc->findBlock(upToQtPosition) : staleEnd;
    QTextBlock block = doc->findBlock(m_staleFrom);
    if (block.position() > lastBlock.position())
        return;
    int firstPending = -1;  // the first paragraph the layout has not reached
    for (;; block = block.next()) {
        const QTextLayout* layout = block.layout();
        const int lines = layout ? layout->lineCount() : 0;
        if (lines == 0) {
            if (firstPending < 0)
                firstPending = block.position();
        } else if (block.lineCount() != lines) {
            QTextBlock(block).setLineCount(lines);
        }
        if (block == lastBlock || !block.next().isValid())
            break;
    }
    if (firstPending >= 0)
        m_staleFrom = firstPending;
    else if (partial)
        m_staleFrom = block.next().position();
    else
        m_staleLines = false;
}

QString DocumentControl::toolTipAt(const QPoint& point) const
{
    const QString href = anchorAt(point);
    if (!href.isEmpty()) {
        if (openableLink(href).isEmpty())
            return href;
        return QStringLiteral("%1\nCtrl+click to open the link").arg(href);
    }
    // An object on either side of the position nearest to the point, when
    // the point is on it.
    const QTextCursor at = cursorForPosition(point);
    for (const auto move : {QTextCursor::NextCharacter, QTextCursor::PreviousCharacter}) {
        QTextCursor object = at;
        if (!object.movePosition(move, QTextCursor::KeepAnchor) ||
            object.selectedText() != QString(QChar::ObjectReplacementCharacter))
            continue;
        QTextCursor start(document());
        start.setPosition(object.selectionStart());
        QTextCursor end(document());
        end.setPosition(object.selectionEnd());
        const QRect from = cursorRect(start);
        const QRect to = cursorRect(end);
        const QRect area(QPoint(from.left(), std::min(from.top(), to.top())),
                         QPoint(std::max(from.left(), to.left()), std::max(from.bottom(), to.bottom())));
        if (!area.adjusted(-2, -2, 2, 2).contains(point))
            continue;
        // The format of the character before the end: the object's.
        const QString tip = Rtf::toolTip(end.charFormat());
        if (!tip.isEmpty())
            return tip;
    }
    return {};
}

bool DocumentControl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(viewport()->mapFrom(this, help->pos()));
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QTextEdit::event(event);
}

void DocumentControl::showLinkPointer(bool overLink)
{
    if (overLink)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->setCursor(Qt::IBeamCursor);
}

void DocumentControl::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    showLinkPointer((event->modifiers() & Qt::ControlModifier) &&
                    !openableLink(anchorAt(event->position().toPoint())).isEmpty());
}

void DocumentControl::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !(event->modifiers() & Qt::ControlModifier))
        return;
    const QUrl link = openableLink(anchorAt(event->position().toPoint()));
    if (!link.isEmpty())
        QDesktopServices::openUrl(link);
}

void DocumentControl::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    markAllLinesStale();
}

void DocumentControl::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        markAllLinesStale();
    if (event->type() == QEvent::ReadOnlyChange) {
        // Qt's read-only editor answers only the mouse; the keyboard moves the
        // caret and selects as well.
        if (isReadOnly())
            setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        emit readOnlyChanged(isReadOnly());
    }
}

int DocumentControl::toEditorPosition(int qtPosition) const
{
    const QTextDocument* doc = document();
    qtPosition = std::clamp(qtPosition, 0, doc->characterCount() - 1);
    return qtPosition + doc->findBlock(qtPosition).blockNumber();
}

int DocumentControl::toQtPosition(int editorPosition) const
{
    const QTextDocument* doc = document();
    const int last = doc->characterCount() - 1;
    editorPosition = std::clamp(editorPosition, 0, textLength());

    // The paragraph b holding the position is the last one whose start, in
    // editor positions (Qt start + b), is not beyond it. Since the Qt position
    // lies between editorPosition - b and editorPosition, the two block lookups
    // below bound b; the search between them is short.
    auto blockAt = [doc, last](int qt) { return doc->findBlock(std::clamp(qt, 0, last)).blockNumber(); };
    int hi = blockAt(editorPosition);
    int lo = blockAt(editorPosition - hi);
    // Each round narrows the range by about the length of a line.
    while (hi - lo > 1) {
        const int newHi = blockAt(editorPosition - lo);
        const int newLo = blockAt(editorPosition - newHi);
        if (newHi == hi && newLo == lo)
            break;
        hi = newHi;
        lo = newLo;
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= editorPosition)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    const int blockEnd = block.position() + block.length() - 1;
    return std::min(editorPosition - lo, blockEnd);
}

void DocumentControl::setTextLimit(int characters)
{
    m_textLimit = characters;
}

QString DocumentControl::text() const
{
    return withCrLf(document()->toRawText());
}

int DocumentControl::textLength() const
{
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

void DocumentControl::setText(const QString& text)
{
    const bool modified = isModified();
    QTextDocument* doc = document();
    // The new text takes the default attributes, not those of wherever the
    // caret stood.
    setCurrentCharFormat(QTextCharFormat());
    doc->setUndoRedoEnabled(false);
    // Emptied first: a document that wraps anywhere goes back to wrapping at
    // words while it holds nothing, not while it still holds its long line,
    // which would be laid out again at once, in time that grows with the
    // square of the line's length.
    setPlainText(QString());
    setWrapAnywhere(false);

    // A look at the text tells what the control must do about it before it
    // goes in, so that it goes in once and uncopied: Qt's insertion makes
    // a paragraph of each CR LF, CR, LF and paragraph separator itself, but
    // keeps a line separator inside its paragraph; and a long run makes the
    // document wrap anywhere, set while it is still empty.
    const bool lineSeparators = QStringView(text).contains(kLineSeparator);
    if (wordWrapMode() != QTextOption::WrapAnywhere && wordWrapMode() != QTextOption::NoWrap &&
        hasLongRun(0, text.size(), LongRunLength, [&text](qsizetype i) { return text[i].unicode(); }))
        setWrapAnywhere(true);

    // The caret stays at the start while the text goes in after it: carried
    // to the end, it would ask for the layout there.
    QTextCursor caret = textCursor();
    caret.setKeepPositionOnInsert(true);
    setTextCursor(caret);
    m_insertionScanned = true;
    QTextCursor(doc).insertText(lineSeparators ? normalizedBreaks(text) : text, QTextCharFormat());
    m_insertionScanned = false;
    setTextCursor(QTextCursor(doc));
    doc->setUndoRedoEnabled(true);
    setModified(modified);
}

void DocumentControl::setSelection(int start, int end)
{
    const int length = textLength();
    if (end < 0)
        end = length;
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    QTextCursor cursor(document());
    cursor.setPosition(toQtPosition(start));
    cursor.setPosition(toQtPosition(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

int DocumentControl::selectionStart() const
{
    return toEditorPosition(textCursor().selectionStart());
}

int DocumentControl::selectionEnd() const
{
    return toEditorPosition(textCursor().selectionEnd());
}

int DocumentControl::caretPosition() const
{
    return toEditorPosition(textCursor().position());
}

QString DocumentControl::selectedText() const
{
    const QTextCursor cursor = textCursor();
    if (document()->rootFrame()->childFrames().isEmpty())
        return withCrLf(cursor.selectedText());
    // Qt leaves out the marks between the cells of a selection across a
    // table, and its start and end become those of whole cells: the text of
    // each block between anchor and caret, with a break between them.
    const int from = std::min(cursor.anchor(), cursor.position());
    const int to = std::max(cursor.anchor(), cursor.position());
    QString selected;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from)
            selected += QStringLiteral("\r\n");
        const int start = std::max(from, block.position()) - block.position();
        const int end = std::min(to, block.position() + block.length() - 1) - block.position();
        if (end > start)
            selected += block.text().mid(start, end - start);
    }
    return selected;
}

int DocumentControl::roomForInsertion() const
{
    const QTextCursor cursor = textCursor();
    const int selected = toEditorPosition(cursor.selectionEnd()) - toEditorPosition(cursor.selectionStart());
    return std::max(0, m_textLimit - (textLength() - selected));
}

void DocumentControl::insertLimited(QString text)
{
    text = cutToRoom(normalizedBreaks(std::move(text)), roomForInsertion());
    QTextCursor cursor = textCursor();
    // An edit block of its own: Qt would merge the insertion into the typing
    // before it, and one undo would take both.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void DocumentControl::replaceSelection(const QString& text, bool undoable)
{
    if (isReadOnly())
        return;
    if (undoable) {
        insertLimited(text);
        return;
    }
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    insertLimited(text);
    doc->setUndoRedoEnabled(true);
}

DocumentControl::LinePosition DocumentControl::linePositionAt(int qtPosition) const
{
    syncLineCounts(qtPosition);
    const QTextBlock block = document()->findBlock(qtPosition);
    const int inBlock = qtPosition - block.position();
    if (DocumentLayout* own = ownLayout()) {
        if (own->isPieced(block)) {
            const DocumentLayout::LineInBlock line = own->piecedLineAt(block, inBlock);
            return {block.firstLineNumber() + line.line, inBlock - line.start};
        }
        own->ensureBlockLayout(block);
    }
    const QTextLayout* layout = block.layout();
    int lineInBlock = 0;
    int lineStart = 0;
    if (layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (line.isValid()) {
            lineInBlock = line.lineNumber();
            lineStart = line.textStart();
        }
    }
    // Within one displayed line there is no break, so Qt's and the editor's
    // columns agree.
    return {block.firstLineNumber() + lineInBlock, inBlock - lineStart};
}

int DocumentControl::lineFromChar(int position) const
{
    return linePositionAt(position < 0 ? textCursor().selectionStart() : toQtPosition(position)).line;
}

DocumentControl::LinePosition DocumentControl::selectionStartLine() const
{
    return linePositionAt(textCursor().selectionStart());
}

int DocumentControl::lineIndex(int line) const
{
    if (line < 0)
        line = lineFromChar(caretPosition());
    syncLineCounts();
    QTextBlock block = document()->findBlockByLineNumber(line);
    DocumentLayout* own = ownLayout();
    // A paragraph not laid out yet counts its estimated lines: laid out, it
    // may hold another number, and the line may then lie in another one.
    while (own && block.isValid()) {
        const int estimated = block.lineCount();
        own->ensureBlockLayout(block);
        if (block.lineCount() == estimated)
            break;
        block = document()->findBlockByLineNumber(line);
    }
    if (!block.isValid())
        return -1;
    const int lineInBlock = line - block.firstLineNumber();
    if (own) {
        if (own->isPieced(block)) {
            const int start = own->piecedLineStart(block, lineInBlock);
            return start < 0 ? -1 : toEditorPosition(block.position() + start);
        }
        own->ensureBlockLayout(block);
    }
    const QTextLayout* layout = block.layout();
    int start = 0;
    if (layout && lineInBlock < layout->lineCount()) {
        start = layout->lineAt(lineInBlock).textStart();
    } else if (lineInBlock > 0) {
        return -1;
    }
    return toEditorPosition(block.position() + start);
}

int DocumentControl::lineCount() const
{
    syncLineCounts();
    return document()->lineCount();
}

bool DocumentControl::isModified() const
{
    return document()->isModified();
}

void DocumentControl::setModified(bool modified)
{
    document()->setModified(modified);
}

bool DocumentControl::canUndo() const
{
    return document()->isUndoAvailable();
}

void DocumentControl::scrollCaret()
{
    ensureCursorVisible();
}

void DocumentControl::keyPressEvent(QKeyEvent* event)
{
    if (moveInPieces(event))
        return;
    const bool isBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isBreak && !isReadOnly()) {
        // A soft break (Shift+Enter) would put a line separator inside the
        // paragraph; the control keeps one paragraph per line instead.
        if (roomForInsertion() < 2) {
            event->accept();
            return;
        }
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, QStringLiteral("\r"),
                        event->isAutoRepeat(), event->count());
        QTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    const QString typed = event->text();
    const bool insertsText = !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == u'\t') &&
                             !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (insertsText && !isReadOnly() && roomForInsertion() < editorLength(typed)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool DocumentControl::moveInPieces(QKeyEvent* event)
{
    // Line movements inside a paragraph laid out in pieces: the cursor's own
    // movements read lines from the paragraph's text layout, which has none.
    DocumentLayout* layout = ownLayout();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!layout || (modifiers & ~Qt::ShiftModifier))
        return false;
    QTextCursor::MoveOperation operation;
    switch (event->key()) {
    case Qt::Key_Up: operation = QTextCursor::Up; break;
    case Qt::Key_Down: operation = QTextCursor::Down; break;
    case Qt::Key_Home: operation = QTextCursor::StartOfLine; break;
    case Qt::Key_End: operation = QTextCursor::EndOfLine; break;
    default: return false;
    }
    QTextCursor cursor = textCursor();
    const QTextBlock previous = cursor.block().previous();
    if (!layout->isPieced(cursor.block())) {
        // Up from the first line below a pieced paragraph goes to its last line.
        const QTextLine line = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
        if (operation != QTextCursor::Up || !previous.isValid() || !layout->isPieced(previous) ||
            (line.isValid() && line.lineNumber() > 0))
            return false;
        const int end = previous.position() + previous.length() - 1;
        const int target = layout->piecedLineMove(end, QTextCursor::StartOfLine);
        cursor.setPosition(target < 0 ? end : target,
                           modifiers & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        event->accept();
        return true;
    }
    const int target = layout->piecedLineMove(cursor.position(), operation);
    if (target < 0)
        return false;
    cursor.setPosition(target, modifiers & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    event->accept();
    return true;
}

void DocumentControl::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (!commit.isEmpty() && !isReadOnly()) {
        const int room = roomForInsertion();
        if (editorLength(commit) > room) {
            QInputMethodEvent cut(event->preeditString(), event->attributes());
            cut.setCommitString(cutToRoom(normalizedBreaks(commit), room), event->replacementStart(),
                                event->replacementLength());
            QTextEdit::inputMethodEvent(&cut);
            return;
        }
    }
    QTextEdit::inputMethodEvent(event);
}

bool DocumentControl::canInsertFromMimeData(const QMimeData* source) const
{
    // Files dropped from the desktop are opened by the main window, never
    // inserted as their paths.
    if (isLocalFileDrop(source))
        return false;
    return QTextEdit::canInsertFromMimeData(source);
}

void DocumentControl::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || isLocalFileDrop(source))
        return;
    const int room = roomForInsertion();
    if (source->hasHtml() && acceptRichText()) {
        const QTextDocumentFragment fragment = QTextDocumentFragment::fromHtml(source->html(), document());
        if (editorLength(fragment.toRawText()) <= room) {
            QTextCursor cursor = textCursor();
            const int from = cursor.selectionStart();
            cursor.beginEditBlock();
            cursor.insertFragment(fragment);
            // Rich text brings soft breaks; each becomes a paragraph break.
            QTextCursor scan(document());
            scan.setPosition(from);
            const QString separator(kLineSeparator);
            while (true) {
                scan = document()->find(separator, scan);
                if (scan.isNull() || scan.selectionStart() >= cursor.position())
                    break;
                scan.insertBlock();
            }
            cursor.endEditBlock();
            setTextCursor(cursor);
            return;
        }
    }
    if (source->hasText())
        insertLimited(source->text());
}
