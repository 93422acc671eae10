#include "editing/FindReplace.h"

#include "editing/EditCommands.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/document/DocumentControl.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

std::u16string_view view(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

QString toQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// The document as a step sees it. The texts are kept here because the
// search input only views them.
struct DocumentState {
    explicit DocumentState(const DocumentControl* control)
        : text(control->text()),
          selected(control->selectedText()),
          selection{std::size_t(control->selectionStart()), std::size_t(control->selectionLength())},
          readOnly(control->isReadOnly()),
          textLimit(std::size_t(std::max(0, control->textLimit())))
    {
    }

    Search::StepInput input(const Search::Options& options, const QString& findText, const QString& replaceText) const
    {
        Search::StepInput in;
        in.text = view(text);
        in.selection = selection;
        in.selectedText = view(selected);
        in.options = options;
        in.findText = view(findText);
        in.replaceText = view(replaceText);
        in.readOnly = readOnly;
        in.textLimit = textLimit;
        return in;
    }

    QString text;
    QString selected;
    Search::Selection selection;
    bool readOnly;
    std::size_t textLimit;
};

// Leaves a selection that did not change alone, so a selection the user made
// from right to left keeps its caret.
void select(DocumentControl* control, const Search::Selection& selection)
{
    if (std::size_t(control->selectionStart()) == selection.start &&
        std::size_t(control->selectionLength()) == selection.length)
        return;
    control->setSelection(int(selection.start), int(selection.start + selection.length));
}

// All replacements of a loop as one edit block, one undo step, from the
// last to the first so that the positions of the ones still to come stay
// valid.
// `text` is the text the edits were computed on: every CR LF in it is one
// paragraph separator of the document, so counting CRs gives the document's
// own positions in one pass instead of a block lookup per edit.
//
// Each change of the document's text costs Qt a few splits of its piece
// table, whatever its length. A paragraph of one format with several
// replacements takes them all as one new text, in one change; otherwise they
// go one by one, so that each takes the format of the text it replaces (and
// a single one copies no paragraph).
void applyAsOneEdit(DocumentControl* control, std::u16string_view text, const Search::RemainingOutcome& outcome)
{
    struct Range {
        int start;
        int end;
    };
    std::vector<Range> ranges;
    ranges.reserve(outcome.edits.size());
    std::size_t counted = 0;
    std::size_t breaks = 0;
    for (const Search::Edit& edit : outcome.edits) {
        breaks += std::size_t(std::count(text.begin() + counted, text.begin() + edit.start, u'\r'));
        const auto inside =
            std::size_t(std::count(text.begin() + edit.start, text.begin() + edit.start + edit.length, u'\r'));
        ranges.push_back({int(edit.start - breaks), int(edit.start + edit.length - breaks - inside)});
        counted = edit.start;
    }

    const QString inserted = normalizedBreaks(toQString(outcome.inserted));
    const bool insertsBreak = inserted.contains(u'\n');
    QTextDocument* document = control->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    auto replaceOneByOne = [&](auto first, auto last) {
        for (auto range = first; range != last; ++range) {
            cursor.setPosition(range->start);
            cursor.setPosition(range->end, QTextCursor::KeepAnchor);
            cursor.insertText(inserted);
        }
    };
    for (auto range = ranges.rbegin(); range != ranges.rend();) {
        // The replacements that lie inside this range's paragraph.
        const QTextBlock block = document->findBlock(range->start);
        const int blockStart = block.position();
        const int blockEnd = blockStart + block.length() - 1;
        auto first = range;
        auto last = range;
        while (last != ranges.rend() && last->start >= blockStart && last->end <= blockEnd)
            ++last;
        QTextBlock::iterator fragments = block.begin();
        const QTextFragment only = fragments.atEnd() ? QTextFragment() : fragments.fragment();
        const bool oneFormat = only.isValid() && only.length() == blockEnd - blockStart && (++fragments).atEnd() &&
                               !only.charFormat().isImageFormat() && only.charFormat().objectIndex() < 0;
        if (last - first < 2 || !oneFormat || insertsBreak) {
            replaceOneByOne(first, last == first ? first + 1 : last);
            range = last == first ? first + 1 : last;
            continue;
        }
        const QString old = block.text();
        QString replaced;
        replaced.reserve(old.size() + (last - first) * (inserted.size() + 1));
        int from = 0;
        for (auto r = last; r != first;) {
            --r;
            replaced += QStringView(old).sliced(from, r->start - blockStart - from);
            replaced += inserted;
            from = r->end - blockStart;
        }
        replaced += QStringView(old).sliced(from);
        cursor.setPosition(blockStart);
        cursor.setPosition(blockEnd, QTextCursor::KeepAnchor);
        cursor.insertText(replaced, only.charFormat());
        range = last;
    }
    EditCommands::endUndoStep(cursor);
}

// What a step says when a replacement would take the document beyond its
// limit; `replaced` counts the loop's replacements, none outside a loop.
QString limitMessage(int limit, std::optional<std::size_t> replaced)
{
    const QLocale locale;
    QString message = QStringLiteral("The document would exceed %1 characters; ").arg(locale.toString(limit));
    if (!replaced)
        return message + QStringLiteral("the occurrence was not replaced.");
    if (*replaced == 0)
        return message + QStringLiteral("no occurrence was replaced.");
    if (*replaced == 1)
        return message + QStringLiteral("1 occurrence was replaced.");
    return message + QStringLiteral("%1 occurrences were replaced.").arg(locale.toString(qulonglong(*replaced)));
}

}  // namespace

