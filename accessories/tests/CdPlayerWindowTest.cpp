// The CD player window over a device of the test's own, whose mode, position
// and track table the test sets.

#include "accessories/CdPlayer.h"
#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <utility>
#include <vector>

using CdPosition::packLength;
using CdPosition::packPosition;
using CdPosition::trackStart;
using Mode = CdAudio::Mode;

namespace {

class FakeDevice : public CdAudio::Device {
public:
    Mode currentMode = Mode::Stopped;
    CdAudio::Packed currentPosition = 1;
    std::vector<CdAudio::Packed> lengths;  // track 1 first
    std::vector<QString> calls;
    CdAudio::Packed start = 0;
    int trackCountReads = 0;
    bool playFails = false;

    Mode mode() override { return currentMode; }
    CdAudio::Packed position() override { return currentPosition; }
    int trackCount() override
    {
        ++trackCountReads;
        return int(lengths.size());
    }
    CdAudio::Packed trackLength(int n) override { return n >= 1 && n <= int(lengths.size()) ? lengths[n - 1] : 0; }
    void setStartPosition(CdAudio::Packed p) override
    {
        start = p;
        calls.push_back(QStringLiteral("start %1").arg(p));
    }
    void play() override
    {
        calls.push_back(QStringLiteral("play"));
        if (playFails)
            throw TessalyError(QStringLiteral("No audio output device is available: the disc cannot be played"));
        if (start)
            currentPosition = start, start = 0;
        currentMode = Mode::Playing;
    }
    void pause() override
    {
        calls.push_back(QStringLiteral("pause"));
        currentMode = Mode::Paused;
    }
    void stop() override
    {
        calls.push_back(QStringLiteral("stop"));
        if (currentMode != Mode::Open)
            currentMode = Mode::Stopped;
    }
    void next() override { calls.push_back(QStringLiteral("next")); }
    void previous() override { calls.push_back(QStringLiteral("previous")); }
    void eject() override
    {
        calls.push_back(QStringLiteral("eject"));
        currentMode = Mode::Open;
    }
    bool called(const QString& what) const { return std::find(calls.begin(), calls.end(), what) != calls.end(); }
};

QColor colourOf(QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

}  // namespace

class CdPlayerWindowTest : public QObject {
    Q_OBJECT

    FakeDevice* device = nullptr;
    std::unique_ptr<TForm4> form;

    void open(Mode mode, std::vector<CdAudio::Packed> lengths, CdAudio::Packed position = 1)
    {
        auto d = std::make_unique<FakeDevice>();
        d->currentMode = mode;
        d->lengths = std::move(lengths);
        d->currentPosition = position;
        device = d.get();
        form = std::make_unique<TForm4>(nullptr, std::move(d));
    }
    void checkColour(const QColor& expected)
    {
        for (QLabel* l : {form->lblTrackLabel, form->lblTrack, form->lblPositionLabel, form->lblTime})
            QCOMPARE(colourOf(l), expected);
    }

private slots:
    void cleanup()
    {
        form.reset();
        releaseLingeringCdDevice();
    }

    void creationReadsTheTrackTableOfAStoppedDisc()
    {
        open(Mode::Stopped, {packLength(3, 20), packLength(4, 0)});
        QCOMPARE(form->windowTitle(), QStringLiteral("Tessaly CD Player"));
        QVERIFY(form->TracksLoaded);
        QCOMPARE(form->TrackLength[1], packLength(3, 20));
        QCOMPARE(form->TrackLength[2], packLength(4, 0));
        // The table was read in this refresh; the next one names the mode.
        QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Loading tracks"));
        form->Timer1Timer();
        QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Stopped"));
        QCOMPARE(form->lblTrack->text(), QStringLiteral("0"));
        QCOMPARE(form->lblTime->text(), QStringLiteral("00:00"));
        checkColour(QColor(255, 0, 0));
        QVERIFY(!form->mnuOptionsContinuous->isChecked());
        QVERIFY(!form->mnuOptionsRepeat->isChecked());
        QVERIFY(!form->StopOnClose1->isChecked());
        QCOMPARE(form->Timer1->interval(), 1000);
        QVERIFY(form->Timer1->isActive());
        // A second refresh does not read the table again.
        form->Timer1Timer();
        QCOMPARE(device->trackCountReads, 1);
    }

