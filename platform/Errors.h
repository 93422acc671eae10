#pragma once
// The program's own errors. Command handlers let them escape; the application's
// single catch point shows the message in the application's error box.

#include <QString>
#include <stdexcept>

class TessalyError : public std::runtime_error {
public:
    explicit TessalyError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
