#include "editing/EditCommands.h"

#include "platform/document/DocumentControl.h"
#include "platform/system/LocaleFormats.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDateTime>
#include <QLineEdit>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>

namespace EditCommands {

void undoInFocus(const QWidget* window)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != window)
        return;
    // The document's own undo would go past its read-only state.
    if (auto* document = qobject_cast<QTextEdit*>(focused)) {
        if (!document->isReadOnly())
            document->undo();
    } else if (auto* edit = qobject_cast<QLineEdit*>(focused))
        edit->undo();
}

void cut(DocumentControl& document)
{
    document.cut();
}

void copy(DocumentControl& document)
{
    document.copy();
}

void paste(DocumentControl& document)
{
    document.paste();
}

void selectAll(DocumentControl& document)
{
    document.setSelection(0, -1);
}

void deleteSelection(DocumentControl& document)
{
    if (document.isReadOnly())
        return;
    QTextCursor cursor = document.textCursor();
    cursor.removeSelectedText();
    document.setTextCursor(cursor);
}

void deleteNextCharacter(DocumentControl& document)
{
    if (document.isReadOnly())
        return;
    QTextCursor cursor = document.textCursor();
    cursor.deleteChar();
    document.setTextCursor(cursor);
}

void clearClipboard()
{
    QApplication::clipboard()->clear();
}

void clearDocument(DocumentControl& document)
{
    if (document.isReadOnly())
        return;
    QTextCursor cursor(document.document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    document.setTextCursor(cursor);
}

bool toggleWordWrap(DocumentControl& document)
{
    const bool wrap = document.lineWrapMode() == QTextEdit::NoWrap;
    document.setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    document.setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    document.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return wrap;
}

void alignSelectedParagraphs(DocumentControl& document, Qt::Alignment alignment)
{
    if (document.isReadOnly())
        return;
    QTextBlockFormat format;
    format.setAlignment(alignment);
    QTextCursor cursor = document.textCursor();
    cursor.mergeBlockFormat(format);
}

void alignFromMenu(DocumentControl& document, const AlignmentItems& items, const QObject* chosen)
{
    if (document.isReadOnly())
        return;
    for (QAction* a : {items.left, items.right, items.center})
        a->setChecked(a == chosen);
    alignSelectedParagraphs(document, items.left->isChecked()    ? Qt::AlignLeft
                                      : items.right->isChecked() ? Qt::AlignRight
                                                                 : Qt::AlignHCenter);
}

void alignFromButtons(DocumentControl& document, const AlignmentButtons& buttons, const QObject* chosen)
{
    if (document.isReadOnly()) {
        // The click flipped the button; the group stays as it was.
        if (auto* clicked = qobject_cast<QAbstractButton*>(const_cast<QObject*>(chosen)))
            clicked->setChecked(!clicked->isChecked());
        return;
    }
    for (QAbstractButton* b : {buttons.left, buttons.center, buttons.right})
        b->setChecked(b == chosen);
    alignSelectedParagraphs(document, buttons.left->isChecked()    ? Qt::AlignLeft
                                      : buttons.right->isChecked() ? Qt::AlignRight
                                                                   : Qt::AlignHCenter);
}

QString withCase(QString text, LetterCase letterCase)
{
    const bool upper = letterCase == LetterCase::Upper;
    const auto mapped = [upper](char32_t c) { return upper ? QChar::toUpper(c) : QChar::toLower(c); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t to = mapped(QChar::surrogateToUcs4(c, text[i + 1]));
            if (QChar::requiresSurrogates(to)) {
                text[i] = QChar(QChar::highSurrogate(to));
                text[i + 1] = QChar(QChar::lowSurrogate(to));
            }
            ++i;
            continue;
        }
        // A character whose case lies outside the first plane would take two
        // units where it had one: it stays.
        const char32_t to = mapped(c.unicode());
        if (!QChar::requiresSurrogates(to))
            text[i] = QChar(char16_t(to));
    }
    return text;
}

void endUndoStep(QTextCursor& cursor)
{
    // The block's last command becomes a format change (the paragraph's own
    // format, unchanged), which no typed insertion merges with.
    cursor.setBlockFormat(cursor.blockFormat());
    cursor.endEditBlock();
}

void convertSelection(DocumentControl& document, LetterCase letterCase)
{
    const QString selected = document.selectedText();
    if (selected.isEmpty() || document.isReadOnly())
        return;
    // The converted text has the selection's length: the text limit has room.
    QTextCursor cursor = document.textCursor();
    cursor.beginEditBlock();
    cursor.insertText(normalizedBreaks(withCase(selected, letterCase)));
    endUndoStep(cursor);
    document.setTextCursor(cursor);
}

void convertDocument(DocumentControl& document, LetterCase letterCase)
{
    if (document.isReadOnly())
        return;
    const QString converted = normalizedBreaks(withCase(document.text(), letterCase));
    // Emptied and written again in one edit block, so that undo brings back
    // the text with every attribute it had.
    QTextCursor cursor(document.document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    if (QTextList* list = cursor.currentList())
        list->remove(cursor.block());
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.insertText(converted, QTextCharFormat());
    endUndoStep(cursor);
    document.setSelection(0, 0);
    document.setModified(true);
}

void insertAsTyped(DocumentControl& document, const QString& text)
{
    if (!document.isReadOnly())
        document.replaceSelection(text, true);
}

QString shortDateText()
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

QString timeText()
{
    return longTimeText(QTime::currentTime());
}

QString dateAndTimeText()
{
    const QString date = shortDateText();
    return date + QStringLiteral(" - ") + timeText();
}

void insertFragment(DocumentControl& document, const QTextDocumentFragment& fragment)
{
    if (document.isReadOnly())
        return;
    const QString text = fragment.toPlainText();
    // Every break counts two characters against the limit.
    const int length = int(text.size() + text.count(u'\n'));
    const int room = document.textLimit() - document.textLength() + document.selectionLength();
    if (length > room) {
        document.replaceSelection(text, true);
        return;
    }
    QTextCursor cursor = document.textCursor();
    cursor.insertFragment(fragment);
    document.setTextCursor(cursor);
}

void setBackgroundColor(DocumentControl& document, const QColor& color)
{
    QPalette palette = document.palette();
    palette.setColor(QPalette::Base, color);
    document.setPalette(palette);
}

QColor backgroundColor(const DocumentControl& document)
{
    return document.palette().color(QPalette::Base);
}

}  // namespace EditCommands
