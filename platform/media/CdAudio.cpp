#include "platform/media/CdAudio.h"

#include "platform/Errors.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>

#include <cdio/cdio.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace CdAudio {

namespace {

constexpr int SectorsPerSecond = 75;
constexpr int SectorBytes = CDIO_CD_FRAMESIZE_RAW;  // 2352: 588 stereo 16-bit samples

struct Track {
    int number;
    lsn_t first;
    lsn_t last;
};

// Hands the sink the disc's audio, read sector by sector from libcdio.
class SectorSource : public QIODevice {
public:
    void start(CdIo_t* cdio, lsn_t from, lsn_t end)
    {
        m_cdio = cdio;
        m_next = from;
        m_end = end;
        m_buffer.clear();
        m_offset = 0;
        if (!isOpen())
            open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_next >= m_end && m_offset >= m_buffer.size(); }
    qint64 bytesAvailable() const override
    {
        return qint64(m_end - m_next) * SectorBytes + (m_buffer.size() - m_offset);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize) {
            if (m_offset >= m_buffer.size() && !fill())
                break;
            const qint64 n = std::min<qint64>(maxSize - done, m_buffer.size() - m_offset);
            std::copy_n(m_buffer.constData() + m_offset, n, data + done);
            m_offset += int(n);
            done += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool fill()
    {
        if (m_next >= m_end || !m_cdio)
            return false;
        const int count = std::min<int>(SectorsPerSecond / 5, m_end - m_next);
        m_buffer.resize(qsizetype(count) * SectorBytes);
        if (cdio_read_audio_sectors(m_cdio, m_buffer.data(), m_next, count) != DRIVER_OP_SUCCESS)
            m_buffer.fill('\0');  // an unreadable stretch plays as silence
        m_next += count;
        m_offset = 0;
        return true;
    }

    CdIo_t* m_cdio = nullptr;
    lsn_t m_next = 0;
    lsn_t m_end = 0;
    QByteArray m_buffer;
    int m_offset = 0;
};

class CdioDevice : public Device {
public:
    CdioDevice(CdIo_t* cdio, bool image, QString source, QObject* parent)
        : Device(parent), m_cdio(cdio), m_image(image), m_path(std::move(source))
    {
        readTable();
    }
    ~CdioDevice() override
    {
        // The window may go without stopping the device; the sound stops with
        // the device, which is released here.
        m_sink.reset();
        if (m_cdio)
            cdio_destroy(m_cdio);
    }

    Mode mode() override
    {
        if (!m_cdio && !m_image)
            reopenDrive();
        if (!m_cdio || m_tracks.empty())
            return Mode::Open;
        return m_mode;
    }

    Packed position() override
    {
        if (m_tracks.empty())
            return 0;
        return packed(currentSector());
    }

    int trackCount() override { return int(m_tracks.size()); }

    Packed trackLength(int track) override
    {
        if (track < 1 || track > int(m_tracks.size()))
            return 0;
        const Track& t = m_tracks[track - 1];
        const int sectors = t.last - t.first + 1;
        const int seconds = sectors / SectorsPerSecond;
        return Packed(seconds / 60) | Packed(seconds % 60) << 8 | Packed(sectors % SectorsPerSecond) << 16;
    }

    void setStartPosition(Packed position) override
    {
        m_start = sectorOf(position);
        m_startSet = true;
    }

    void play() override
    {
        if (m_tracks.empty())
            throw TessalyError(QStringLiteral("There is no disc in the drive"));
        lsn_t from = m_startSet ? m_start : currentSector();
        m_startSet = false;
        if (m_mode == Mode::Paused && from == m_here && m_sink) {
            m_mode = Mode::Playing;
            m_sink->resume();
            report();
            return;
        }
        if (from >= discEnd())
            from = m_tracks.front().first;
        startSound(from);
        report();
    }

    void pause() override
    {
        if (m_mode == Mode::Playing && m_sink) {
            m_here = currentSector();
            m_sink->suspend();
            m_mode = Mode::Paused;
        }
        report();
    }

    void stop() override
    {
        if (m_mode == Mode::Playing || m_mode == Mode::Paused)
            m_here = currentSector();
        stopSound();
        m_mode = Mode::Stopped;
        report();
    }

