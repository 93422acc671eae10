#pragma once
// The CD audio device: an audio disc in a drive or in a BIN/CUE image, read
// through libcdio and played through the default audio output. Positions come
// packed into 32-bit words, lowest byte first: track, minutes, seconds,
// frames; track lengths as minutes, seconds, frames, 0.
//
// Every command reports its completion through notify(), after the command
// has returned; playing to the end of the disc reports too.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace CdAudio {

using Packed = std::uint32_t;

// Numbered as the player window's status names.
enum class Mode { NotReady = 0, Stopped, Playing, Recording, Seeking, Paused, Open };

class Device : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual Mode mode() = 0;
    virtual Packed position() = 0;
    virtual int trackCount() = 0;
    virtual Packed trackLength(int track) = 0;
    // The position the next play starts from; used once.
    virtual void setStartPosition(Packed position) = 0;

    // Plays from the start position if one was set, else from the current
    // position (which resumes a pause). Raises the program's error when the
    // sound cannot be played.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // To the start of the next track; playing goes on from there.
    virtual void next() = 0;
    // To the start of the current track, or of the one before when exactly at
    // a track's start; playing goes on from there.
    virtual void previous() = 0;
    // A drive opens its tray; an image's disc is gone. The mode becomes Open.
    virtual void eject() = 0;

signals:
    void notify();
};

// The default drive. Raises the program's error when there is none.
std::unique_ptr<Device> openDrive(QObject* parent = nullptr);
// A disc image given by its .cue sheet, whose FILE line names the data file
// (BINARY, relative to the sheet's folder unless absolute). Raises the
// program's error, naming the file at fault, when the sheet or the data file
// cannot be read (each must be a regular file), when the data ends before a
// track of the sheet does, or when the disc holds no audio track.
std::unique_ptr<Device> openImage(const QString& cuePath, QObject* parent = nullptr);

}  // namespace CdAudio
