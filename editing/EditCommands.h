#pragma once
// The editing commands over the document: the clipboard, delete, select all,
// undo in the focused control, word wrap, alignment, case conversion and the
// date and time texts.

#include <Qt>

class DocumentControl;
class QAbstractButton;
class QAction;
class QColor;
class QObject;
class QString;
class QTextCursor;
class QTextDocumentFragment;
class QWidget;

namespace EditCommands {

// Every command that changes the document does nothing while it is read-only;
// the marks and buttons of a refused alignment stay as they were.

// Undo goes to whichever control of `window` has the focus: the document or a
// line edit (the find panel's boxes); nothing when the focus is elsewhere.
void undoInFocus(const QWidget* window);

void cut(DocumentControl& document);
void copy(DocumentControl& document);
void paste(DocumentControl& document);
void selectAll(DocumentControl& document);
// Removes the selection; nothing while read-only.
void deleteSelection(DocumentControl& document);
// Del with nothing selected: the character after the caret goes, unless the
// document is read-only.
void deleteNextCharacter(DocumentControl& document);

// Empties the system clipboard.
void clearClipboard();
// Removes all text as one undoable step; the document counts as modified.
// Nothing while read-only.
void clearDocument(DocumentControl& document);

// Switches between wrapping at the control's width with only the vertical
// scroll bar and no wrap with both bars. Returns true when it now wraps.
bool toggleWordWrap(DocumentControl& document);

void alignSelectedParagraphs(DocumentControl& document, Qt::Alignment alignment);

// One menu's alignment items: the chosen one is marked, the others unmarked,
// and the marks decide the alignment of the selected paragraphs.
struct AlignmentItems {
    QAction* left;
    QAction* right;
    QAction* center;
};
void alignFromMenu(DocumentControl& document, const AlignmentItems& items, const QObject* chosen);

// The toolbar's three alignment buttons, pressed as a group.
struct AlignmentButtons {
    QAbstractButton* left;
    QAbstractButton* center;
    QAbstractButton* right;
};
void alignFromButtons(DocumentControl& document, const AlignmentButtons& buttons, const QObject* chosen);

enum class LetterCase { Lower, Upper };
// Every character takes its own upper or lower case, one for one, so the text
// keeps its length and every position in it ("Grüße" becomes "GRÜßE": ß has
// no capital of its own length).
QString withCase(QString text, LetterCase letterCase);
// The selection, replaced by its converted text as one undo step; nothing
// without a selection.
void convertSelection(DocumentControl& document, LetterCase letterCase);
// The whole text converted, as plain text, the caret at the start and the
// document marked modified; one undo step brings the formatted text back.
void convertDocument(DocumentControl& document, LetterCase letterCase);

// Ends an edit block so that it stays one undo step of its own. Qt merges an
// insertion typed just after a block into the block's last insertion, and
// one undo would then take the typing and the whole block together.
void endUndoStep(QTextCursor& cursor);

// Inserts text at the caret as pasting it would: undoable, attributes of the
// caret, refused while read-only.
void insertAsTyped(DocumentControl& document, const QString& text);
QString shortDateText();
QString timeText();
QString dateAndTimeText();

// Inserts a rich fragment at the caret as pasting it would: undoable, in place
// of the selection, refused while read-only. A fragment longer than the text
// limit leaves room for goes in as plain text, cut to what fits.
void insertFragment(DocumentControl& document, const QTextDocumentFragment& fragment);

// The colour the document is drawn on.
void setBackgroundColor(DocumentControl& document, const QColor& color);
QColor backgroundColor(const DocumentControl& document);

}  // namespace EditCommands
