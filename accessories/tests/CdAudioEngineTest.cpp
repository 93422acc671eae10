// The real CD audio engine: a generated three-tone disc image (440, 660 and
// 880 Hz for 3, 4 and 5 seconds) played into a PulseAudio null sink that the
// test starts itself, heard back from the sink's monitor.

#include "accessories/CdPlayer.h"
#include "platform/Errors.h"
#include "platform/media/CdAudio.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

using CdAudio::Mode;

namespace {

constexpr int Rate = 44100;
const QString SinkName = QStringLiteral("tessaly_test");

constexpr CdAudio::Packed position(int track, int minutes, int seconds)
{
    return CdAudio::Packed(track) | CdAudio::Packed(minutes) << 8 | CdAudio::Packed(seconds) << 16;
}
int trackOf(CdAudio::Packed p)
{
    return int(p & 0xFF);
}
// Seconds into the track, with frames as fractions.
double secondsOf(CdAudio::Packed p)
{
    return int(p >> 8 & 0xFF) * 60 + int(p >> 16 & 0xFF) + int(p >> 24 & 0xFF) / 75.0;
}

// The frequency of a 16-bit stereo little-endian recording, from the
// crossings of zero of its left channel; 0 for silence.
double frequencyOf(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype frames = pcm.size() / 4;
    qsizetype crossings = 0, first = -1, last = -1;
    for (qsizetype i = 1; i < frames; ++i)
        if ((s[2 * (i - 1)] < 0) != (s[2 * i] < 0) && std::abs(s[2 * i]) + std::abs(s[2 * (i - 1)]) > 200) {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    if (crossings < 20)
        return 0;
    return (crossings - 1) / 2.0 / (double(last - first) / Rate);
}

// The largest sample of the left channel.
int peakOf(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    int peak = 0;
    for (qsizetype i = 0; i + 1 < pcm.size() / 2; i += 2)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

// The sink's present latency in microseconds, as the server reports it.
qint64 sinkLatency()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
    pactl.waitForFinished();
    const auto match =
        QRegularExpression(QStringLiteral("^\\s*Latency: (\\d+) usec"), QRegularExpression::MultilineOption)
            .match(QString::fromLocal8Bit(pactl.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

}  // namespace

class CdAudioEngineTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString cue;
    bool soundServer = false;
    QProcess monitor;
    QByteArray heard;

    // What the sink played in the next milliseconds.
    QByteArray listen(int milliseconds)
    {
        monitor.waitForReadyRead(50);
        heard.clear();
        QTest::qWait(milliseconds);
        return heard;
    }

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
        // A sound server of the test's own, in the private runtime folder.
        QVERIFY(!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"));
        const int rc = QProcess::execute(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=yes"), QStringLiteral("--system=false"), QStringLiteral("-n"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix"), QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=") + SinkName});
        QCOMPARE(rc, 0);
        soundServer = true;
        QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), SinkName}), 0);

        // One recorder of the sink's monitor for the whole run. Asking for a
        // short latency also makes the null sink, which idles in blocks of two
        // seconds, play what it is given at once.
        connect(&monitor, &QProcess::readyReadStandardOutput, this,
                [this] { heard += monitor.readAllStandardOutput(); });
        monitor.start(QStringLiteral("parec"),
                      {QStringLiteral("--device=") + SinkName + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                       QStringLiteral("--latency-msec=20")});
        QVERIFY(monitor.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(sinkLatency() >= 0 && sinkLatency() < 100000, 5000);
    }