    void playingShowsTrackAndTimeAndPauseTurnsYellow()
    {
        open(Mode::Stopped, {packLength(3, 20), packLength(4, 0), packLength(5, 0)});
        form->CD->click(CdPlayerBar::Play);
        QVERIFY(device->called("play"));
        QVERIFY(form->Playing);
        checkColour(QColor(0, 255, 0));
        device->currentPosition = packPosition(3, 4, 7, 12);
        form->Timer1Timer();
        QCOMPARE(form->lblTrack->text(), QStringLiteral("3"));
        QCOMPARE(form->lblTime->text(), QStringLiteral("04:07"));
        QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Playing"));
        QCOMPARE(form->CD->enabledButtons(), CdPlayerBar::Pause | CdPlayerBar::Stop | CdPlayerBar::Next |
                                                 CdPlayerBar::Previous | CdPlayerBar::Eject);

        form->CD->click(CdPlayerBar::Pause);
        QVERIFY(device->called("pause"));
        QVERIFY(form->Paused && !form->Playing);
        checkColour(QColor(255, 255, 0));
        QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Paused"));
        // " Paused" whatever the device says.
        device->currentMode = Mode::Stopped;
        form->Timer1Timer();
        QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Paused"));
        device->currentMode = Mode::Paused;
        form->CD->click(CdPlayerBar::Play);  // resumes
        QCOMPARE(device->calls.back(), QStringLiteral("play"));
        QVERIFY(form->Playing && !form->Paused);
        checkColour(QColor(0, 255, 0));
    }

    void stopResetsToTrackOne()
    {
        open(Mode::Stopped, {packLength(3, 20), packLength(4, 0)});
        form->CD->click(CdPlayerBar::Play);
        device->currentPosition = packPosition(2, 1, 5);
        form->Timer1Timer();
        QCOMPARE(form->lblTrack->text(), QStringLiteral("2"));
        device->calls.clear();
        form->CD->click(CdPlayerBar::Stop);
        QVERIFY(device->called("stop"));
        QVERIFY(device->called(QStringLiteral("start %1").arg(trackStart(1))));
        QCOMPARE(form->lblTrack->text(), QStringLiteral("0"));
        QCOMPARE(form->lblTime->text(), QStringLiteral("00:00"));
        checkColour(QColor(255, 0, 0));
        QVERIFY(!form->Playing && !form->Paused);
    }

    void continuousPlayRestartsADiscThatPlayedToItsEnd()
    {
        open(Mode::Stopped, {packLength(0, 3), packLength(0, 4)});
        form->mnuOptionsContinuous->trigger();
        QVERIFY(form->mnuOptionsContinuous->isChecked());
        form->CD->click(CdPlayerBar::Play);
        device->currentMode = Mode::Stopped;  // the disc played to its end
        device->calls.clear();
        form->CDNotify();
        QCOMPARE(device->calls, (std::vector<QString>{QStringLiteral("start 1"), QStringLiteral("play")}));
        QCOMPARE(form->CD->enabledButtons(), CdPlayerBar::Pause | CdPlayerBar::Stop | CdPlayerBar::Next |
                                                 CdPlayerBar::Previous | CdPlayerBar::Eject);
        // Stopped by the user: no restart.
        form->CD->click(CdPlayerBar::Stop);
        device->calls.clear();
        form->Timer1Timer();
        QVERIFY(!device->called("play"));
    }

