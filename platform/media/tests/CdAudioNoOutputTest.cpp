// The CD audio engine where no sound server answers: playing says why in the
// error box and the player does not pretend to play.

#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/media/CdAudio.h"
#include "platform/media/CdPlayerBar.h"
#include "testing/TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

using CdAudio::Mode;

class CdAudioNoOutputTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString cue;

private slots:
    void initTestCase()
    {
        // Set by the test's environment: a server address where nothing listens,
        // which also keeps the sound library from starting a server itself.
        QVERIFY(qEnvironmentVariable("PULSE_SERVER").contains(QStringLiteral("nothing-listens")));
        const QString script =
            qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/scripts/make-test-disc.sh");
        QCOMPARE(QProcess::execute(script, {folder.path()}), 0);
        cue = folder.filePath(QStringLiteral("disc.cue"));
    }

    void playRaisesAnErrorThatNamesTheMissingOutput()
    {
        auto device = CdAudio::openImage(cue);
        QString message;
        try {
            device->play();
        } catch (const TessalyError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("No audio output")), qPrintable(message));
        QCOMPARE(device->mode(), Mode::Stopped);
        QCOMPARE(device->position(), CdAudio::Packed(1));
    }

    void thePlayButtonShowsTheErrorAndTheBarStaysStopped()
    {
        std::vector<Dialogs::Request> boxes;
        Dialogs::setResponder([&](const Dialogs::Request& r) {
            boxes.push_back(r);
            return Dialogs::Answer::Ok;
        });
        auto device = CdAudio::openImage(cue);
        CdPlayerBar bar;
        bar.setDevice(device.get());
        QSignalSpy posted(&bar, &CdPlayerBar::postClick);
        bar.click(CdPlayerBar::Play);
        Dialogs::setResponder(nullptr);
        QCOMPARE(int(boxes.size()), 1);
        QCOMPARE(boxes[0].kind, Dialogs::Kind::ApplicationError);
        QVERIFY2(boxes[0].text.contains(QStringLiteral("No audio output")), qPrintable(boxes[0].text));
        QCOMPARE(device->mode(), Mode::Stopped);
        // The window is told of no button that failed, and Play is offered again.
        QCOMPARE(posted.count(), 0);
        QCOMPARE(bar.enabledButtons(),
                 CdPlayerBar::Play | CdPlayerBar::Next | CdPlayerBar::Previous | CdPlayerBar::Eject);
    }
};

TESSALY_WIDGET_TEST_MAIN(CdAudioNoOutputTest, QApplication)
#include "CdAudioNoOutputTest.moc"
