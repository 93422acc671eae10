#pragma once
// The message boxes of the program, reached through one seam so that tests can
// answer them. Without a responder installed the real QMessageBox is shown.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace Dialogs {

enum class Kind {
    Notice,            // the application's title as caption, no icon, OK
    Confirmation,      // "Confirm", "&Yes" / "&No" / "Cancel"
    Error,             // "Error", OK
    ApplicationError,  // the error's message and a full stop, the title, error icon, OK
    Question,          // a caption of the caller's, question icon, OK / Cancel
};

enum class Answer { Ok, Yes, No, Cancel };

struct Request {
    Kind kind;
    QString caption;
    QString text;
};

// A responder answers instead of the real box. Tests install one; nullptr
// puts the real boxes back.
using Responder = std::function<Answer(const Request&)>;
void setResponder(Responder responder);

void notice(QWidget* parent, const QString& text);
Answer confirm(QWidget* parent, const QString& text);
void error(QWidget* parent, const QString& text);
// A question with its own caption, answered Ok or Cancel.
Answer question(QWidget* parent, const QString& caption, const QString& text);
// The box for errors no handler caught: the message gets a full stop.
void applicationError(QWidget* parent, const QString& message);

// Runs work that may raise the program's errors and shows any in the
// application's error box; the caller goes on either way. Every handler that
// Qt invokes (commands, timers, change handlers, event handlers) runs inside
// it, so that no error ever travels on through Qt's code.
void reportingErrors(QWidget* parent, const std::function<void()>& work);

// Tests only: runs inside every guard, before its work, with the guard's
// parent, so that a test can make the handler of a given window fail and see
// what the user would see. nullptr removes it.
using GuardProbe = std::function<void(QWidget* parent)>;
void setGuardProbeForTesting(GuardProbe probe);

// A handler for a connection, run through reportingErrors with `parent` as the
// error box's parent. It takes what the handler takes, so a signal's surplus
// arguments are dropped as for any slot.
template <typename Handler>
class Guarded {
public:
    Guarded(QWidget* parent, Handler handler) : m_parent(parent), m_handler(std::move(handler)) {}

    template <typename... Args>
    requires std::invocable<Handler&, Args...>
    void operator()(Args&&... args)
    {
        reportingErrors(m_parent, [&] { std::invoke(m_handler, std::forward<Args>(args)...); });
    }

private:
    QPointer<QWidget> m_parent;
    Handler m_handler;
};

template <typename Handler>
Guarded<std::decay_t<Handler>> guarded(QWidget* parent, Handler&& handler)
{
    return {parent, std::forward<Handler>(handler)};
}

}  // namespace Dialogs
