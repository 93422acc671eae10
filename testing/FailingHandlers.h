#pragma once
// Makes the handlers of one window fail, to see what the user would see:
// while it lives, every handler of that window that runs through the one
// guard raises the program's error instead of doing its work, and the message
// boxes shown meanwhile are answered OK and kept.

#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"

#include <QList>
#include <QString>

namespace TestSupport {

class FailingHandlers {
public:
    FailingHandlers(const QWidget* window, const QString& message)
    {
        Dialogs::setResponder([this](const Dialogs::Request& request) {
            m_boxes << request;
            return Dialogs::Answer::Ok;
        });
        Dialogs::setGuardProbeForTesting([window, message](QWidget* parent) {
            if (parent == window)
                throw TessalyError(message);
        });
    }
    ~FailingHandlers()
    {
        Dialogs::setGuardProbeForTesting(nullptr);
        Dialogs::setResponder(nullptr);
    }
    FailingHandlers(const FailingHandlers&) = delete;
    FailingHandlers& operator=(const FailingHandlers&) = delete;

    const QList<Dialogs::Request>& boxes() const { return m_boxes; }

private:
    QList<Dialogs::Request> m_boxes;
};

}  // namespace TestSupport
