#include "accessories/CdPosition.h"

#include <QList>
#include <QTest>

using namespace CdPosition;

Q_DECLARE_METATYPE(CdPosition::Mode)
Q_DECLARE_METATYPE(CdPosition::DisplayState)

namespace {

TrackLengths lengthsOf(const QList<Packed>& tracks)
{
    TrackLengths lengths{};
    int n = 1;
    for (Packed l : tracks)
        lengths[n++] = l;
    return lengths;
}

}  // namespace

class CdPositionTest : public QObject {
    Q_OBJECT

private slots:
    void positionPacksItsBytesLowestFirst_data()
    {
        QTest::addColumn<int>("track");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("frames");
        QTest::addColumn<Packed>("packed");
        // clang-format off
        QTest::newRow("start of track 1") << 1 << 0 << 0 << 0 << Packed(1);
        QTest::newRow("track 3 at 4:07, frame 9") << 3 << 4 << 7 << 9 << Packed(0x09070403);
        QTest::newRow("every byte in use") << 12 << 34 << 56 << 74 << Packed(0x4A38220C);
        // clang-format on
    }
    void positionPacksItsBytesLowestFirst()
    {
        QFETCH(int, track);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, frames);
        QFETCH(Packed, packed);
        QCOMPARE(packPosition(track, minutes, seconds, frames), packed);
        QCOMPARE(positionTrack(packed), track);
        QCOMPARE(positionMinutes(packed), minutes);
        QCOMPARE(positionSeconds(packed), seconds);
        QCOMPARE(positionFrames(packed), frames);
    }

    void lengthPacksMinutesSecondsFrames_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("frames");
        QTest::addColumn<Packed>("packed");
        // clang-format off
        QTest::newRow("3:20, frame 5") << 3 << 20 << 5 << Packed(0x00051403);
        QTest::newRow("71:59, frame 74") << 71 << 59 << 74 << Packed(0x004A3B47);
        QTest::newRow("nothing") << 0 << 0 << 0 << Packed(0);
        // clang-format on
    }
    void lengthPacksMinutesSecondsFrames()
    {
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, frames);
        QFETCH(Packed, packed);
        QCOMPARE(packLength(minutes, seconds, frames), packed);
        QCOMPARE(lengthMinutes(packed), minutes);
        QCOMPARE(lengthSeconds(packed), seconds);
        QCOMPARE(lengthFrames(packed), frames);
    }

    void trackStartIsTheTrackAlone()
    {
        QCOMPARE(trackStart(2), Packed(2));
        QCOMPARE(trackStart(99), Packed(99));
    }

    void discSecondsSumsEarlierTracksIgnoringFrames_data()
    {
        QTest::addColumn<int>("track");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("expected");
        // clang-format off
        QTest::newRow("start of the disc") << 1 << 0 << 0 << 0;
        QTest::newRow("into track 1") << 1 << 3 << 7 << 187;
        QTest::newRow("start of track 2") << 2 << 0 << 0 << 200;
        QTest::newRow("into track 2") << 2 << 1 << 5 << 265;
        QTest::newRow("start of track 3") << 3 << 0 << 0 << 440;
        QTest::newRow("into track 3") << 3 << 0 << 59 << 499;
        QTest::newRow("after the last track") << 4 << 0 << 0 << 501;
        // clang-format on
    }
    void discSecondsSumsEarlierTracksIgnoringFrames()
    {
        QFETCH(int, track);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, expected);
        const TrackLengths lengths = lengthsOf({packLength(3, 20, 70), packLength(4, 0, 30), packLength(1, 1)});
        QCOMPARE(discSeconds(lengths, track, minutes, seconds), expected);
    }

    void repeatPointIsTwoSecondsBeforeTheTracksEnd_data()
    {
        QTest::addColumn<QList<Packed>>("lengths");
        QTest::addColumn<int>("track");
        QTest::addColumn<int>("expected");
        // clang-format off
        QTest::newRow("a 4:00 track after a 3:20 one") << QList<Packed>{packLength(3, 20), packLength(4, 0)} << 2 << 438;
        QTest::newRow("a 4:00 track 100 seconds into the disc") << QList<Packed>{packLength(1, 40), packLength(4, 0)} << 2 << 338;
        QTest::newRow("the test disc's last track") << QList<Packed>{packLength(0, 3), packLength(0, 4), packLength(0, 5)} << 3 << 10;
        // A table never read (the disc was already playing): every length zero.
        QTest::newRow("no table, track 5") << QList<Packed>{} << 5 << -2;
        QTest::newRow("no table, no track") << QList<Packed>{} << 0 << -2;
        // clang-format on
    }
    void repeatPointIsTwoSecondsBeforeTheTracksEnd()
    {
        QFETCH(QList<Packed>, lengths);
        QFETCH(int, track);
        QFETCH(int, expected);
        QCOMPARE(repeatPoint(lengthsOf(lengths), track), expected);
    }

    void trackTextIsPlainDecimal_data()
    {
        QTest::addColumn<int>("track");
        QTest::addColumn<QByteArray>("shown");
        // clang-format off
        QTest::newRow("3") << 3 << QByteArray("3");
        QTest::newRow("12") << 12 << QByteArray("12");
        QTest::newRow("none") << 0 << QByteArray("0");
        // clang-format on
    }
    void trackTextIsPlainDecimal()
    {
        QFETCH(int, track);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(trackText(track)), shown);
    }

    void timeTextHasTwoDigitsEach_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QByteArray>("shown");
        // clang-format off
        QTest::newRow("4:07") << 4 << 7 << QByteArray("04:07");
        QTest::newRow("3:07") << 3 << 7 << QByteArray("03:07");
        QTest::newRow("nothing") << 0 << 0 << QByteArray("00:00");
        QTest::newRow("12:59") << 12 << 59 << QByteArray("12:59");
        QTest::newRow("74:05") << 74 << 5 << QByteArray("74:05");
        // clang-format on
    }
    void timeTextHasTwoDigitsEach()
    {
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(timeText(minutes, seconds)), shown);
    }

    void statusTextNamesTheModeUnlessPaused_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QByteArray>("shown");
        // clang-format off
        QTest::newRow("not ready") << Mode::NotReady << QByteArray(" Not ready");
        QTest::newRow("stopped") << Mode::Stopped << QByteArray(" Stopped");
        QTest::newRow("playing") << Mode::Playing << QByteArray(" Playing");
        QTest::newRow("recording") << Mode::Recording << QByteArray(" Recording");
        QTest::newRow("seeking") << Mode::Seeking << QByteArray(" Seeking");
        QTest::newRow("paused") << Mode::Paused << QByteArray(" Paused");
        QTest::newRow("open") << Mode::Open << QByteArray(" Open");
        // clang-format on
    }
    void statusTextNamesTheModeUnlessPaused()
    {
        QFETCH(Mode, mode);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(statusText(mode, false)), shown);
        // The window's pause flag wins over the mode.
        QCOMPARE(QByteArray::fromStdString(statusText(mode, true)), QByteArray(" Paused"));
    }

    void labelColourPerState_data()
    {
        QTest::addColumn<DisplayState>("state");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        // clang-format off
        QTest::newRow("idle: red") << DisplayState::Idle << 255 << 0 << 0;
        QTest::newRow("playing: lime") << DisplayState::Playing << 0 << 255 << 0;
        QTest::newRow("paused: yellow") << DisplayState::Paused << 255 << 255 << 0;
        // clang-format on
    }
    void labelColourPerState()
    {
        QFETCH(DisplayState, state);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        const Rgb rgb = labelColour(state);
        QCOMPARE(rgb.red, red);
        QCOMPARE(rgb.green, green);
        QCOMPARE(rgb.blue, blue);
    }
};

QTEST_APPLESS_MAIN(CdPositionTest)
#include "CdPositionTest.moc"
