// The real CD audio engine: the generated test disc (440, 660 and 880 Hz for
// 3, 4 and 5 seconds) played into a PulseAudio null sink that the test starts
// itself, heard back from the sink's monitor.

#include "platform/Errors.h"
#include "platform/media/CdAudio.h"
#include "platform/media/tests/SoundServer.h"
#include "testing/TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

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
// Seconds into the track, with frames as fractions.
double secondsOf(CdAudio::Packed p)
{
    return int(p >> 8 & 0xFF) * 60 + int(p >> 16 & 0xFF) + int(p >> 24 & 0xFF) / 75.0;
}

constexpr qsizetype BytesPerSecond = 75 * 2352;

// The message of the error that opening the image raises; empty when it opens.
QString refusalOf(const QString& cue)
{
    try {
        CdAudio::openImage(cue);
    } catch (const TessalyError& error) {
        return error.message();
    }
    return {};
}

}  // namespace

class CdAudioEngineTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString cue;
    QByteArray disc;  // the test disc's data
    SoundServer sound;

private slots:
    void initTestCase()
    {
        const QString script =
            qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/scripts/make-test-disc.sh");
        QCOMPARE(QProcess::execute(script, {folder.path()}), 0);
        cue = folder.filePath(QStringLiteral("disc.cue"));
        disc = TestSupport::readAll(folder.filePath(QStringLiteral("disc.bin")));
        QCOMPARE(disc.size(), 12 * BytesPerSecond);
        QVERIFY2(sound.start(), "the test's sound server did not start");
    }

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
        // clang-format off
        QTest::newRow("1 to 3") << QByteArray("01 02 03") << 3;
        QTest::newRow("beginning at 2") << QByteArray("02 03") << 0;
        QTest::newRow("beginning at 66") << QByteArray("66") << 0;
        QTest::newRow("out of order") << QByteArray("01 03 02") << 0;
        QTest::newRow("a number that is no number") << QByteArray("01 2x") << 0;
        QTest::newRow("as a fuzzed sheet had them") << QByteArray("99:59:741 2 1 1") << 0;
        // clang-format on
    }

    void sheetsNotNumberingTracksFromOneAreRefused()
    {
        QFETCH(QByteArray, tracks);
        QFETCH(int, opened);
        QTemporaryDir images;
        QVERIFY(TestSupport::writeFile(images.filePath(QStringLiteral("disc.bin")), disc));
        QByteArray sheet = "FILE \"disc.bin\" BINARY\n";
        int second = 0;
        for (const QByteArray& number : tracks.split(' ')) {
            sheet +=
                "  TRACK " + number + " AUDIO\n    INDEX 01 00:" + QByteArray::number(100 + second).right(2) + ":00\n";
            ++second;
        }
        const QString path = images.filePath(QStringLiteral("disc.cue"));
        QVERIFY(TestSupport::writeFile(path, sheet));
        if (opened > 0)
            QCOMPARE(CdAudio::openImage(path)->trackCount(), opened);
        else
            QCOMPARE(refusalOf(path), QStringLiteral("Cannot read the disc image %1").arg(path));
    }

    void playsTheChosenTrackAndCountsItsPosition_data()
    {
        QTest::addColumn<int>("track");
        QTest::addColumn<double>("frequency");
        // clang-format off
        QTest::newRow("track 1") << 1 << 440.0;
        QTest::newRow("track 2") << 2 << 660.0;
        QTest::newRow("track 3") << 3 << 880.0;
        // clang-format on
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
        const QByteArray heard = sound.listen(1000);
        QVERIFY2(isTone(heard, frequency), qPrintable(QStringLiteral("heard %1 Hz").arg(frequencyOf(heard))));
        const CdAudio::Packed p = device->position();
        QCOMPARE(trackOf(p), track);
        // About 1.2 seconds played, counted as the sink plays them.
        QVERIFY2(secondsOf(p) > 0.9 && secondsOf(p) < 1.8, qPrintable(QString::number(secondsOf(p))));
        device->stop();
        QCOMPARE(device->mode(), Mode::Stopped);
        QCOMPARE(peakOf(sound.listen(300)), 0);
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
        QCOMPARE(peakOf(sound.listen(600)), 0);
        QCOMPARE(device->position(), held);

        device->play();
        QCOMPARE(device->mode(), Mode::Playing);
        QTest::qWait(200);
        QVERIFY(isTone(sound.listen(600), 660));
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
        QVERIFY(isTone(sound.listen(600), 880));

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
        QVERIFY(isTone(sound.listen(600), 440));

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
        QCOMPARE(peakOf(sound.listen(300)), 0);
    }

    void ejectTakesTheImagesDiscAway()
    {
        auto device = CdAudio::openImage(cue);
        device->play();
        device->eject();
        QCOMPARE(device->mode(), Mode::Open);
        QCOMPARE(device->trackCount(), 0);
        QVERIFY_THROWS_EXCEPTION(TessalyError, device->play());
        QCOMPARE(peakOf(sound.listen(300)), 0);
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
        QVERIFY(sound.stop());
        QTRY_COMPARE_WITH_TIMEOUT(device->mode(), Mode::Stopped, 3000);
        QCOMPARE(notified.count(), 2);
        QCOMPARE(trackOf(device->position()), 3);
        QVERIFY_THROWS_EXCEPTION(TessalyError, device->play());
        QCOMPARE(device->mode(), Mode::Stopped);
    }
};

TESSALY_WIDGET_TEST_MAIN(CdAudioEngineTest, QApplication)
#include "CdAudioEngineTest.moc"
