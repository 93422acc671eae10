#pragma once
// The main window's status line and the states that follow the document: the
// caret's line and column with the document's length, the modified indicator,
// the clock and the hint area; Save enabled while the document is modified,
// Undo while it can undo, Read Only marked while it is read-only. The line
// follows the document's own signals, updated once per turn of the event loop,
// and the clock wakes once a second.

#include <QObject>

class DocumentControl;
class QAction;
class QLabel;
class QTimer;
class QToolButton;

class StatusLine {
public:
    struct Controls {
        DocumentControl* document = nullptr;
        QLabel* caretPanel = nullptr;     // line : column : length
        QLabel* modifiedLabel = nullptr;  // "Changed", "Unchanged", "Read only"
        QLabel* hintArea = nullptr;
        QLabel* clock = nullptr;
        QTimer* statusTimer = nullptr;  // single shot: the next update
        QTimer* clockTimer = nullptr;   // single shot: the next second
        QAction* saveItem = nullptr;
        QToolButton* saveButton = nullptr;
        QToolButton* undoButton = nullptr;
        QAction* readOnlyItem = nullptr;
    };

    explicit StatusLine(const Controls& controls);
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // Starts the clock and the hint area, and asks for the first update.
    void start();
    // Asks for an update at the next turn of the event loop.
    void scheduleUpdate();

    // The status timer's tick: caret line and column, length, the modified
    // indicator, Save's enabled state.
    void Timer12Timer();
    // The clock's tick: the time in the long format.
    void Timer1Timer();
    // The document changed: Undo enabled exactly when it can undo.
    void RichEdit1Change();
    void ShowHint(const QString& hint);

private:
    void scheduleClock();
    void fitCaretPanel();

    Controls c;
    int m_caretPanelWidth;  // as designed; the panel grows when its numbers need more
    QObject m_connections;  // every connection ends with the status line
};