    void next() override
    {
        if (!m_tracks.empty()) {
            const int index = trackIndex(currentSector());
            if (index + 1 < int(m_tracks.size()))
                moveTo(m_tracks[index + 1].first);
        }
        report();
    }

    void previous() override
    {
        if (!m_tracks.empty()) {
            const lsn_t here = currentSector();
            int index = trackIndex(here);
            if (here == m_tracks[index].first && index > 0)
                --index;
            moveTo(m_tracks[index].first);
        }
        report();
    }

    void eject() override
    {
        stopSound();
        m_mode = Mode::Stopped;
        if (m_cdio) {
            if (m_image)
                cdio_destroy(m_cdio);  // an image has no tray: its disc is gone
            else
                cdio_eject_media(&m_cdio);
            m_cdio = nullptr;
        }
        m_tracks.clear();
        report();
    }

private:
    void report()
    {
        QMetaObject::invokeMethod(
            this, [this] { emit notify(); }, Qt::QueuedConnection);
    }

    void readTable()
    {
        m_tracks.clear();
        if (!m_cdio)
            return;
        const track_t first = cdio_get_first_track_num(m_cdio);
        const track_t count = cdio_get_num_tracks(m_cdio);
        if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
            return;
        for (track_t n = first; n < first + count && m_tracks.size() < 99; ++n) {
            if (cdio_get_track_format(m_cdio, n) != TRACK_FORMAT_AUDIO)
                continue;
            const lsn_t a = cdio_get_track_lsn(m_cdio, n);
            const lsn_t b = cdio_get_track_last_lsn(m_cdio, n);
            if (a != CDIO_INVALID_LSN && b != CDIO_INVALID_LSN && b >= a)
                m_tracks.push_back({int(m_tracks.size()) + 1, a, b});
        }
        m_here = m_tracks.empty() ? 0 : m_tracks.front().first;
        m_mode = Mode::Stopped;
    }

    void reopenDrive()
    {
        m_cdio = cdio_open(m_path.toLocal8Bit().constData(), DRIVER_DEVICE);
        readTable();
    }

    lsn_t discEnd() const { return m_tracks.empty() ? 0 : m_tracks.back().last + 1; }

    int trackIndex(lsn_t sector) const
    {
        int index = 0;
        for (int i = 0; i < int(m_tracks.size()); ++i)
            if (sector >= m_tracks[i].first)
                index = i;
        return index;
    }

    lsn_t currentSector()
    {
        if (m_mode == Mode::Playing && m_sink) {
            const qint64 played = m_sink->processedUSecs() * SectorsPerSecond / 1000000;
            return std::min<lsn_t>(m_playedFrom + lsn_t(played), discEnd() - 1);
        }
        return m_here;
    }

    Packed packed(lsn_t sector) const
    {
        const Track& t = m_tracks[trackIndex(sector)];
        const int into = std::max(0, int(sector - t.first));
        const int seconds = into / SectorsPerSecond;
        return Packed(t.number) | Packed(seconds / 60) << 8 | Packed(seconds % 60) << 16 |
               Packed(into % SectorsPerSecond) << 24;
    }

    lsn_t sectorOf(Packed position) const
    {
        if (m_tracks.empty())
            return 0;
        const int track = std::clamp(int(position & 0xFF), 1, int(m_tracks.size()));
        const int minutes = int(position >> 8 & 0xFF);
        const int seconds = int(position >> 16 & 0xFF);
        const int frames = int(position >> 24 & 0xFF);
        const Track& t = m_tracks[track - 1];
        return std::min<lsn_t>(t.first + (minutes * 60 + seconds) * SectorsPerSecond + frames, t.last);
    }

    void moveTo(lsn_t sector)
    {
        if (m_mode == Mode::Playing)
            startSound(sector);
        else {
            if (m_mode == Mode::Paused) {
                stopSound();
                m_mode = Mode::Stopped;
            }
            m_here = sector;
        }
    }

