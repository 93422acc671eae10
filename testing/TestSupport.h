#pragma once
// Small helpers shared by the widget tests.

#include "testing/TestFiles.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace TestSupport {

// Closes whatever modal window is open once the time is up, so that a box
// nobody answers ends the test's wait instead of hanging it.
class ModalGuard {
public:
    explicit ModalGuard(int milliseconds)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_timer.start(milliseconds);
    }

private:
    QTimer m_timer;
};

}  // namespace TestSupport

// main() of a widget test: headless unless a platform is asked for, with the
// application's title set as the program sets it.
#define TESSALY_WIDGET_TEST_MAIN(TestClass, ApplicationClass) \
    int main(int argc, char** argv)                           \
    {                                                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))   \
            qputenv("QT_QPA_PLATFORM", "offscreen");          \
        ApplicationClass app(argc, argv);                     \
        QCoreApplication::setApplicationName("Tessaly");      \
        TestClass test;                                       \
        return QTest::qExec(&test, argc, argv);               \
    }
