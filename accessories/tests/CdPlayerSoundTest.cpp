// The CD player window over the real CD audio engine, heard back from a null
// sink of the test's own sound server: the generated test disc (440, 660 and
// 880 Hz for 3, 4 and 5 seconds, each track's last two seconds soft).

#include "accessories/CdPlayer.h"
#include "platform/media/CdAudio.h"
#include "platform/media/tests/SoundServer.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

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
        }
    }
};

TESSALY_WIDGET_TEST_MAIN(CdPlayerSoundTest, QApplication)
#include "CdPlayerSoundTest.moc"
