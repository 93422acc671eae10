// The CD player window over the real CD audio engine, heard back from a null
// sink of the test's own sound server: the generated test disc (440, 660 and
// 880 Hz for 3, 4 and 5 seconds, each track's last two seconds soft). Last,
// the real program in a user's hands, left with a disc playing.
// TESSALY_PROGRAM_WRAPPER, when set, is a command line the program runs under
// (memcheck, for one).

#include "accessories/CdPlayer.h"
#include "platform/media/CdAudio.h"
#include "platform/media/tests/SoundServer.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

using CdAudio::Mode;
using namespace SoundCheck;

namespace {

constexpr CdAudio::Packed position(int track, int minutes, int seconds)
{
    return CdAudio::Packed(track) | CdAudio::Packed(minutes) << 8 | CdAudio::Packed(seconds) << 16;
}
int trackOf(CdAudio::Packed p)
{
    return int(p & 0xFF);
}
double secondsOf(CdAudio::Packed p)
{
    return int(p >> 8 & 0xFF) * 60 + int(p >> 16 & 0xFF) + int(p >> 24 & 0xFF) / 75.0;
}

// Milliseconds the program may take for one step; memcheck makes it far slower.
int stepTimeout()
{
    return qEnvironmentVariableIsEmpty("TESSALY_PROGRAM_WRAPPER") ? 20'000 : 180'000;
}

QString xdotool(const QStringList& arguments)
{
    QProcess run;
    run.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
    run.waitForFinished(stepTimeout());
    return QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
}

// Waits until the window with the keyboard focus has a title that passes the
// test; returns its id, empty on time out.
QString waitForActiveWindow(const std::function<bool(const QString&)>& wanted)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < stepTimeout()) {
        const QString id = xdotool({QStringLiteral("getactivewindow")});
        if (!id.isEmpty()) {
            const QString name = xdotool({QStringLiteral("getwindowname"), id});
            if (!name.isEmpty() && wanted(name))
                return id;
        }
        QTest::qWait(100);
    }
    return {};
}

QString waitForActiveWindow(const QString& title)
{
    return waitForActiveWindow([&title](const QString& name) { return name == title; });
}

void keys(const QString& sequence)
{
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), sequence});
    QTest::qWait(qEnvironmentVariableIsEmpty("TESSALY_PROGRAM_WRAPPER") ? 200 : 2000);
}

}  // namespace

class CdPlayerSoundTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString cue;
    SoundServer sound;

    // A window over the disc image, as the Open Disc Image command makes it.
    std::unique_ptr<TForm4> window()
    {
        auto form = std::make_unique<TForm4>(nullptr, nullptr);
        form->openDiscImage(cue);
        return form;
    }