    void repeatPointAndItsPeriodicJumps()
    {
        open(Mode::Stopped, {packLength(3, 20), packLength(4, 0)});
        form->CD->click(CdPlayerBar::Play);
        device->currentPosition = packPosition(2, 0, 30);
        form->mnuOptionsRepeat->trigger();
        QCOMPARE(form->RepeatEnd, 438);
        // A second before the point nothing happens; at the point, 2 seconds
        // before the track's end, the track starts again.
        device->currentPosition = packPosition(2, 3, 57);
        device->calls.clear();
        form->Timer1Timer();
        QVERIFY(!device->called("play"));
        device->currentPosition = packPosition(2, 3, 58);
        form->Timer1Timer();
        QCOMPARE(device->calls, (std::vector<QString>{QStringLiteral("start 2"), QStringLiteral("play")}));
        QVERIFY(form->Timer1->isActive());
        // The refresh goes on: the track repeats each time it comes back to the point.
        device->currentPosition = packPosition(2, 3, 59);
        device->calls.clear();
        form->Timer1Timer();
        QVERIFY(device->called("play"));
        // Off: no more jumps.
        form->mnuOptionsRepeat->trigger();
        device->calls.clear();
        form->Timer1Timer();
        QVERIFY(!device->called("play"));
    }

    // The point falls between two periodic refreshes: the jump comes when the
    // position reaches it, not up to a second later at the next refresh.
    void repeatJumpsWhenThePositionReachesThePoint()
    {
        open(Mode::Stopped, {packLength(3, 20), packLength(4, 0)});
        form->Timer1->stop();
        form->CD->click(CdPlayerBar::Play);
        device->currentPosition = packPosition(2, 0, 30);
        form->mnuOptionsRepeat->trigger();
        device->currentPosition = packPosition(2, 3, 57, 60);  // 0.2 seconds before the point
        device->calls.clear();
        form->Timer1Timer();
        QVERIFY(!device->called("play"));
        device->currentPosition = packPosition(2, 3, 58);
        QTRY_VERIFY_WITH_TIMEOUT(device->called("play"), 900);
        QCOMPARE(device->calls, (std::vector<QString>{QStringLiteral("start 2"), QStringLiteral("play")}));
    }

    void windowOpenedWhilePlayingReadsNoTableAndRepeatsAtOnce()
    {
        open(Mode::Playing, {packLength(3, 20), packLength(4, 0)}, packPosition(2, 0, 10));
        QVERIFY(!form->TracksLoaded);
        QCOMPARE(device->trackCountReads, 0);
        QCOMPARE(form->TrackLength[1], 0u);
        form->mnuOptionsRepeat->trigger();
        QCOMPARE(form->RepeatEnd, -2);
        device->calls.clear();
        form->Timer1Timer();
        QCOMPARE(device->calls, (std::vector<QString>{QStringLiteral("start 2"), QStringLiteral("play")}));
        // Once stopped, the table is read.
        device->currentMode = Mode::Stopped;
        form->Timer1Timer();
        QVERIFY(form->TracksLoaded);
        QCOMPARE(form->TrackLength[2], packLength(4, 0));
    }

    void openTrayResetsAtEveryRefreshAndEjectReloadsTheTable()
    {
        open(Mode::Stopped, {packLength(3, 20)});
        form->CD->click(CdPlayerBar::Play);
        device->currentMode = Mode::Open;
        for (int i = 0; i < 2; ++i) {
            form->lblTrack->setText(QStringLiteral("7"));
            form->Playing = true;
            form->Timer1Timer();
            QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Open"));
            QCOMPARE(form->lblTrack->text(), QStringLiteral("0"));
            QVERIFY(!form->TracksLoaded && !form->Playing);
            checkColour(QColor(255, 0, 0));
        }
        // A new disc: its table is read at the next stopped refresh.
        device->lengths = {packLength(1, 0), packLength(2, 0)};
        device->currentMode = Mode::Stopped;
        form->Timer1Timer();
        QCOMPARE(form->TrackLength[2], packLength(2, 0));

        form->CD->click(CdPlayerBar::Eject);
        QVERIFY(device->called("eject"));
        QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Open"));
        QVERIFY(!form->TracksLoaded);
    }

