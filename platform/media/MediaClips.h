#pragma once
// A media clip (video, sound, MIDI) played through the system's media
// framework, driven by commands like a player bar's: each command reports
// when it has finished. Plain Qt Multimedia; the video surface is the caller's.

#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

class MediaClip : public QObject {
    Q_OBJECT
public:
    // How a command ended: done; cut short by a later command; abandoned
    // because the clip was closed; or not done at all.
    enum class Completion { Successful, Superseded, Aborted, Failed };
    Q_ENUM(Completion)

    explicit MediaClip(QObject* parent = nullptr);
    ~MediaClip() override;

    void setVideoOutput(QVideoWidget* surface);

    // Opens a file; opening fails later, with openFailed(), when the file
    // cannot be played, and the clip is then closed.
    void open(const QString& path);
    void close();
    bool isOpen() const { return !m_path.isEmpty(); }
    QString fileName() const { return m_path; }
    bool isPlaying() const;
    qint64 position() const;
    qint64 duration() const;

    // Commands of the player bar. Playing reports when the clip has reached its
    // end; the others report at once, and a play they interrupt reports
    // superseded.
    void play();
    void pause();
    void stop();
    void next();
    void previous();
    void step();
    void back();
    // Clips in files can neither record nor be ejected.
    bool canRecord() const { return false; }
    bool canEject() const { return false; }

    // How far step and back move.
    static constexpr qint64 StepMilliseconds = 100;

signals:
    void completed(MediaClip::Completion completion);
    void openFailed();
    void stateChanged();

private:
    void failOpen();
    void interruptPlay();
    void finishCommand();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QString m_path;
    bool m_playPending = false;
};
