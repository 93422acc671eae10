#include "platform/MediaClips.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

MediaClip::MediaClip(QObject* parent) : QObject(parent)
{
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && m_playPending) {
            m_playPending = false;
            emit completed(Completion::Successful);
        } else if (status == QMediaPlayer::InvalidMedia && isOpen()) {
            failOpen();
        }
        emit stateChanged();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        if (error == QMediaPlayer::NoError || !isOpen())
            return;
        failOpen();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MediaClip::stateChanged);
}

MediaClip::~MediaClip()
{
    // No reports to a window that is going away.
    disconnect(m_player, nullptr, this, nullptr);
}

void MediaClip::setVideoOutput(QVideoWidget* surface)
{
    m_player->setVideoOutput(surface);
}

void MediaClip::open(const QString& path)
{
    close();
    m_path = path;
    m_player->setSource(QUrl::fromLocalFile(path));
    emit stateChanged();
}

void MediaClip::close()
{
    if (m_playPending) {
        m_playPending = false;
        emit completed(Completion::Aborted);
    }
    const bool wasOpen = isOpen();
    m_path.clear();
    m_player->stop();
    m_player->setSource(QUrl());
    if (wasOpen)
        emit stateChanged();
}

bool MediaClip::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 MediaClip::position() const { return m_player->position(); }
qint64 MediaClip::duration() const { return m_player->duration(); }

void MediaClip::play()
{
    if (!isOpen()) {
        emit completed(Completion::Failed);
        return;
    }
    interruptPlay();
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia)
        m_player->setPosition(0);
    m_playPending = true;
    m_player->play();
}

void MediaClip::pause()
{
    interruptPlay();
    m_player->pause();
    finishCommand();
}

void MediaClip::stop()
{
    interruptPlay();
    m_player->pause();
    finishCommand();
}

void MediaClip::next()
{
    interruptPlay();
    m_player->setPosition(m_player->duration());
    finishCommand();
}

void MediaClip::previous()
{
    interruptPlay();
    m_player->setPosition(0);
    finishCommand();
}

void MediaClip::step()
{
    interruptPlay();
    m_player->pause();
    m_player->setPosition(std::min(m_player->duration(), m_player->position() + StepMilliseconds));
    finishCommand();
}

void MediaClip::back()
{
    interruptPlay();
    m_player->pause();
    m_player->setPosition(std::max<qint64>(0, m_player->position() - StepMilliseconds));
    finishCommand();
}

void MediaClip::failOpen()
{
    // The file could not be opened after all: the clip ends up closed, as the
    // failed opening left it, and the pending play fails.
    m_path.clear();
    m_player->stop();
    m_player->setSource(QUrl());
    if (m_playPending) {
        m_playPending = false;
        emit completed(Completion::Failed);
    }
    emit stateChanged();
    emit openFailed();
}

void MediaClip::interruptPlay()
{
    if (m_playPending) {
        m_playPending = false;
        emit completed(Completion::Superseded);
    }
}

void MediaClip::finishCommand()
{
    emit completed(isOpen() ? Completion::Successful : Completion::Failed);
}
