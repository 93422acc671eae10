#pragma once
// The program's own errors. Handlers let them escape to the guard they are
// invoked through (Dialogs::guarded, Dialogs::reportingErrors), which shows the
// message in the application's error box before Qt's code is reached.

#include <QString>
#include <stdexcept>

class TessalyError : public std::runtime_error {
public:
    explicit TessalyError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