    void startSound(lsn_t from)
    {
        stopSound();
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull())
            throw TessalyError(QStringLiteral("No audio output device is available: the disc cannot be played"));
        QAudioFormat format;
        format.setSampleRate(44100);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!output.isFormatSupported(format))
            throw TessalyError(QStringLiteral("The audio output device cannot play CD audio"));
        m_sink = std::make_unique<QAudioSink>(output, format);
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, this,
                         [this](QAudio::State state) { soundStateChanged(state); });
        m_source.start(m_cdio, from, discEnd());
        m_playedFrom = from;
        m_here = from;
        m_mode = Mode::Playing;
        m_sink->start(&m_source);
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            stopSound();
            m_mode = Mode::Stopped;
            throw TessalyError(QStringLiteral("The audio output device cannot be opened: the disc cannot be played"));
        }
    }

    void stopSound()
    {
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->stop();
            m_sink.reset();
        }
    }

    void soundStateChanged(QAudio::State state)
    {
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError && m_mode == Mode::Playing) {
            // The output went away under the sound (the sound server ended):
            // the player stops in the track it was playing instead of
            // pretending to play on.
            m_here = currentSector();
            stopLater();
            return;
        }
        if (state != QAudio::IdleState || m_mode != Mode::Playing || !m_source.atEnd())
            return;
        // Played to the end of the disc.
        m_here = discEnd() - 1;
        stopLater();
    }

    // Stops once the sink's signal has returned: the sink must not be
    // destroyed inside its own state change.
    void stopLater()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                stopSound();
                m_mode = Mode::Stopped;
                emit notify();
            },
            Qt::QueuedConnection);
    }

    CdIo_t* m_cdio = nullptr;
    bool m_image = false;
    QString m_path;
    std::vector<Track> m_tracks;
    Mode m_mode = Mode::Open;
    lsn_t m_here = 0;        // the position while not playing
    lsn_t m_playedFrom = 0;  // where the sound now playing started
    lsn_t m_start = 0;
    bool m_startSet = false;
    SectorSource m_source;
    std::unique_ptr<QAudioSink> m_sink;
};

}  // namespace

std::unique_ptr<Device> openDrive(QObject* parent)
{
    cdio_init();
    char* name = cdio_get_default_device(nullptr);
    if (!name)
        throw TessalyError(QStringLiteral("Cannot open the CD audio device: this machine has no CD drive"));
    const QString drive = QString::fromLocal8Bit(name);
    std::free(name);
    CdIo_t* cdio = cdio_open(drive.toLocal8Bit().constData(), DRIVER_DEVICE);
    // A drive without a disc opens nothing yet; the device then reports Open.
    return std::make_unique<CdioDevice>(cdio, false, drive, parent);
}

namespace {

// Whether the sheet's TRACK lines number the tracks 1, 2, 3 and on, as every
// disc is numbered, up to the 99 a disc can hold. libcdio writes past its
// table of tracks for sheets that begin at a high number (a fuzzed sheet found
// it), and numbers the tracks from the first whatever the later lines say.
bool tracksNumberedFromOne(const QByteArray& sheet)
{
    int expected = 1;
    for (const QByteArray& line : sheet.split('\n')) {
        const QByteArrayList words = line.simplified().split(' ');
        if (words.size() < 2 || words[0].compare("TRACK", Qt::CaseInsensitive) != 0)
            continue;
        bool number = false;
        const int track = words[1].toInt(&number);
        if (!number || track != expected || track > 99)
            return false;
        ++expected;
    }
    return true;
}

// A sheet is a few lines of text; anything larger is no sheet.
constexpr qint64 LargestSheet = 1 << 20;

}  // namespace

std::unique_ptr<Device> openImage(const QString& cuePath, QObject* parent)
{
    cdio_init();
    if (!QFileInfo(cuePath).isFile())
        throw TessalyError(QStringLiteral("Cannot open the disc image %1").arg(cuePath));
    QFile sheet(cuePath);
    if (!sheet.open(QIODevice::ReadOnly))
        throw TessalyError(QStringLiteral("Cannot open the disc image %1").arg(cuePath));
    if (sheet.size() > LargestSheet || !tracksNumberedFromOne(sheet.read(LargestSheet)))
        throw TessalyError(QStringLiteral("Cannot read the disc image %1").arg(cuePath));
    sheet.close();
    CdIo_t* cdio = cdio_open(QFile::encodeName(cuePath).constData(), DRIVER_BINCUE);
    if (!cdio)
        throw TessalyError(QStringLiteral("Cannot read the disc image %1").arg(cuePath));
    auto device = std::make_unique<CdioDevice>(cdio, true, cuePath, parent);
    if (device->trackCount() == 0)
        throw TessalyError(QStringLiteral("The disc image %1 holds no audio track").arg(cuePath));
    return device;
}

}  // namespace CdAudio