FindReplace::FindReplace(const Controls& controls) : m_controls(controls) {}

Search::Options FindReplace::readOptions() const
{
    Search::Options options;
    options.matchCase = m_controls.matchCase->isChecked();
    options.wholeWord = m_controls.wholeWord->isChecked();
    options.searchUp = m_controls.searchUp->isChecked();
    options.startAtTop = m_controls.startAtTop->isChecked();
    return options;
}

void FindReplace::fail(const QString& message)
{
    Dialogs::notice(m_controls.messageParent, message);
    KeepReplacing = false;
    m_replacedInLoop = 0;
    m_controls.document->setFocus();
}

void FindReplace::find(const QString& replacement)
{
    const QString findText = m_controls.findText->text();
    if (findText.isEmpty())
        return;
    const DocumentState state(m_controls.document);
    const Search::StepOutcome outcome = Search::findStep(state.input(readOptions(), findText, replacement));

    if (outcome.startedAtTop)
        m_controls.startAtTop->setChecked(false);
    if (outcome.exceedsLimit) {
        fail(limitMessage(m_controls.document->textLimit(),
                          KeepReplacing ? std::optional<std::size_t>(m_replacedInLoop) : std::nullopt));
        return;
    }
    if (outcome.replaced) {
        // One undo step of its own, as every other edit of the document: a
        // replacement that could not be undone would take the whole history
        // with it.
        QTextCursor step = m_controls.document->textCursor();
        step.beginEditBlock();
        m_controls.document->replaceSelection(toQString(outcome.replacement.text));
        EditCommands::endUndoStep(step);
        if (KeepReplacing)
            ++m_replacedInLoop;
    }
    if (!outcome.found) {
        select(m_controls.document, outcome.selection);
        fail(toQString(outcome.message));
        return;
    }
    m_controls.document->setFocus();
    select(m_controls.document, outcome.selection);
    m_controls.document->scrollCaret();
}

void FindReplace::findNext()
{
    if (m_controls.findText->text().isEmpty())
        return;
    find(QString());
}

void FindReplace::replaceAndFindNext()
{
    if (m_controls.findText->text().isEmpty())
        return;
    find(m_controls.replaceText->text());
}

void FindReplace::replaceRemaining()
{
    const QString findText = m_controls.findText->text();
    if (findText.isEmpty())
        return;
    const QString replaceText = m_controls.replaceText->text();
    KeepReplacing = true;

    const DocumentState state(m_controls.document);
    const Search::RemainingOutcome outcome =
        Search::replaceRemaining(state.input(readOptions(), findText, replaceText));

    if (outcome.startedAtTop)
        m_controls.startAtTop->setChecked(false);
    if (!outcome.edits.empty())
        applyAsOneEdit(m_controls.document, view(state.text), outcome);
    select(m_controls.document, outcome.selection);
    m_controls.document->setFocus();
    // Only a step that found something scrolls; the closing one only reports.
    if (outcome.steps > 1)
        m_controls.document->scrollCaret();
    fail(outcome.exceedsLimit ? limitMessage(m_controls.document->textLimit(), outcome.edits.size())
                              : toQString(outcome.message));
}

void FindReplace::replaceRemainingStepByStep()
{
    if (m_controls.findText->text().isEmpty())
        return;
    const QString replacement = m_controls.replaceText->text();
    KeepReplacing = true;
    while (KeepReplacing)
        find(replacement);
}

void FindReplace::focusFindBox()
{
    m_controls.findText->setFocus(Qt::ShortcutFocusReason);
    m_controls.findText->selectAll();
}

void FindReplace::returnFocusToFindBox()
{
    m_controls.findText->setFocus(Qt::OtherFocusReason);
}
