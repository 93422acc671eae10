#include "platform/media/MediaClips.h"

#include "platform/document/text/Text.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <QtEndian>

namespace {

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    const auto b = [&](qsizetype i) { return quint32(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// GStreamer's MIDI parser reads past its buffer when a chunk claims more
// bytes than the file holds, or when a track goes on after its end event (seen
// with cut and random files and with a stray byte after the end), so a MIDI
// file reaches it only when its header and every chunk lie within the file, it
// has a track, and every track ends exactly with its end event (FF 2F 00).
bool midiFileHoldsTogether(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024)
        return false;
    QByteArray bytes = file.readAll();
    // A RIFF MIDI file (.rmi) carries the standard file in its "data" chunk,
    // whose length is little-endian as every RIFF length is.
    if (bytes.startsWith("RIFF")) {
        const qsizetype data = bytes.indexOf("data", 12);
        if (data < 0 || data + 8 > bytes.size())
            return false;
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + data + 4);
        if (data + 8 + qint64(length) > bytes.size())
            return false;
        bytes = bytes.mid(data + 8, qsizetype(length));
    }
    if (!bytes.startsWith("MThd") || bytes.size() < 14 || bigEndian32(bytes, 4) < 6)
        return false;
    bool track = false;
    for (qsizetype at = 8 + qsizetype(bigEndian32(bytes, 4)); at < bytes.size();) {
        if (at + 8 > bytes.size())
            return false;
        const qint64 length = bigEndian32(bytes, at + 4);
        if (at + 8 + length > bytes.size())
            return false;
        if (bytes.mid(at, 4) == "MTrk") {
            if (length < 3 || bytes.mid(at + 8 + qsizetype(length) - 3, 3) != QByteArray("\xff\x2f\x00", 3))
                return false;
            track = true;
        }
        at += 8 + qsizetype(length);
    }
    return track;
}

bool isMidiFile(const QString& path)
{
    const QString extension = Text::extensionOf(path).toLower();
    return extension == QLatin1String(".mid") || extension == QLatin1String(".midi") ||
           extension == QLatin1String(".rmi");
}

}  // namespace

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
    if (isMidiFile(path) && !midiFileHoldsTogether(path)) {
        // Fails as a broken clip does: after the opening, not inside it.
        QTimer::singleShot(0, this, [this, path] {
            if (m_path == path)
                failOpen();
        });
        emit stateChanged();
        return;
    }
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

qint64 MediaClip::position() const
{
    return m_player->position();
}
qint64 MediaClip::duration() const
{
    return m_player->duration();
}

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
