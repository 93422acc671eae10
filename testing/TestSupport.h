#pragma once
// Small helpers shared by the widget tests.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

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
