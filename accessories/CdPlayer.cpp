#include "accessories/CdPlayer.h"

#include "accessories/LabelType.h"
#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

using namespace CdPosition;

namespace {

// The disc left playing by a window closed without Stop On Close, until the
// next window takes it over or it stops. The application owns it and ends it
// as its event loop ends: the sound output must go before the multimedia
// back end does, which a static object of this file would outlive.
QPointer<CdAudio::Device> lingering;

void keepPlaying(std::unique_ptr<CdAudio::Device> device)
{
    CdAudio::Device* kept = device.release();
    kept->setParent(QCoreApplication::instance());
    lingering = kept;
    QObject::connect(kept, &CdAudio::Device::notify, kept, [kept] {
        if (kept->mode() != CdAudio::Mode::Playing)
            kept->deleteLater();
    });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, kept,
                     [] { releaseLingeringCdDevice(); });
}

std::unique_ptr<CdAudio::Device> takeLingering()
{
    std::unique_ptr<CdAudio::Device> device(lingering.data());
    lingering = nullptr;
    if (device) {
        device->disconnect();
        QObject::disconnect(QCoreApplication::instance(), nullptr, device.get(), nullptr);
        device->setParent(nullptr);
    }
    return device;
}

const QString DiscImageFilter = QStringLiteral("Disc Images (*.cue)|*.cue");

// The folder of the disc image opened last in this run, where the image
// dialog starts: a disc's neighbours lie beside it.
QString lastImageFolder;

std::optional<QString> chooseDiscImage(QWidget* parent, const QString& caption)
{
    FileDialogs::Request request;
    request.caption = caption;
    request.filter = DiscImageFilter;
    request.initialFolder = lastImageFolder;
    // An image is only ever read.
    request.offersReadOnly = false;
    const FileDialogs::Result result = FileDialogs::execute(parent, request);
    if (!result.accepted)
        return std::nullopt;
    return result.path;
}

std::unique_ptr<CdAudio::Device> openDiscImageFile(const QString& path)
{
    std::unique_ptr<CdAudio::Device> image = CdAudio::openImage(path);
    lastImageFolder = QFileInfo(path).absolutePath();
    return image;
}

QFrame* makeBevel(QWidget* parent, const char* name, QRect geometry, QFrame::Shape shape)
{
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QString::fromLatin1(name));
    bevel->setFrameShape(shape);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(geometry);
    return bevel;
}

}  // namespace