    void stopOnCloseStopsTheDiscElseItPlaysOn()
    {
        open(Mode::Stopped, {packLength(3, 20)});
        form->CD->click(CdPlayerBar::Play);
        form.reset();
        QVERIFY2(lingeringCdDevice() != nullptr, "unchecked: the disc plays on after the window");
        QCOMPARE(lingeringCdDevice()->mode(), Mode::Playing);
        releaseLingeringCdDevice();

        open(Mode::Stopped, {packLength(3, 20)});
        form->CD->click(CdPlayerBar::Play);
        form->StopOnClose1->trigger();
        FakeDevice* d = device;
        QPointer<QObject> alive(d);
        d->calls.clear();
        form.reset();
        QVERIFY(alive.isNull());
        QVERIFY(lingeringCdDevice() == nullptr);
    }

    // A play the device cannot carry out is shown in the error box; the
    // window stays stopped and red, and the bar offers Play again.
    void aPlayThatFailsLeavesTheWindowStopped()
    {
        open(Mode::Stopped, {packLength(3, 20)});
        device->playFails = true;
        std::vector<Dialogs::Request> boxes;
        Dialogs::setResponder([&](const Dialogs::Request& r) {
            boxes.push_back(r);
            return Dialogs::Answer::Ok;
        });
        form->CD->click(CdPlayerBar::Play);
        Dialogs::setResponder(nullptr);
        QCOMPARE(int(boxes.size()), 1);
        QCOMPARE(boxes[0].kind, Dialogs::Kind::ApplicationError);
        QVERIFY(!form->Playing);
        checkColour(QColor(255, 0, 0));
        form->Timer1Timer();
        QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Stopped"));
        QVERIFY(form->CD->enabledButtons().testFlag(CdPlayerBar::Play));
    }

    // The disc played to its end reports it: the bar offers Play again.
    void theEndOfTheDiscOffersPlay()
    {
        open(Mode::Stopped, {packLength(0, 3)});
        form->CD->click(CdPlayerBar::Play);
        QVERIFY(!form->CD->enabledButtons().testFlag(CdPlayerBar::Play));
        device->currentMode = Mode::Stopped;
        emit device->notify();
        QVERIFY(form->CD->enabledButtons().testFlag(CdPlayerBar::Play));
        QCOMPARE(form->pnlStatus->text(), QStringLiteral(" Stopped"));
    }