    void cleanupTestCase()
    {
        if (monitor.state() != QProcess::NotRunning) {
            monitor.terminate();
            monitor.waitForFinished();
        }
        if (soundServer)
            QProcess::execute(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
    }

    void cleanup() { releaseLingeringCdDevice(); }

    void readsTheTableOfContents()
    {
        auto device = CdAudio::openImage(cue);
        QCOMPARE(device->trackCount(), 3);
        QCOMPARE(device->trackLength(1), 0x0300u);
        QCOMPARE(device->trackLength(2), 0x0400u);
        QCOMPARE(device->trackLength(3), 0x0500u);
        QCOMPARE(device->mode(), Mode::Stopped);
        QCOMPARE(device->position(), position(1, 0, 0));
    }

    // Sheets must number their tracks 1, 2, 3 and on: libcdio writes past its
    // table of tracks for a sheet that begins at a high number (under valgrind
    // or the sanitizers the test then fails), and reads the later numbers as
    // the next ones whatever they say.
    void sheetsNotNumberingTracksFromOneAreRefused_data()
    {
        QTest::addColumn<QByteArray>("tracks");  // the TRACK lines' numbers, after FILE
        QTest::addColumn<int>("opened");         // the tracks of the disc, 0 when refused
        QTest::newRow("1 to 3") << QByteArray("01 02 03") << 3;
        QTest::newRow("beginning at 2") << QByteArray("02 03") << 0;
        QTest::newRow("beginning at 66") << QByteArray("66") << 0;
        QTest::newRow("out of order") << QByteArray("01 03 02") << 0;
        QTest::newRow("a number that is no number") << QByteArray("01 2x") << 0;
        QTest::newRow("as a fuzzed sheet had them") << QByteArray("99:59:741 2 1 1") << 0;
    }

    void sheetsNotNumberingTracksFromOneAreRefused()
    {
        QFETCH(QByteArray, tracks);
        QFETCH(int, opened);
        QTemporaryDir images;
        QVERIFY(QFile::copy(folder.filePath(QStringLiteral("disc.bin")), images.filePath(QStringLiteral("disc.bin"))));
        QByteArray sheet = "FILE \"disc.bin\" BINARY\n";
        int second = 0;
        for (const QByteArray& number : tracks.split(' ')) {
            sheet +=
                "  TRACK " + number + " AUDIO\n    INDEX 01 00:" + QByteArray::number(100 + second).right(2) + ":00\n";
            ++second;
        }
        const QString path = images.filePath(QStringLiteral("disc.cue"));
        QVERIFY(TestSupport::writeFile(path, sheet));
        if (opened > 0) {
            QCOMPARE(CdAudio::openImage(path)->trackCount(), opened);
            return;
        }
        try {
            CdAudio::openImage(path);
            QFAIL("the sheet opened");
        } catch (const TessalyError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot read the disc image %1").arg(path));
        }
    }

    void playsTheChosenTrackAndCountsItsPosition_data()
    {
        QTest::addColumn<int>("track");
        QTest::addColumn<double>("frequency");
        QTest::newRow("track 1") << 1 << 440.0;
        QTest::newRow("track 2") << 2 << 660.0;
        QTest::newRow("track 3") << 3 << 880.0;
    }
    void playsTheChosenTrackAndCountsItsPosition()
    {
        QFETCH(int, track);
        QFETCH(double, frequency);
        auto device = CdAudio::openImage(cue);
        QSignalSpy notified(device.get(), &CdAudio::Device::notify);
        device->setStartPosition(position(track, 0, 0));
        device->play();
        QCOMPARE(device->mode(), Mode::Playing);
        QTRY_COMPARE(notified.count(), 1);

        QTest::qWait(200);
        const QByteArray sound = listen(1000);
        QVERIFY2(std::abs(frequencyOf(sound) - frequency) < frequency * 0.02,
                 qPrintable(QStringLiteral("heard %1 Hz").arg(frequencyOf(sound))));
        const CdAudio::Packed p = device->position();
        QCOMPARE(trackOf(p), track);
        // About 1.2 seconds played, counted as the sink plays them.
        QVERIFY2(secondsOf(p) > 0.9 && secondsOf(p) < 1.8, qPrintable(QString::number(secondsOf(p))));
        device->stop();
        QCOMPARE(device->mode(), Mode::Stopped);
        QCOMPARE(peakOf(listen(300)), 0);
    }

    void pauseHoldsThePositionInSilenceAndPlayResumesThere()
    {
        auto device = CdAudio::openImage(cue);
        device->setStartPosition(position(2, 0, 0));
        device->play();
        QTest::qWait(1000);
        device->pause();
        QCOMPARE(device->mode(), Mode::Paused);
        const CdAudio::Packed held = device->position();
        QCOMPARE(trackOf(held), 2);
        QVERIFY(secondsOf(held) > 0.7);
        QTest::qWait(100);  // what was on its way to the sink
        QCOMPARE(peakOf(listen(600)), 0);
        QCOMPARE(device->position(), held);

        device->play();
        QCOMPARE(device->mode(), Mode::Playing);
        QTest::qWait(200);
        const QByteArray sound = listen(600);
        QVERIFY(std::abs(frequencyOf(sound) - 660) < 14);
        const CdAudio::Packed now = device->position();
        QCOMPARE(trackOf(now), 2);
        // Resumed where it was held, not from the start of the track.
        QVERIFY2(secondsOf(now) > secondsOf(held) + 0.6 && secondsOf(now) < secondsOf(held) + 1.3,
                 qPrintable(QStringLiteral("%1 after %2").arg(secondsOf(now)).arg(secondsOf(held))));
    }

    void nextAndPreviousMoveBetweenTrackStarts()
    {
        auto device = CdAudio::openImage(cue);
        device->setStartPosition(position(2, 0, 0));
        device->play();
        QTest::qWait(500);

        device->next();
        QCOMPARE(device->mode(), Mode::Playing);
        QCOMPARE(device->position(), position(3, 0, 0));
        QTest::qWait(200);
        QVERIFY(std::abs(frequencyOf(listen(600)) - 880) < 18);

        // Into track 3: back to its start.
        device->previous();
        QCOMPARE(trackOf(device->position()), 3);
        QVERIFY(secondsOf(device->position()) < 0.2);

        // Exactly at the start of track 2: to track 1, which then plays.
        device->stop();
        device->setStartPosition(position(2, 0, 0));
        device->play();
        device->previous();
        QCOMPARE(device->position(), position(1, 0, 0));
        QTest::qWait(200);
        QVERIFY(std::abs(frequencyOf(listen(600)) - 440) < 9);

        // Next on the last track stays there.
        device->stop();
        device->setStartPosition(position(3, 0, 2));
        device->play();
        device->next();
        QCOMPARE(trackOf(device->position()), 3);
        device->stop();
    }

    void playsToTheEndOfTheDiscAndReports()
    {
        auto device = CdAudio::openImage(cue);
        QSignalSpy notified(device.get(), &CdAudio::Device::notify);
        device->setStartPosition(position(3, 0, 4));
        device->play();
        QTRY_COMPARE_WITH_TIMEOUT(device->mode(), Mode::Stopped, 5000);
        QCOMPARE(notified.count(), 2);  // the play, then the end of the disc
        QCOMPARE(trackOf(device->position()), 3);
        QVERIFY(secondsOf(device->position()) > 4.9);
        QCOMPARE(peakOf(listen(300)), 0);
    }

    void ejectTakesTheImagesDiscAway()
    {
        auto device = CdAudio::openImage(cue);
        device->play();
        device->eject();
        QCOMPARE(device->mode(), Mode::Open);
        QCOMPARE(device->trackCount(), 0);
        QVERIFY_THROWS_EXCEPTION(TessalyError, device->play());
        QCOMPARE(peakOf(listen(300)), 0);
    }

    // The window over the real engine.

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
        QVERIFY(std::abs(frequencyOf(listen(500)) - 660) < 14);

        form->CD->click(CdPlayerBar::Stop);
        QCOMPARE(form->device()->mode(), Mode::Stopped);
        QCOMPARE(form->lblTrack->text(), QStringLiteral("0"));
        QCOMPARE(form->lblTime->text(), QStringLiteral("00:00"));
        QCOMPARE(peakOf(listen(300)), 0);
        form->CD->click(CdPlayerBar::Play);
        QCOMPARE(trackOf(form->device()->position()), 1);
        QTest::qWait(200);
        QVERIFY(std::abs(frequencyOf(listen(600)) - 440) < 9);
    }