private slots:
    void initTestCase()
    {
        const QString script =
            qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/scripts/make-test-disc.sh");
        QCOMPARE(QProcess::execute(script, {folder.path()}), 0);
        cue = folder.filePath(QStringLiteral("disc.cue"));
        QVERIFY2(sound.start(), "the test's sound server did not start");
    }

    void cleanup() { releaseLingeringCdDevice(); }

    void windowCountsThePlayingPositionAndStopGoesBackToTrackOne()
    {
        auto form = window();
        form->CD->click(CdPlayerBar::Play);
        QCOMPARE(form->device()->mode(), Mode::Playing);
        form->CD->click(CdPlayerBar::Next);
        QTest::qWait(1300);
        form->Timer1Timer();
        QCOMPARE(form->lblTrack->text(), QStringLiteral("2"));
        QCOMPARE(form->lblTime->text(), QStringLiteral("00:01"));
        QTRY_COMPARE_WITH_TIMEOUT(form->lblTime->text(), QStringLiteral("00:02"), 2500);  // the periodic refresh
        QVERIFY(isTone(sound.listen(500), 660));

        form->CD->click(CdPlayerBar::Stop);
        QCOMPARE(form->device()->mode(), Mode::Stopped);
        QCOMPARE(form->lblTrack->text(), QStringLiteral("0"));
        QCOMPARE(form->lblTime->text(), QStringLiteral("00:00"));
        QCOMPARE(peakOf(sound.listen(300)), 0);
        form->CD->click(CdPlayerBar::Play);
        QCOMPARE(trackOf(form->device()->position()), 1);
        QTest::qWait(200);
        QVERIFY(isTone(sound.listen(600), 440));
    }

    // Switched on in track 2 (3 + 4 - 2: the point is 5 seconds into the
    // disc), the repeat goes back to the track's start each time it is 2
    // seconds from its end: the track's loud first part is heard, nothing of
    // track 3, and of its soft last two seconds only the few hundredths by
    // which the monitor hears the sink's sound ahead of the sink's clock,
    // which the position follows (the monitor takes it as it is mixed).
    void repeatGoesBackTwoSecondsBeforeTheTracksEnd()
    {
        auto form = window();
        form->device()->setStartPosition(position(2, 0, 0));
        form->CD->click(CdPlayerBar::Play);
        form->mnuOptionsRepeat->trigger();
        QCOMPARE(form->RepeatEnd, 5);
        const qsizetype mark = sound.mark();
        int jumps = 0;
        double latest = 0;  // the latest position seen before each jump
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5500) {
            QTest::qWait(20);
            const CdAudio::Packed now = form->device()->position();
            QCOMPARE(trackOf(now), 2);
            if (secondsOf(now) + 0.5 < latest) {
                ++jumps;
                QVERIFY2(latest > 1.9, qPrintable(QStringLiteral("went back at %1 s").arg(latest)));
            }
            latest = secondsOf(now);
        }
        form->CD->click(CdPlayerBar::Stop);
        const QList<Run> runs = runsOf(sound.since(mark));
        QVERIFY2(tonesOf(runs).contains(QStringLiteral("660 loud")), qPrintable(describe(runs)));
        for (const Run& run : runs)
            QVERIFY2(run.sound == QLatin1String("660 loud") || run.sound == QLatin1String("silence") ||
                         run.sound == QLatin1String("other") ||
                         (run.sound == QLatin1String("660 soft") && run.seconds < 0.1),
                     qPrintable(describe(runs)));
        QVERIFY2(jumps >= 2, qPrintable(QStringLiteral("%1 jumps").arg(jumps)));
    }

    void endOfTheDiscRestartsOnlyWithContinuousPlay_data()
    {
        QTest::addColumn<bool>("continuous");
        // clang-format off
        QTest::newRow("continuous") << true;
        QTest::newRow("not continuous") << false;
        // clang-format on
    }
    void endOfTheDiscRestartsOnlyWithContinuousPlay()
    {
        QFETCH(bool, continuous);
        auto form = window();
        form->mnuOptionsContinuous->setChecked(continuous);
        form->device()->setStartPosition(position(3, 0, 4));
        form->CD->click(CdPlayerBar::Play);
        QTest::qWait(1800);  // the last second and the report of the end
        if (continuous) {
            QCOMPARE(form->device()->mode(), Mode::Playing);
            QCOMPARE(trackOf(form->device()->position()), 1);
            QVERIFY(isTone(sound.listen(500), 440));
        } else {
            QCOMPARE(form->device()->mode(), Mode::Stopped);
            QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Stopped"));
            QCOMPARE(peakOf(sound.listen(300)), 0);
            // Play is offered, and plays the disc from its start.
            QVERIFY(form->CD->enabledButtons().testFlag(CdPlayerBar::Play));
            form->CD->click(CdPlayerBar::Play);
            QCOMPARE(trackOf(form->device()->position()), 1);
            QTest::qWait(200);
            QVERIFY(isTone(sound.listen(500), 440));
        }
    }

    void closingStopsTheDiscOnlyWithStopOnClose_data()
    {
        QTest::addColumn<bool>("stopOnClose");
        // clang-format off
        QTest::newRow("stop on close") << true;
        QTest::newRow("play on") << false;
        // clang-format on
    }
    void closingStopsTheDiscOnlyWithStopOnClose()
    {
        QFETCH(bool, stopOnClose);
        auto form = window();
        form->StopOnClose1->setChecked(stopOnClose);
        form->device()->setStartPosition(position(2, 0, 0));
        form->CD->click(CdPlayerBar::Play);
        QTest::qWait(300);
        form.reset();
        QTest::qWait(100);
        const QByteArray heard = sound.listen(500);
        if (stopOnClose) {
            QVERIFY(!lingeringCdDevice());
            QCOMPARE(peakOf(heard), 0);
        } else {
            QVERIFY(lingeringCdDevice());
            QCOMPARE(lingeringCdDevice()->mode(), Mode::Playing);
            QVERIFY(isTone(heard, 660));
            // The disc that played on belongs to the application.
            QCOMPARE(lingeringCdDevice()->parent(), QCoreApplication::instance());
        }
    }

    // The real program: Cd Player, a disc image (no drive here), Play, Next,
    // Repeat, Stop, Play, the player closed with Stop On Close off so that the
    // disc plays on, then File > Exit while it plays. The program ends
    // normally, with exit code 0 (under memcheck: without a memory error).
    // The disc is the test disc five times over in one data file, a minute
    // long, so that it still plays when the slow steps under memcheck end.
    void exitingTheProgramWhileADiscPlays()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing");
        QTemporaryDir home;
        const QString longCue = home.filePath(QStringLiteral("long.cue"));
        QVERIFY(TestSupport::writeFile(home.filePath(QStringLiteral("long.bin")),
                                       TestSupport::readAll(folder.filePath(QStringLiteral("disc.bin"))).repeated(5)));
        QVERIFY(TestSupport::writeFile(longCue, TestSupport::readAll(cue).replace("disc.bin", "long.bin")));
        // A copy of the program in a fresh folder keeps its settings there.
        const QString program = home.filePath(QStringLiteral("tessaly"));
        QVERIFY(QFile::copy(qEnvironmentVariable("TESSALY_BINARY_DIR") + QStringLiteral("/app/tessaly"), program));
        QStringList command = qEnvironmentVariable("TESSALY_PROGRAM_WRAPPER").split(u' ', Qt::SkipEmptyParts);
        command << program;
        QProcess tessaly;
        tessaly.setProcessChannelMode(QProcess::ForwardedChannels);
        tessaly.start(command.takeFirst(), command);
        QVERIFY(tessaly.waitForStarted());
        auto stop = qScopeGuard([&tessaly] {
            if (tessaly.state() != QProcess::NotRunning) {
                tessaly.kill();
                tessaly.waitForFinished();
            }
        });

        QVERIFY2(!waitForActiveWindow(QStringLiteral("Tessaly")).isEmpty(), "the main window did not get the focus");
        QTest::qWait(qEnvironmentVariableIsEmpty("TESSALY_PROGRAM_WRAPPER") ? 1500 : 5000);
        // Execute > Cd Player: fourth from the menu's end.
        keys(QStringLiteral("alt+c"));
        for (int i = 0; i < 4; ++i)
            keys(QStringLiteral("Up"));
        keys(QStringLiteral("Return"));
        QVERIFY2(!waitForActiveWindow(QStringLiteral("No CD Drive: Open Disc Image")).isEmpty(), "no file dialog");
        keys(QStringLiteral("ctrl+a"));
        xdotool({QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                 QStringLiteral("30"), longCue});
        keys(QStringLiteral("Return"));
        const QString player = waitForActiveWindow(QStringLiteral("Tessaly CD Player"));
        QVERIFY2(!player.isEmpty(), "the player did not open");

        // The bar's six buttons share its width; the bar lies under the menu
        // bar, 52 pixels into the client area, 30 high.
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)"))
                                                 .match(xdotool({QStringLiteral("getwindowgeometry"), player}));
        QVERIFY(size.hasMatch());
        const int menuHeight = size.captured(2).toInt() - 112;
        const auto press = [&](int button) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), player,
                     QString::number(8 + 169 * (2 * button + 1) / 12), QString::number(menuHeight + 67),
                     QStringLiteral("click"), QStringLiteral("1")});
            QTest::qWait(qEnvironmentVariableIsEmpty("TESSALY_PROGRAM_WRAPPER") ? 700 : 5000);
        };
        enum { Play, Pause, Stop, Next };
        press(Play);
        press(Next);
        keys(QStringLiteral("alt+o"));
        keys(QStringLiteral("Down"));
        keys(QStringLiteral("Return"));  // Repeat Current Selection
        press(Stop);
        press(Play);
        keys(QStringLiteral("alt+F4"));
        QVERIFY2(!waitForActiveWindow(QStringLiteral("Tessaly")).isEmpty(), "the main window did not come back");
        // The disc plays on after the player has gone.
        QVERIFY2(QTest::qWaitFor([&] { return !tonesOf(runsOf(sound.listen(300))).isEmpty(); }, stepTimeout()),
                 "the disc did not play on");
        QCOMPARE(tessaly.state(), QProcess::Running);

        keys(QStringLiteral("alt+x"));
        if (tessaly.state() != QProcess::NotRunning)
            QVERIFY2(tessaly.waitForFinished(stepTimeout()), "the program did not end");
        QCOMPARE(tessaly.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tessaly.exitCode(), 0);
        // The sound ended with the program.
        QCOMPARE(peakOf(sound.listen(300)), 0);
    }
};

TESSALY_WIDGET_TEST_MAIN(CdPlayerSoundTest, QApplication)
#include "CdPlayerSoundTest.moc"
