#pragma once
// The application object: title, and the last guard against an error that
// escapes a handler. Every handler runs inside Dialogs::guarded or
// Dialogs::reportingErrors, which show its errors where it is invoked; an
// error reaching notify has already crossed Qt's code, so the guard still
// shows it, counts it, and the program goes on.

#include <QApplication>

class TessalyApplication : public QApplication {
    Q_OBJECT
public:
    TessalyApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How many errors the last guard has caught: none, as long as every
    // handler is guarded where it is invoked.
    int lastGuardCatches() const { return m_lastGuardCatches; }

private:
    int m_lastGuardCatches = 0;
};
