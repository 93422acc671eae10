#include "platform/dialogs/Dialogs.h"

#include "platform/Errors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace Dialogs {
namespace {

Responder& responder()
{
    static Responder instance;
    return instance;
}

GuardProbe& guardProbe()
{
    static GuardProbe instance;
    return instance;
}

QString applicationTitle()
{
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Tessaly") : title;
}

// A short text makes a narrow box, and the window manager's title bar (the
// window's icon, the caption, and up to three buttons) then cuts the caption
// ("Te… ly"). The box is kept wide enough for the caption in a bold title
// font beside that much of a title bar.
void keepRoomForTheCaption(QMessageBox& box, const QString& caption)
{
    constexpr int kTitleBarRoom = 160;
    constexpr int kNarrowest = 200;
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    const int width = std::max(kNarrowest, QFontMetrics(title).horizontalAdvance(caption) + kTitleBarRoom);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

Answer ask(QWidget* parent, const Request& request)
{
    if (responder())
        return responder()(request);

    QMessageBox box(parent);
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    // The box lays itself out afresh when its icon or buttons change.
    auto run = [&box, &request] {
        keepRoomForTheCaption(box, request.caption);
        return box.exec();
    };
    switch (request.kind) {
    case Kind::Notice:
    case Kind::Error:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        run();
        return Answer::Ok;
    case Kind::ApplicationError:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        run();
        return Answer::Ok;
    case Kind::Question: {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        return run() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
    }
    case Kind::Confirmation: {
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        run();
        if (box.clickedButton() == yes)
            return Answer::Yes;
        if (box.clickedButton() == no)
            return Answer::No;
        return Answer::Cancel;
    }
    }
    return Answer::Ok;
}

}  // namespace

void setResponder(Responder r)
{
    responder() = std::move(r);
}

void setGuardProbeForTesting(GuardProbe probe)
{
    guardProbe() = std::move(probe);
}

void notice(QWidget* parent, const QString& text)
{
    ask(parent, {Kind::Notice, applicationTitle(), text});
}

Answer confirm(QWidget* parent, const QString& text)
{
    return ask(parent, {Kind::Confirmation, QStringLiteral("Confirm"), text});
}

void error(QWidget* parent, const QString& text)
{
    ask(parent, {Kind::Error, QStringLiteral("Error"), text});
}

Answer question(QWidget* parent, const QString& caption, const QString& text)
{
    return ask(parent, {Kind::Question, caption, text});
}

void applicationError(QWidget* parent, const QString& message)
{
    QString text = message;
    if (!text.endsWith(u'.'))
        text += u'.';
    ask(parent, {Kind::ApplicationError, applicationTitle(), text});
}

void reportingErrors(QWidget* parent, const std::function<void()>& work)
{
    try {
        if (guardProbe())
            guardProbe()(parent);
        work();
    } catch (const TessalyError& e) {
        applicationError(parent, e.message());
    } catch (const std::exception& e) {
        applicationError(parent, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace Dialogs
