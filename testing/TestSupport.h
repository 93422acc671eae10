#pragma once
// Small helpers shared by the widget tests.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace TestSupport {

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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
