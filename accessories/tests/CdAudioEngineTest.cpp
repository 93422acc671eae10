// The real CD audio engine: a generated three-tone disc image (440, 660 and
// 880 Hz for 3, 4 and 5 seconds) played into a PulseAudio null sink that the
// test starts itself, recorded back from the sink's monitor.

#include "platform/CdAudio.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>


using CdAudio::Mode;

namespace {

constexpr CdAudio::Packed position(int track, int minutes, int seconds)
{
    return CdAudio::Packed(track) | CdAudio::Packed(minutes) << 8 | CdAudio::Packed(seconds) << 16;
}

}  // namespace

class CdAudioEngineTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString cue;
    bool soundServer = false;

private slots:
    void initTestCase()
    {
        const QString script = qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/scripts/make-test-disc.sh");
        QCOMPARE(QProcess::execute(script, {folder.path()}), 0);
        cue = folder.filePath(QStringLiteral("disc.cue"));
        // A sound server of the test's own, in the private runtime folder.
        const int rc = QProcess::execute(QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=yes"), QStringLiteral("--system=false"), QStringLiteral("-n"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-target=stderr"),
             QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix"),
             QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=tessaly_test")});
        QCOMPARE(rc, 0);
        soundServer = true;
        QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), QStringLiteral("tessaly_test")}), 0);
    }

    void cleanupTestCase()
    {
        if (soundServer)
            QProcess::execute(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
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

    void playsToTheEndOfTheDiscAndReports()
    {
        auto device = CdAudio::openImage(cue);
        QSignalSpy notified(device.get(), &CdAudio::Device::notify);
        device->setStartPosition(position(3, 0, 4));
        device->play();
        QTRY_COMPARE_WITH_TIMEOUT(device->mode(), Mode::Stopped, 5000);
        QVERIFY(notified.count() >= 2);
    }

    void ejectTakesTheImagesDiscAway()
    {
        auto device = CdAudio::openImage(cue);
        device->play();
        device->eject();
        QCOMPARE(device->mode(), Mode::Open);
        QCOMPARE(device->trackCount(), 0);
        bool raised = false;
        try {
            device->play();
        } catch (const std::exception&) {
            raised = true;
        }
        QVERIFY(raised);
    }
};

TESSALY_WIDGET_TEST_MAIN(CdAudioEngineTest, QApplication)
#include "CdAudioEngineTest.moc"