TForm4::TForm4(QWidget* owner, std::unique_ptr<CdAudio::Device> device)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_device(std::move(device))
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Tessaly CD Player"));

    MainMenu1 = new QMenuBar(this);
    mnuFile = MainMenu1->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileOpenImage = mnuFile->addAction(QStringLiteral("&Open Disc Image\u2026"));
    mnuFileOpenImage->setObjectName(QStringLiteral("mnuFileOpenImage"));
    mnuFile->addSeparator();
    mnuFileExit = mnuFile->addAction(QStringLiteral("E&xit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
    Options1 = MainMenu1->addMenu(QStringLiteral("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    mnuOptionsContinuous = Options1->addAction(QStringLiteral("Continuous Play"));
    mnuOptionsContinuous->setObjectName(QStringLiteral("mnuOptionsContinuous"));
    mnuOptionsRepeat = Options1->addAction(QStringLiteral("Repeat Current Selection"));
    mnuOptionsRepeat->setObjectName(QStringLiteral("mnuOptionsRepeat"));
    StopOnClose1 = Options1->addAction(QStringLiteral("Stop On Close"));
    StopOnClose1->setObjectName(QStringLiteral("StopOnClose1"));
    for (QAction* option : {mnuOptionsContinuous, mnuOptionsRepeat, StopOnClose1})
        option->setCheckable(true);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(client);

    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(4, 4, 177, 41);
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(black);

    QFont displayFont(QStringLiteral("System"));
    displayFont.setPixelSize(13);
    displayFont.setBold(true);
    auto label = [&](const char* name, const QString& text, int left, int top) {
        auto* l = new QLabel(text, Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(displayFont);
        l->move(left, top);
        l->resize(100, 16);
        return l;
    };
    lblTrackLabel = label("lblTrackLabel", QStringLiteral("Track:"), 18, 4);
    lblTrack = label("lblTrack", QStringLiteral("0"), 68, 4);
    lblPositionLabel = label("lblPositionLabel", QStringLiteral("Postion:"), 4, 20);
    lblTime = label("lblTime", QStringLiteral("00:00"), 68, 20);
    for (QLabel* l : {lblTrackLabel, lblPositionLabel})
        l->resize(60, 16);
    setLabelColour(DisplayState::Idle);

    Bevel1 = makeBevel(client, "Bevel1", QRect(4, 48, 177, 37), QFrame::Box);
    CD = new CdPlayerBar(client);
    CD->setObjectName(QStringLiteral("CD"));
    CD->setGeometry(8, 52, 169, 30);
    Bevel2 = makeBevel(client, "Bevel2", QRect(0, 88, 185, 9), QFrame::HLine);

    pnlStatus = new QLabel(client);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setGeometry(0, 97, 186, 15);
    // The 2-pixel border at the sides only: a line of 13-pixel type needs all
    // of the 15 pixels' height.
    pnlStatus->setMargin(0);
    pnlStatus->setContentsMargins(2, 0, 2, 0);
    pnlStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setLabelType(pnlStatus, QStringLiteral("MS Sans Serif"), 13);
    client->setFixedSize(186, 112);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    m_repeatRefresh = new QTimer(this);
    m_repeatRefresh->setSingleShot(true);
    m_repeatRefresh->setTimerType(Qt::PreciseTimer);
    connect(m_repeatRefresh, &QTimer::timeout, this, Dialogs::guarded(this, [this] { Timer1Timer(); }));

    connect(mnuFileOpenImage, &QAction::triggered, this, Dialogs::guarded(this, [this] { mnuFileOpenImageClick(); }));
    connect(mnuFileExit, &QAction::triggered, this, Dialogs::guarded(this, [this] { mnuFileExitClick(); }));
    connect(mnuOptionsContinuous, &QAction::triggered, this,
            Dialogs::guarded(this, [this] { mnuOptionsContinuousClick(); }));
    connect(mnuOptionsRepeat, &QAction::triggered, this, Dialogs::guarded(this, [this] { mnuOptionsRepeatClick(); }));
    connect(StopOnClose1, &QAction::triggered, this, Dialogs::guarded(this, [this] { StopOnClose1Click(); }));
    connect(Timer1, &QTimer::timeout, this, Dialogs::guarded(this, [this] { Timer1Timer(); }));
    connect(CD, &CdPlayerBar::postClick, this,
            Dialogs::guarded(this, [this](CdPlayerBar::Button button) { CDPostClick(button); }));
    bindDevice();

    Dialogs::reportingErrors(this, [this] { FormCreate(); });
    Timer1->start();
}

TForm4::~TForm4()
{
    Dialogs::reportingErrors(nullptr, [this] { FormDestroy(); });
}

void TForm4::bindDevice()
{
    CD->setDevice(m_device.get());
    if (m_device)
        connect(m_device.get(), &CdAudio::Device::notify, this, Dialogs::guarded(this, [this] { CDNotify(); }));
}

void TForm4::FormCreate()
{
    TracksLoaded = false;
    Playing = false;
    Paused = false;
    Timer1Timer();
    // The outer size of the design: the client area and the menu bar.
    setFixedSize(186, 112 + MainMenu1->sizeHint().height());
}

void TForm4::FormDestroy()
{
    if (!m_device)
        return;
    disconnect(m_device.get(), nullptr, this, nullptr);
    if (StopOnClose1->isChecked()) {
        m_device->stop();
        m_device.reset();
        return;
    }
    // Released with the window, the device is closed without being stopped:
    // the disc plays on, and the next window takes it over.
    CD->setDevice(nullptr);
    if (m_device->mode() == CdAudio::Mode::Playing)
        keepPlaying(std::move(m_device));
    m_device.reset();
}

void TForm4::setLabelColour(DisplayState state)
{
    const Rgb rgb = labelColour(state);
    for (QLabel* l : {lblTrackLabel, lblTrack, lblPositionLabel, lblTime}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(rgb.red, rgb.green, rgb.blue));
        l->setPalette(p);
    }
}

int TForm4::CDPos(int track, int minutes, int seconds) const
{
    return discSeconds(TrackLength, track, minutes, seconds);
}

void TForm4::InitCD()
{
    if (TracksLoaded)
        return;
    pnlStatus->setText(QString::fromLatin1(LoadingTracksText));
    pnlStatus->repaint();
    const int count = m_device ? m_device->trackCount() : 0;
    for (int n = 1; n <= count && n <= MaxTracks; ++n)
        TrackLength[n] = m_device->trackLength(n);
    TracksLoaded = true;
}

void TForm4::ResetCD()
{
    lblTrack->setText(QStringLiteral("0"));
    lblTime->setText(QStringLiteral("00:00"));
    setLabelColour(DisplayState::Idle);
    if (m_device) {
        m_device->stop();
        m_device->setStartPosition(trackStart(1));
    }
    Playing = false;
    Paused = false;
}

void TForm4::Timer1Timer()
{
    const CdAudio::Mode mode = m_device ? m_device->mode() : CdAudio::Mode::Open;
    pnlStatus->setText(QString::fromStdString(statusText(Mode(int(mode)), Paused)));
    switch (mode) {
    case CdAudio::Mode::Stopped:
        if (!TracksLoaded)
            InitCD();
        if (Playing && !Paused && mnuOptionsContinuous->isChecked()) {
            m_device->setStartPosition(trackStart(1));
            m_device->play();
            CD->setEnabledButtons(CdPlayerBar::Pause | CdPlayerBar::Stop | CdPlayerBar::Next | CdPlayerBar::Previous |
                                  CdPlayerBar::Eject);
        }
        break;
    case CdAudio::Mode::Playing: {
        const CdAudio::Packed position = m_device->position();
        const int track = positionTrack(position);
        const int minutes = positionMinutes(position);
        const int seconds = positionSeconds(position);
        if (mnuOptionsRepeat->isChecked()) {
            const int now = CDPos(track, minutes, seconds);
            if (now >= RepeatEnd) {
                // Back to the start of the current track. The periodic refresh
                // goes on, so the track repeats each time it reaches the point.
                m_device->setStartPosition(trackStart(track));
                m_device->play();
            } else if (now + 2 >= RepeatEnd) {
                // The periodic refresh (whose ticks may each come some tens
                // of milliseconds early or late) would see the point up to a
                // second after it: a refresh of its own when the position
                // reaches it, so that the jump comes 2 seconds before the
                // track's end. A later refresh sets it again from its own
                // reading of the position.
                constexpr int FramesPerSecond = 75;
                const int frames = (RepeatEnd - now) * FramesPerSecond - positionFrames(position);
                m_repeatRefresh->start(frames * 1000 / FramesPerSecond + RepeatRefreshMargin);
            }
        }
        lblTrack->setText(QString::fromStdString(trackText(track)));
        lblTime->setText(QString::fromStdString(timeText(minutes, seconds)));
        break;
    }
    case CdAudio::Mode::Open:
        TracksLoaded = false;
        ResetCD();
        break;
    default: break;
    }
}

void TForm4::CDPostClick(CdPlayerBar::Button button)
{
    switch (button) {
    case CdPlayerBar::Play:
        setLabelColour(DisplayState::Playing);
        Playing = true;
        Paused = false;
        repaint();
        break;
    case CdPlayerBar::Pause:
        setLabelColour(DisplayState::Paused);
        Playing = false;
        Paused = true;
        break;
    case CdPlayerBar::Stop: ResetCD(); break;
    case CdPlayerBar::Eject:
        TracksLoaded = false;
        ResetCD();
        break;
    case CdPlayerBar::Next:
    case CdPlayerBar::Previous: break;
    }
    Timer1Timer();
}

void TForm4::CDNotify()
{
    Timer1Timer();
}

void TForm4::mnuFileOpenImageClick()
{
    if (const std::optional<QString> path = chooseDiscImage(this, QStringLiteral("Open Disc Image")))
        openDiscImage(*path);
}

void TForm4::openDiscImage(const QString& path)
{
    std::unique_ptr<CdAudio::Device> image = openDiscImageFile(path);
    if (m_device) {
        disconnect(m_device.get(), nullptr, this, nullptr);
        m_device->stop();
    }
    m_device = std::move(image);
    bindDevice();
    TracksLoaded = false;
    TrackLength = {};
    ResetCD();
    Timer1Timer();
}

void TForm4::mnuFileExitClick()
{
    close();
}

void TForm4::mnuOptionsContinuousClick()
{
    // The check mark toggles itself.
}

void TForm4::mnuOptionsRepeatClick()
{
    if (!mnuOptionsRepeat->isChecked() || !m_device)
        return;
    RepeatEnd = repeatPoint(TrackLength, positionTrack(m_device->position()));
}

void TForm4::StopOnClose1Click()
{
    // The check mark toggles itself.
}

CdAudio::Device* lingeringCdDevice()
{
    return lingering.data();
}

void releaseLingeringCdDevice()
{
    delete lingering.data();
}

void runCdPlayer(QWidget* owner)
{
    std::unique_ptr<CdAudio::Device> device = takeLingering();
    if (!device) {
        Dialogs::reportingErrors(owner, [&] {
            try {
                device = CdAudio::openDrive();
            } catch (const TessalyError&) {
                // Most machines have no drive: a disc image stands in for the disc.
                const std::optional<QString> path =
                    chooseDiscImage(owner, QStringLiteral("No CD Drive: Open Disc Image"));
                if (!path)
                    throw;
                device = openDiscImageFile(*path);
            }
        });
    }
    if (!device)
        return;
    auto* form = new TForm4(owner, std::move(device));
    form->exec();
    delete form;
}