    void endOfTheDiscRestartsOnlyWithContinuousPlay_data()
    {
        QTest::addColumn<bool>("continuous");
        QTest::newRow("continuous") << true;
        QTest::newRow("not continuous") << false;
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
            QVERIFY(std::abs(frequencyOf(listen(500)) - 440) < 9);
        } else {
            QCOMPARE(form->device()->mode(), Mode::Stopped);
            QCOMPARE(peakOf(listen(300)), 0);
        }
    }

    void closingStopsTheDiscOnlyWithStopOnClose_data()
    {
        QTest::addColumn<bool>("stopOnClose");
        QTest::newRow("stop on close") << true;
        QTest::newRow("play on") << false;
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
        const QByteArray sound = listen(500);
        if (stopOnClose) {
            QVERIFY(!lingeringCdDevice());
            QCOMPARE(peakOf(sound), 0);
        } else {
            QVERIFY(lingeringCdDevice());
            QCOMPARE(lingeringCdDevice()->mode(), Mode::Playing);
            QVERIFY(std::abs(frequencyOf(sound) - 660) < 14);
        }
    }

    // Last: it ends the sound server.
    void theSoundServerGoingAwayStopsThePlayer()
    {
        auto device = CdAudio::openImage(cue);
        QSignalSpy notified(device.get(), &CdAudio::Device::notify);
        device->setStartPosition(position(3, 0, 0));
        device->play();
        QTest::qWait(500);
        QTRY_COMPARE(notified.count(), 1);
        QCOMPARE(QProcess::execute(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")}), 0);
        soundServer = false;
        QTRY_COMPARE_WITH_TIMEOUT(device->mode(), Mode::Stopped, 3000);
        QCOMPARE(notified.count(), 2);
        QCOMPARE(trackOf(device->position()), 3);
        QVERIFY_THROWS_EXCEPTION(TessalyError, device->play());
        QCOMPARE(device->mode(), Mode::Stopped);
    }
};

TESSALY_WIDGET_TEST_MAIN(CdAudioEngineTest, QApplication)
#include "CdAudioEngineTest.moc"
