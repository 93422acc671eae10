// The real program's window under a window manager, run after run: a normal
// window comes back at the outer size it was left at, and leaves that same
// size behind, however often it is started. The outer size is read from the
// X server (the client's size plus the frame the window manager reports), so
// a frame counted twice or not at all shows as growth or shrinkage.

#include "platform/system/IniFile.h"
#include "testing/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(program), arguments);
    process.waitForFinished(20'000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The visible window titled exactly "Tessaly", or nothing within the time.
QString waitForMainWindow()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20'000) {
        const QStringList ids =
            run("xdotool", {"search", "--onlyvisible", "--name", "^Tessaly$"}).split(u'\n', Qt::SkipEmptyParts);
        if (!ids.isEmpty())
            return ids.last();
        QTest::qWait(100);
    }
    return {};
}

// The window's outer size: its client size plus the frame's extents, once the
// window manager has framed it.
std::optional<QSize> outerSize(const QString& window)
{
    static const QRegularExpression sizeLine(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    static const QRegularExpression extentsLine(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch size = sizeLine.match(run("xdotool", {"getwindowgeometry", window}));
    const QRegularExpressionMatch extents = extentsLine.match(run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}));
    if (!size.hasMatch() || !extents.hasMatch())
        return std::nullopt;
    const int left = extents.captured(1).toInt();
    const int right = extents.captured(2).toInt();
    const int top = extents.captured(3).toInt();
    const int bottom = extents.captured(4).toInt();
    return QSize(size.captured(1).toInt() + left + right, size.captured(2).toInt() + top + bottom);
}

QString describe(const std::optional<QSize>& size)
{
    return size ? QStringLiteral("%1 x %2").arg(size->width()).arg(size->height()) : QStringLiteral("no frame");
}

}  // namespace

class WindowFrameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void normalWindowKeepsItsSizeRunAfterRun_data();
    void normalWindowKeepsItsSizeRunAfterRun();
};

void WindowFrameTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is missing");
    QVERIFY2(!QStandardPaths::findExecutable("xprop").isEmpty(), "xprop is missing");
}

void WindowFrameTest::normalWindowKeepsItsSizeRunAfterRun_data()
{
    QTest::addColumn<QSize>("stored");
    // clang-format off
    QTest::newRow("900 x 600") << QSize(900, 600);
    QTest::newRow("the window as built, 538 x 297") << QSize(538, 297);
    // clang-format on
}

void WindowFrameTest::normalWindowKeepsItsSizeRunAfterRun()
{
    QFETCH(QSize, stored);

    QTemporaryDir folder;
    // A copy of the program in a fresh folder keeps its settings there.
    const QString program = folder.filePath("tessaly");
    QVERIFY(QFile::copy(qEnvironmentVariable("TESSALY_BINARY_DIR") + "/app/tessaly", program));
    const QString settings = folder.filePath("tessaly.ini");
    QVERIFY(TestSupport::writeFile(settings, QStringLiteral("[FormState]\nMaximized=0\nMinimized=0\nNormal=1\n"
                                                            "[FormSize]\nTop=100\nWidth=%1\nHeight=%2\n")
                                                 .arg(stored.width())
                                                 .arg(stored.height())
                                                 .toLatin1()));

    for (int round = 1; round <= 3; ++round) {
        const QString where = QStringLiteral("run %1: ").arg(round);
        QProcess tessaly;
        tessaly.setProcessChannelMode(QProcess::ForwardedChannels);
        // An argument makes the program read its settings.
        tessaly.start(program, {folder.filePath("no such file")});
        QVERIFY(tessaly.waitForStarted());
        auto stop = qScopeGuard([&tessaly] {
            if (tessaly.state() != QProcess::NotRunning) {
                tessaly.kill();
                tessaly.waitForFinished();
            }
        });

        const QString window = waitForMainWindow();
        QVERIFY2(!window.isEmpty(), qPrintable(where + "the main window did not appear"));
        // The frame comes when the window manager gets to it, and the size is
        // mended after that: wait for the stored size, then make sure it stays.
        std::optional<QSize> outer;
        QElapsedTimer clock;
        clock.start();
        while ((outer = outerSize(window)) != stored && clock.elapsed() < 10'000)
            QTest::qWait(100);
        QTest::qWait(1000);
        outer = outerSize(window);
        QVERIFY2(outer == stored, qPrintable(where + "outer size " + describe(outer) + ", stored " + describe(stored)));

        run("xdotool", {"windowactivate", "--sync", window});
        QTest::qWait(300);
        run("xdotool", {"key", "--clearmodifiers", "alt+x"});
        QVERIFY2(tessaly.waitForFinished(20'000), qPrintable(where + "Alt+X did not end the program"));
        QCOMPARE(tessaly.exitCode(), 0);

        const QSize written(IniFile(settings).readInteger("FormSize", "Width", 0),
                            IniFile(settings).readInteger("FormSize", "Height", 0));
        QVERIFY2(written == stored,
                 qPrintable(where + "wrote " + describe(written) + " after starting at " + describe(stored)));
        QVERIFY(IniFile(settings).readBool("FormState", "Normal", false));
        QCOMPARE(IniFile(settings).readInteger("FormSize", "Top", 0), 100);
    }
}

TESSALY_WIDGET_TEST_MAIN(WindowFrameTest, QGuiApplication)

#include "WindowFrameTest.moc"
