#pragma once
// The media page's player bar: play, pause, stop, next, previous, step, back,
// record and eject buttons over one clip. Record and eject are enabled only
// for a clip that can do them.

#include "platform/media/PlayerButtonPictures.h"

#include <QWidget>

class MediaClip;
class QToolButton;

class MediaPlayerBar : public QWidget {
    Q_OBJECT
public:
    explicit MediaPlayerBar(QWidget* parent = nullptr);

    void setClip(MediaClip* clip);
    MediaClip* clip() const { return m_clip; }

    QToolButton* btnPlay = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnStop = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnPrev = nullptr;
    QToolButton* btnStep = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnRecord = nullptr;
    QToolButton* btnEject = nullptr;

private:
    QToolButton* makeButton(const char* name, const QString& toolTip, PlayerButtonPictures::Kind picture);
    void updateButtons();

    MediaClip* m_clip = nullptr;
};
