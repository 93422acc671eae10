#pragma once
// The application object: title, and the one place where an error that
// escapes any event handler is caught and shown; the program then goes on.

#include <QApplication>

class TessalyApplication : public QApplication {
    Q_OBJECT
public:
    TessalyApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
