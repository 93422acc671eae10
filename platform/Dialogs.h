#pragma once
// The message boxes of the program, reached through one seam so that tests can
// answer them. Without a responder installed the real QMessageBox is shown.

#include <QString>
#include <functional>

class QWidget;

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

// Runs work that may raise the program's errors (creation and destruction
// handlers, which no event loop guards) and shows any in the application's
// error box; the caller goes on either way.
void reportingErrors(QWidget* parent, const std::function<void()>& work);

}  // namespace Dialogs
