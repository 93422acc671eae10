#pragma once
// A window manager for the tests that need one (frames, title-bar buttons,
// mapping through the manager): openbox on the test's X server, started for
// the test and ended with it, and the window properties it sets, read back
// with xprop.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace TestSupport {

// The value of a property as xprop prints it ("0x400007" for a window, a list
// "A, B" of atoms), empty when unset. target is "-root" or a window id.
inline QString windowProperty(const QString& target, const QString& property)
{
    QProcess xprop;
    QStringList arguments = target == QLatin1String("-root") ? QStringList{"-root"} : QStringList{"-id", target};
    xprop.start(QStringLiteral("xprop"), arguments << property);
    if (!xprop.waitForFinished(5000))
        return {};
    // "NAME(TYPE) = value", "NAME(WINDOW): window id # 0x…", or "NAME:  not found."
    const QString output = QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
    if (xprop.exitCode() != 0 || !output.startsWith(property + u'('))
        return {};
    QString value = output.mid(output.indexOf(u')') + 1).trimmed();
    if (value.startsWith(u'=') || value.startsWith(u':'))
        value = value.mid(1).trimmed();
    return value.remove(QStringLiteral("window id # "));
}

// The actions the window manager offers on a window (_NET_WM_ALLOWED_ACTIONS),
// without their common prefix: "CLOSE", "MINIMIZE", "MAXIMIZE_HORZ" …
inline QStringList allowedActions(const QWidget& window)
{
    QStringList actions;
    const QString value = windowProperty(QString::number(window.winId()), QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    for (QString action : value.split(u',', Qt::SkipEmptyParts))
        actions << action.trimmed().remove(QStringLiteral("_NET_WM_ACTION_"));
    return actions;
}

class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts openbox on the current display and waits until it manages the
    // screen: the root names a check window that is alive and names itself
    // (one left behind by an earlier manager is gone), and a window shown
    // gets mapped. False when openbox or xprop is missing or does not come up.
    bool start()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            return false;
        m_process.start(openbox, {QStringLiteral("--replace"), QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(5000))
            return false;
        const QString check = QStringLiteral("_NET_SUPPORTING_WM_CHECK");
        if (!QTest::qWaitFor(
                [&] {
                    const QString id = windowProperty(QStringLiteral("-root"), check);
                    return !id.isEmpty() && windowProperty(id, check) == id;
                },
                10000))
            return false;
        // Early in its start openbox drops the map requests it gets: it is
        // ready once it has put a window of ours on the screen.
        for (int attempt = 0; attempt < 20; ++attempt) {
            QWidget probe;
            probe.setGeometry(0, 0, 40, 20);
            probe.show();
            if (QTest::qWaitForWindowExposed(&probe, 500))
                return true;
        }
        return false;
    }

private:
    QProcess m_process;
};

}  // namespace TestSupport