    // The real dialog of File > Open Disc Image: its one filter reads
    // "Disc Images (*.cue)", the pattern once; it offers no read-only box,
    // which would mean nothing for an image, and starts in the folder of the
    // image opened last.
    void theDiscImageDialogNamesItsFilterOnceAndStartsBesideTheLastImage()
    {
        QTemporaryDir images;
        const QString script =
            qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/scripts/make-test-disc.sh");
        QCOMPARE(QProcess::execute(script, {images.filePath(QStringLiteral("album"))}), 0);
        const QString cue = images.filePath(QStringLiteral("album/disc.cue"));
        open(Mode::Stopped, {packLength(3, 20)});
        form->openDiscImage(cue);

        QStringList shown;
        QString title;
        QString folder;
        bool readOnlyBox = true;
        QTimer look;
        connect(&look, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                title = dialog->windowTitle();
                folder = dialog->directory().absolutePath();
                readOnlyBox = dialog->findChild<QCheckBox*>() != nullptr;
                if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                    for (int i = 0; i < combo->count(); ++i)
                        shown << combo->itemText(i);
                dialog->reject();
            }
        });
        look.start(50);
        TestSupport::ModalGuard guard(30000);
        form->mnuFileOpenImage->trigger();
        QCOMPARE(title, QStringLiteral("Open Disc Image"));
        QCOMPARE(shown, QStringList{QStringLiteral("Disc Images (*.cue)")});
        QVERIFY(!readOnlyBox);
        QCOMPARE(folder, QFileInfo(cue).absolutePath());
    }

    void displayStatusAndButtonsFitTheirPlaces()
    {
        open(Mode::Stopped, {packLength(3, 20)});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The status line's text is not cut at the bottom.
        form->pnlStatus->setText(QStringLiteral(" Stopped"));
        const int room = form->pnlStatus->contentsRect().height() - 2 * form->pnlStatus->margin();
        QVERIFY2(room >= form->pnlStatus->fontMetrics().height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(room).arg(form->pnlStatus->fontMetrics().height())));
        // Each caption ends before the value beside it begins.
        for (auto [caption, value] :
             {std::pair{form->lblTrackLabel, form->lblTrack}, std::pair{form->lblPositionLabel, form->lblTime}})
            QVERIFY2(caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()) <= value->x(),
                     qPrintable(caption->text()));
        // The narrow buttons show symbols, not words cut short, and keep the
        // word for the tool tip.
        for (auto b : {CdPlayerBar::Play, CdPlayerBar::Pause, CdPlayerBar::Stop, CdPlayerBar::Next,
                       CdPlayerBar::Previous, CdPlayerBar::Eject}) {
            QToolButton* button = form->CD->button(b);
            QVERIFY(!button->icon().isNull());
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            QVERIFY(button->width() >= button->iconSize().width());
            QVERIFY(!button->toolTip().isEmpty());
        }
    }

    // A handler's failure is shown, and the player goes on with the disc it had.
    void aDiscImageThatCannotBeOpenedIsReportedAndTheDiscStays()
    {
        open(Mode::Stopped, {packLength(3, 20), packLength(4, 0)});
        std::vector<Dialogs::Request> boxes;
        Dialogs::setResponder([&](const Dialogs::Request& r) {
            boxes.push_back(r);
            return Dialogs::Answer::Ok;
        });
        const QString missing = QStringLiteral("/no/such/folder/disc.cue");
        FileDialogs::setResponder([&](const FileDialogs::Request&) { return FileDialogs::Result{true, missing}; });
        form->mnuFileOpenImage->trigger();
        Dialogs::setResponder(nullptr);
        FileDialogs::setResponder(nullptr);
        QCOMPARE(int(boxes.size()), 1);
        QCOMPARE(boxes[0].kind, Dialogs::Kind::ApplicationError);
        QCOMPARE(boxes[0].text, QStringLiteral("Cannot open the disc image %1.").arg(missing));

        form->CD->click(CdPlayerBar::Play);
        QVERIFY(device->called("play"));
        QVERIFY(form->Playing);
    }

    void noDriveAndNoImageOpensNoWindowAndSaysWhy()
    {
        std::vector<Dialogs::Request> boxes;
        Dialogs::setResponder([&](const Dialogs::Request& r) {
            boxes.push_back(r);
            return Dialogs::Answer::Ok;
        });
        int dialogs = 0;
        QString filter;
        FileDialogs::setResponder([&](const FileDialogs::Request& r) {
            ++dialogs;
            filter = r.filter;
            return FileDialogs::Result{};
        });
        bool windowSeen = false;
        QTimer guard;
        connect(&guard, &QTimer::timeout, [&] {
            if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                windowSeen = true;
                w->reject();
            }
        });
        guard.start(50);
        runCdPlayer(nullptr);
        Dialogs::setResponder(nullptr);
        FileDialogs::setResponder(nullptr);
        if (dialogs == 0)
            QSKIP("this machine has a CD drive");
        QVERIFY(!windowSeen);
        QVERIFY2(filter.contains(QStringLiteral("*.cue")), qPrintable(filter));
        QCOMPARE(int(boxes.size()), 1);
        QCOMPARE(boxes[0].kind, Dialogs::Kind::ApplicationError);
        QVERIFY2(boxes[0].text.contains(QStringLiteral("no CD drive")), qPrintable(boxes[0].text));
    }
};

TESSALY_WIDGET_TEST_MAIN(CdPlayerWindowTest, QApplication)
#include "CdPlayerWindowTest.moc"
