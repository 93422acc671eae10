// The editing commands of the main window: undo, the clipboard, delete, select
// all, date and time, alignment, word wrap and read-only.

#include "editing/FindReplace.h"
#include "platform/DocumentControl.h"
#include "platform/LocaleFormats.h"
#include "platform/text/Text.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QToolButton>

namespace {

QAction* item(const TForm1* window, const char* name)
{
    return window->menuItem(QString::fromLatin1(name));
}

void alignSelectedParagraphs(DocumentControl* document, Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    QTextCursor cursor = document->textCursor();
    cursor.mergeBlockFormat(format);
}

struct AlignmentItems {
    QAction* left;
    QAction* right;
    QAction* center;
};

// Each menu keeps its own marks: the chosen item is marked, and the marks decide.
void alignFromMenu(DocumentControl* document, const AlignmentItems& items, QObject* chosen)
{
    for (QAction* a : {items.left, items.right, items.center})
        a->setChecked(a == chosen);
    alignSelectedParagraphs(document, items.left->isChecked()    ? Qt::AlignLeft
                                      : items.right->isChecked() ? Qt::AlignRight
                                                                 : Qt::AlignHCenter);
}

// Inserts text at the caret as pasting it would: undoable, attributes of the
// caret, refused while read-only.
void insertAsTyped(DocumentControl* document, const QString& text)
{
    if (!document->isReadOnly())
        document->replaceSelection(text, true);
}

QString shortDateText()
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

}  // namespace

void TForm1::Undo1Click(QObject*)
{
    // Undo goes to whichever control of the window has the focus.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != this)
        return;
    if (auto* document = qobject_cast<QTextEdit*>(focused))
        document->undo();
    else if (auto* edit = qobject_cast<QLineEdit*>(focused))
        edit->undo();
}

void TForm1::Cut1Click(QObject*)
{
    RichEdit1->cut();
}

void TForm1::Copy1Click(QObject*)
{
    RichEdit1->copy();
}

void TForm1::Paste1Click(QObject*)
{
    RichEdit1->paste();
}

void TForm1::Delete1Click(QObject*)
{
    if (RichEdit1->isReadOnly())
        return;
    QTextCursor cursor = RichEdit1->textCursor();
    cursor.removeSelectedText();
    RichEdit1->setTextCursor(cursor);
}

void TForm1::SelectAll1Click(QObject*)
{
    RichEdit1->setSelection(0, -1);
}

void TForm1::Date1Click(QObject*)
{
    insertAsTyped(RichEdit1, shortDateText());
}

void TForm1::Time1Click(QObject*)
{
    insertAsTyped(RichEdit1, longTimeText(QTime::currentTime()));
}

void TForm1::DateAndTime1Click(QObject*)
{
    const QString date = shortDateText();
    insertAsTyped(RichEdit1, date + QStringLiteral(" - ") + longTimeText(QTime::currentTime()));
}

void TForm1::Align(QObject* sender)
{
    alignFromMenu(RichEdit1, {item(this, "Left1"), item(this, "Right1"), item(this, "Center1")}, sender);
}

void TForm1::Align3(QObject* sender)
{
    alignFromMenu(RichEdit1, {item(this, "Left2"), item(this, "Right2"), item(this, "Center2")}, sender);
}

void TForm1::Align2(QObject* sender)
{
    for (int number : {12, 13, 14})
        SpeedButton(number)->setChecked(SpeedButton(number) == sender);
    alignSelectedParagraphs(RichEdit1, SpeedButton(12)->isChecked()   ? Qt::AlignLeft
                                       : SpeedButton(14)->isChecked() ? Qt::AlignRight
                                                                      : Qt::AlignHCenter);
}

void TForm1::WordWrap1Click(QObject*)
{
    const bool wrap = RichEdit1->lineWrapMode() == QTextEdit::NoWrap;
    RichEdit1->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    item(this, "WordWrap1")->setChecked(wrap);
}

void TForm1::ReadOnly1Click(QObject* sender)
{
    auto* chosen = qobject_cast<QAction*>(sender);
    if (!chosen)
        return;
    chosen->setChecked(!chosen->isChecked());
    RichEdit1->setReadOnly(chosen->isChecked());
}

namespace {

// Case conversion touches only the letters A to Z and a to z.
QString withCase(QString text, bool upper)
{
    for (QChar& c : text)
        c = QChar(upper ? Text::upperAscii(c.unicode()) : Text::lowerAscii(c.unicode()));
    return text;
}

void convertSelection(DocumentControl* document, bool upper)
{
    const QString selected = document->selectedText();
    if (selected.isEmpty())
        return;
    document->replaceSelection(withCase(selected, upper), false);
}

void convertDocument(DocumentControl* document, bool upper)
{
    document->setText(withCase(document->text(), upper));
    document->setSelection(0, 0);
    document->setModified(true);
}

}  // namespace

void TForm1::SelectedLowerCase1Click(QObject*)
{
    convertSelection(RichEdit1, false);
}

void TForm1::SelectedUppercase1Click(QObject*)
{
    convertSelection(RichEdit1, true);
}

void TForm1::AllLowercase1Click(QObject*)
{
    convertDocument(RichEdit1, false);
}

void TForm1::AllUppercase1Click(QObject*)
{
    convertDocument(RichEdit1, true);
}

void TForm1::NoAction(QObject*) {}

// The find-and-replace panel's buttons; the panel itself reads its controls.
void TForm1::find(const QString& ReplaceText)
{
    m_findReplace->find(ReplaceText);
}

void TForm1::SpeedButton23Click(QObject*)
{
    m_findReplace->SpeedButton23Click();
}

void TForm1::SpeedButton25Click(QObject*)
{
    m_findReplace->SpeedButton25Click();
}

void TForm1::SpeedButton6Click(QObject*)
{
    m_findReplace->SpeedButton6Click();
}
