#include "shell/StatusLine.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/HintTracker.h"
#include "platform/document/DocumentControl.h"
#include "platform/system/LocaleFormats.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QLabel>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Room left free on either side of the caret panel's text.
constexpr int kCaretPanelPadding = 4;

}  // namespace

StatusLine::StatusLine(const Controls& controls) : c(controls), m_caretPanelWidth(controls.caretPanel->width())
{
    QWidget* window = c.document->window();
    c.clockTimer->setSingleShot(true);
    QObject::connect(c.clockTimer, &QTimer::timeout, &m_connections, Dialogs::guarded(window, [this] {
                         Timer1Timer();
                         scheduleClock();
                     }));
    c.statusTimer->setSingleShot(true);
    c.statusTimer->setInterval(0);
    QObject::connect(c.statusTimer, &QTimer::timeout, &m_connections,
                     Dialogs::guarded(window, [this] { Timer12Timer(); }));

    const auto update = Dialogs::guarded(window, [this] { scheduleUpdate(); });
    QTextDocument* text = c.document->document();
    QObject::connect(c.document, &QTextEdit::cursorPositionChanged, &m_connections, update);
    QObject::connect(c.document, &QTextEdit::selectionChanged, &m_connections, update);
    QObject::connect(text, &QTextDocument::contentsChanged, &m_connections, update);
    QObject::connect(text, &QTextDocument::modificationChanged, &m_connections, update);
    QObject::connect(text->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, &m_connections, update);
    const auto change = Dialogs::guarded(window, [this] { RichEdit1Change(); });
    QObject::connect(text, &QTextDocument::contentsChanged, &m_connections, change);
    QObject::connect(text, &QTextDocument::undoAvailable, &m_connections, change);
    // Whatever makes the document read-only (the item, Open, Save As, a drop)
    // shows in the item's mark and the status line.
    QObject::connect(c.document, &DocumentControl::readOnlyChanged, &m_connections,
                     Dialogs::guarded(window, [this](bool readOnly) {
                         c.readOnlyItem->setChecked(readOnly);
                         scheduleUpdate();
                     }));
}

void StatusLine::start()
{
    QObject::connect(&HintTracker::instance(), &HintTracker::hintChanged, &m_connections,
                     Dialogs::guarded(c.document->window(), [this](const QString& hint) { ShowHint(hint); }));
    scheduleClock();
    scheduleUpdate();
}

void StatusLine::scheduleUpdate()
{
    if (!c.statusTimer->isActive())
        c.statusTimer->start();
}

void StatusLine::scheduleClock()
{
    // Wake up just after the next full second rather than every millisecond.
    const int msec = QTime::currentTime().msec();
    c.clockTimer->start(1000 - msec + 2);
}

void StatusLine::Timer1Timer()
{
    c.clock->setText(longTimeText(QTime::currentTime()));
}

void StatusLine::Timer12Timer()
{
    // The column counts from the start of the line that holds the selection
    // start, so a selection made forward across a break never gives a
    // negative (wrapped) column.
    const DocumentControl::LinePosition at = c.document->selectionStartLine();
    c.caretPanel->setText(
        QStringLiteral("%1 : %2 : %3").arg(at.line + 1).arg(at.column + 1).arg(c.document->textLength()));
    fitCaretPanel();
    const bool modified = c.document->isModified();
    c.modifiedLabel->setText(c.document->isReadOnly() ? QStringLiteral("Read only")
                             : modified               ? QStringLiteral("Changed")
                                                      : QStringLiteral("Unchanged"));
    c.saveItem->setEnabled(modified);
    c.saveButton->setEnabled(modified);
}

void StatusLine::fitCaretPanel()
{
    // Never a cut digit: the panel grows to its text, and the panels to its
    // right move along with it.
    const int text = c.caretPanel->fontMetrics().horizontalAdvance(c.caretPanel->text());
    const int frame = c.caretPanel->width() - c.caretPanel->contentsRect().width();
    c.caretPanel->setFixedWidth(std::max(m_caretPanelWidth, text + frame + 2 * kCaretPanelPadding));
}

void StatusLine::RichEdit1Change()
{
    c.undoButton->setEnabled(c.document->canUndo());
}

void StatusLine::ShowHint(const QString& hint)
{
    c.hintArea->setText(hint);
}
