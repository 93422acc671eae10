#pragma once
// The CD player window: the current track and the position in it on a black
// display, the player bar over the CD audio device, a status line, and the
// options Continuous Play, Repeat Current Selection and Stop On Close.

#include "accessories/CdPosition.h"
#include "platform/media/CdAudio.h"
#include "platform/media/CdPlayerBar.h"

#include <QDialog>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;

class TForm4 : public QDialog {
    Q_OBJECT

public:
    TForm4(QWidget* owner, std::unique_ptr<CdAudio::Device> device);
    ~TForm4() override;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpenImage = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* Options1 = nullptr;
    QAction* mnuOptionsContinuous = nullptr;
    QAction* mnuOptionsRepeat = nullptr;
    QAction* StopOnClose1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* lblTrackLabel = nullptr;
    QLabel* lblTrack = nullptr;
    QLabel* lblPositionLabel = nullptr;
    QLabel* lblTime = nullptr;
    QFrame* Bevel1 = nullptr;
    CdPlayerBar* CD = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* pnlStatus = nullptr;
    QTimer* Timer1 = nullptr;

    // The window's state.
    bool TracksLoaded = false;
    bool Playing = false;
    bool Paused = false;
    int RepeatEnd = 0;
    CdPosition::TrackLengths TrackLength{};

    CdAudio::Device* device() const { return m_device.get(); }

    void FormCreate();
    void FormDestroy();
    void Timer1Timer();
    void CDPostClick(CdPlayerBar::Button button);
    void CDNotify();
    void mnuFileOpenImageClick();
    void mnuFileExitClick();
    void mnuOptionsContinuousClick();
    void mnuOptionsRepeatClick();
    void StopOnClose1Click();

    // Plays the disc image whose cue sheet is at path in place of the disc.
    void openDiscImage(const QString& path);

    void ResetCD();
    void InitCD();
    int CDPos(int track, int minutes, int seconds) const;

private:
    void setLabelColour(CdPosition::DisplayState state);
    void bindDevice();

    std::unique_ptr<CdAudio::Device> m_device;
    // The refresh at the repeat point, when it falls between two of Timer1's.
    QTimer* m_repeatRefresh = nullptr;
    // Milliseconds past the point, so that the position has surely reached it.
    static constexpr int RepeatRefreshMargin = 5;
};

// Opens a new CD player owned by owner, modally, over the default drive; with
// no drive, over a disc image the user chooses. Neither: the error box says
// why and no window opens.
void runCdPlayer(QWidget* owner);

// A device left playing by a window closed without Stop On Close; the next
// window takes it over. Exposed for tests.
CdAudio::Device* lingeringCdDevice();
void releaseLingeringCdDevice();
