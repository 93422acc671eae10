// The real CD audio engine: the generated test disc (440, 660 and 880 Hz for
// 3, 4 and 5 seconds, each track's last two seconds soft) played into a
// PulseAudio null sink that the test starts itself, heard back from the
// sink's monitor; and the disc images the engine must refuse.

#include "platform/Errors.h"
#include "platform/media/CdAudio.h"
#include "platform/media/CdPlayerBar.h"
#include "platform/media/tests/SoundServer.h"
#include "testing/FifoGuard.h"
#include "testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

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

    QString discFile(const QString& name) const { return folder.filePath(name); }

private slots:
    void initTestCase()
    {
        const QString script =
            qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/scripts/make-test-disc.sh");
        QCOMPARE(QProcess::execute(script, {folder.path()}), 0);
        cue = discFile(QStringLiteral("disc.cue"));
        disc = TestSupport::readAll(discFile(QStringLiteral("disc.bin")));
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

    // Looking for a drive and opening images, again and again, writes
    // nothing on the terminal: the library, which writes its warnings to the
    // standard output, is made ready once.
    void drivesAndImagesOpenWithoutWarnings()
    {
        QTemporaryFile said;
        QVERIFY(said.open());
        std::fflush(stdout);
        const int stdoutCopy = ::dup(STDOUT_FILENO);
        ::dup2(said.handle(), STDOUT_FILENO);
        for (int i = 0; i < 2; ++i) {
            try {
                CdAudio::openDrive();
            } catch (const TessalyError&) {
                // this machine has no drive
            }
            CdAudio::openImage(cue);
        }
        std::fflush(stdout);
        ::dup2(stdoutCopy, STDOUT_FILENO);
        ::close(stdoutCopy);
        QCOMPARE(TestSupport::readAll(said.fileName()), QByteArray());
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

    // What libcdio reads unchecked is checked first: a sheet without tracks
    // (libcdio writes before its table of tracks), times that are no disc's
    // minutes, seconds and frames (a time of many digits overflows an int).
    void sheetsLibcdioWouldMisreadAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");  // the sheet after its FILE line
        QTest::addColumn<QString>("refusal");  // %1 the sheet; empty: it opens
        // clang-format off
        QTest::newRow("a track") << QByteArray("TRACK 01 AUDIO\nINDEX 01 00:00:00") << QString();
        QTest::newRow("a pregap") << QByteArray("TRACK 01 AUDIO\nPREGAP 00:02:00\nINDEX 01 00:00:00") << QString();
        QTest::newRow("no track") << QByteArray("REM nothing more") << QStringLiteral("The disc image %1 holds no audio track");
        QTest::newRow("an index time of many digits") << QByteArray("TRACK 01 AUDIO\nINDEX 01 0000000000000000000000000000000000000000000000000000000000000000002:00:00") << QStringLiteral("Cannot read the disc image %1");
        QTest::newRow("sixty seconds") << QByteArray("TRACK 01 AUDIO\nINDEX 01 00:60:00") << QStringLiteral("Cannot read the disc image %1");
        QTest::newRow("seventy-five frames") << QByteArray("TRACK 01 AUDIO\nINDEX 01 00:00:75") << QStringLiteral("Cannot read the disc image %1");
        QTest::newRow("a pregap of two parts") << QByteArray("TRACK 01 AUDIO\nPREGAP 02:00\nINDEX 01 00:00:00") << QStringLiteral("Cannot read the disc image %1");
        QTest::newRow("an index without a time") << QByteArray("TRACK 01 AUDIO\nINDEX 01") << QStringLiteral("Cannot read the disc image %1");
        // clang-format on
    }

    void sheetsLibcdioWouldMisreadAreRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, refusal);
        QTemporaryDir images;
        QVERIFY(TestSupport::writeFile(images.filePath(QStringLiteral("disc.bin")), disc));
        const QString path = images.filePath(QStringLiteral("disc.cue"));
        QVERIFY(TestSupport::writeFile(path, "FILE \"disc.bin\" BINARY\n" + body + "\n"));
        QCOMPARE(refusalOf(path), refusal.isEmpty() ? QString() : refusal.arg(path));
    }

    // The sheet's FILE line names the data, relative to the sheet's folder;
    // a name as sheets made on Windows write it finds the one file that has
    // it in another case. Beside the sheet lies a shorter disc named like it
    // (its track 3 lasts one second), which only a reader ignoring the FILE
    // line would take.
    // A FIFO is refused at once (the guard ends a wait in its open after a
    // few seconds, and tells).
    void theDataFileIsTheOneTheSheetNames_data()
    {
        QTest::addColumn<QByteArray>("fileLines");  // %1 stands for the folder of the sheet
        QTest::addColumn<QString>("refusal");       // %1 the sheet, %2 the folder; empty: it opens
        // clang-format off
        QTest::newRow("another name") << QByteArray("FILE \"music.bin\" BINARY") << QString();
        QTest::newRow("a name with blanks") << QByteArray("FILE \"my music.bin\" BINARY") << QString();
        QTest::newRow("a name without quotes") << QByteArray("FILE music.bin BINARY") << QString();
        QTest::newRow("in a folder below") << QByteArray("FILE \"data/music.bin\" BINARY") << QString();
        QTest::newRow("an absolute name") << QByteArray("FILE \"%1/data/music.bin\" BINARY") << QString();
        QTest::newRow("a link to the data") << QByteArray("FILE \"link.bin\" BINARY") << QString();
        QTest::newRow("a UTF-8 mark and a line end of CR LF") << QByteArray("\xEF\xBB\xBF" "FILE \"music.bin\" BINARY\r") << QString();
        QTest::newRow("a CD-Text file as well") << QByteArray("CDTEXTFILE \"pipe.bin\"\nFILE \"music.bin\" BINARY") << QString();
        QTest::newRow("another case, as sheets made on Windows have it") << QByteArray("FILE \"MUSIC.BIN\" BINARY") << QString();
        QTest::newRow("folders parted by backslashes") << QByteArray("FILE \"data\\music.bin\" BINARY") << QString();
        QTest::newRow("backslashes and other cases") << QByteArray("FILE \"DATA\\Music.Bin\" BINARY") << QString();
        QTest::newRow("a Windows path of the machine that made it") << QByteArray("FILE \"C:\\Rips\\Music.bin\" BINARY") << QString();
        QTest::newRow("one of two names that differ in case, as written") << QByteArray("FILE \"Twice.bin\" BINARY") << QString();
        QTest::newRow("a name two files have in other cases") << QByteArray("FILE \"twice.bin\" BINARY") << QStringLiteral("Cannot open the data file %2/twice.bin of the disc image %1 (more than one file has that name in another case)");
        QTest::newRow("missing") << QByteArray("FILE \"gone.bin\" BINARY") << QStringLiteral("Cannot open the data file %2/gone.bin of the disc image %1 (No such file or directory)");
        QTest::newRow("a FIFO") << QByteArray("FILE \"pipe.bin\" BINARY") << QStringLiteral("Cannot open the data file %2/pipe.bin of the disc image %1 (not a regular file)");
        QTest::newRow("a folder") << QByteArray("FILE \"data\" BINARY") << QStringLiteral("Cannot open the data file %2/data of the disc image %1 (not a regular file)");
        QTest::newRow("a device") << QByteArray("FILE \"/dev/zero\" BINARY") << QStringLiteral("Cannot open the data file /dev/zero of the disc image %1 (not a regular file)");
        QTest::newRow("no FILE line") << QByteArray("REM no data") << QStringLiteral("The disc image %1 names no data file");
        QTest::newRow("two FILE lines") << QByteArray("FILE \"music.bin\" BINARY\nFILE \"a.bin\" BINARY") << QStringLiteral("The disc image %1 names more than one data file; only one can be played");
        QTest::newRow("not raw audio") << QByteArray("FILE \"music.wav\" WAVE") << QStringLiteral("The data file %2/music.wav of the disc image %1 is of type WAVE: only BINARY data can be played");
        QTest::newRow("no type") << QByteArray("FILE music.bin") << QStringLiteral("Cannot read the disc image %1");
        QTest::newRow("no closing quote") << QByteArray("FILE \"music.bin BINARY") << QStringLiteral("Cannot read the disc image %1");
        // clang-format on
    }

    void theDataFileIsTheOneTheSheetNames()
    {
        QFETCH(QByteArray, fileLines);
        QFETCH(QString, refusal);
        QTemporaryDir images;
        const QString sheet = images.filePath(QStringLiteral("a.cue"));
        QVERIFY(QDir(images.path()).mkdir(QStringLiteral("data")));
        for (const char* name : {"music.bin", "my music.bin", "data/music.bin", "music.wav", "Twice.bin", "TWICE.BIN"})
            QVERIFY(TestSupport::writeFile(images.filePath(QString::fromLatin1(name)), disc));
        QVERIFY(TestSupport::writeFile(images.filePath(QStringLiteral("a.bin")), disc.left(8 * BytesPerSecond)));
        QVERIFY(QFile::link(images.filePath(QStringLiteral("music.bin")), images.filePath(QStringLiteral("link.bin"))));
        const QString fifo = images.filePath(QStringLiteral("pipe.bin"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(TestSupport::writeFile(sheet, QByteArray(fileLines).replace("%1", QFile::encodeName(images.path())) +
                                                  "\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                  "  TRACK 02 AUDIO\n    INDEX 01 00:03:00\n"
                                                  "  TRACK 03 AUDIO\n    INDEX 01 00:07:00\n"));

        TestSupport::FifoGuard guard(fifo);
        const QString refused = refusalOf(sheet);
        QVERIFY2(!guard.stop(), "the open waited on the FIFO");
        QCOMPARE(refused, refusal.isEmpty() ? QString() : refusal.arg(sheet, images.path()));
        if (refusal.isEmpty()) {
            auto device = CdAudio::openImage(sheet);
            QCOMPARE(device->trackCount(), 3);
            QCOMPARE(device->trackLength(3), 0x0500u);
        }
    }

    // A data file cut short: the tracks it no longer holds are refused when
    // the image opens; the last track ends where the data ends.
    void aDataFileCutShortIsRefusedForTheTracksItLacks_data()
    {
        QTest::addColumn<double>("seconds");  // the data kept
        QTest::addColumn<int>("track");       // the track named in the refusal; 0: it opens
        QTest::addColumn<int>("lastTrack");   // seconds of track 3 when it opens
        // clang-format off
        QTest::newRow("empty") << 0.0 << 1 << 0;
        QTest::newRow("within track 1") << 2.0 << 1 << 0;
        QTest::newRow("within track 2") << 5.5 << 2 << 0;
        QTest::newRow("at the start of track 3") << 7.0 << 3 << 0;
        QTest::newRow("within track 3") << 9.0 << 0 << 2;
        QTest::newRow("with a part sector") << 12.0 - 1.0 / 75 + 0.001 << 0 << 4;
        // clang-format on
    }

    void aDataFileCutShortIsRefusedForTheTracksItLacks()
    {
        QFETCH(double, seconds);
        QFETCH(int, track);
        QFETCH(int, lastTrack);
        QTemporaryDir images;
        const QString sheet = images.filePath(QStringLiteral("disc.cue"));
        const QString data = images.filePath(QStringLiteral("disc.bin"));
        QVERIFY(QFile::copy(cue, sheet));
        QVERIFY(TestSupport::writeFile(data, disc.left(qsizetype(seconds * BytesPerSecond))));
        if (track == 0) {
            auto device = CdAudio::openImage(sheet);
            QCOMPARE(device->trackCount(), 3);
            QCOMPARE(device->trackLength(3) & 0xFFFF, CdAudio::Packed(lastTrack) << 8);
            return;
        }
        QCOMPARE(refusalOf(sheet),
                 QStringLiteral("The data file %1 ends before the end of track %2 of the disc image %3")
                     .arg(data)
                     .arg(track)
                     .arg(sheet));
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

    // A new start drops whatever the sound before it still held: after the
    // silence of a stop, or from the moment of a move, only the new place is
    // heard (the old one's last part is soft, the new one's start loud).
    void aNewStartPlaysNothingOfTheOldPlace_data()
    {
        QTest::addColumn<int>("from");   // the track played first, from 0:02 (its soft part)
        QTest::addColumn<bool>("stop");  // stopped and started again, else moved while playing
        QTest::addColumn<QStringList>("heard");
        // clang-format off
        QTest::newRow("stop, then play from track 1") << 3 << true << QStringList{"440 loud"};
        QTest::newRow("stop, then play from track 1 again") << 1 << true << QStringList{"440 loud"};
        QTest::newRow("next while playing") << 1 << false << QStringList{"660 loud"};
        QTest::newRow("previous while playing") << 2 << false << QStringList{"660 loud"};
        // clang-format on
    }
    void aNewStartPlaysNothingOfTheOldPlace()
    {
        QFETCH(int, from);
        QFETCH(bool, stop);
        QFETCH(QStringList, heard);
        auto device = CdAudio::openImage(cue);
        for (int round = 0; round < 3; ++round) {
            device->setStartPosition(position(from, 0, 2));
            device->play();
            QTest::qWait(400);
            qsizetype mark = 0;
            if (stop) {
                device->stop();
                QTest::qWait(300);
                mark = sound.mark();
                device->setStartPosition(position(1, 0, 0));
                device->play();
            } else {
                mark = sound.mark();
                if (from == 1)
                    device->next();
                else
                    device->previous();
            }
            QTest::qWait(700);
            device->stop();
            const QList<Run> runs = runsOf(sound.since(mark));
            QVERIFY2(tonesOf(runs) == heard, qPrintable(describe(runs)));
        }
    }

    void playsToTheEndOfTheDiscAndReportsThenPlaysItAgain()
    {
        auto device = CdAudio::openImage(cue);
        CdPlayerBar bar;
        bar.setDevice(device.get());
        QSignalSpy notified(device.get(), &CdAudio::Device::notify);
        device->setStartPosition(position(3, 0, 4));
        bar.click(CdPlayerBar::Play);
        QCOMPARE(bar.enabledButtons(), CdPlayerBar::Pause | CdPlayerBar::Stop | CdPlayerBar::Next |
                                           CdPlayerBar::Previous | CdPlayerBar::Eject);
        QTRY_COMPARE_WITH_TIMEOUT(device->mode(), Mode::Stopped, 5000);
        QCOMPARE(notified.count(), 2);  // the play, then the end of the disc
        QCOMPARE(trackOf(device->position()), 3);
        QVERIFY(secondsOf(device->position()) > 4.9);
        QCOMPARE(peakOf(sound.listen(300)), 0);
        // The report of the end sets the bar's buttons: Play is offered, and
        // plays the disc again from its start.
        QCOMPARE(bar.enabledButtons(),
                 CdPlayerBar::Play | CdPlayerBar::Next | CdPlayerBar::Previous | CdPlayerBar::Eject);
        bar.click(CdPlayerBar::Play);
        QCOMPARE(device->mode(), Mode::Playing);
        QCOMPARE(trackOf(device->position()), 1);
        QTest::qWait(200);
        QVERIFY(isTone(sound.listen(500), 440));
        device->stop();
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
