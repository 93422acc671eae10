#include "app/TessalyApplication.h"

#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"

TessalyApplication::TessalyApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TessalyApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const TessalyError& e) {
        ++m_lastGuardCatches;
        Dialogs::applicationError(activeWindow(), e.message());
    } catch (const std::exception& e) {
        ++m_lastGuardCatches;
        Dialogs::applicationError(activeWindow(), QString::fromLocal8Bit(e.what()));
    }
    return true;
}
