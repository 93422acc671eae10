#include "platform/media/CdAudio.h"

#include "platform/Errors.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QStringList>
#include <QTemporaryDir>

#include <cdio/cdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace CdAudio {

namespace {

constexpr int SectorsPerSecond = 75;
constexpr int SectorBytes = CDIO_CD_FRAMESIZE_RAW;  // 2352: 588 stereo 16-bit samples

// Hands the sink the disc's audio, read sector by sector from libcdio. One
// source serves one sound: a jump or a stop ends both, so nothing read ahead
// for the old position is played at the new one. Unbuffered, so that the
// only audio read ahead is the sink's own.
class SectorSource : public QIODevice {
public:
    SectorSource(CdIo_t* cdio, lsn_t from, lsn_t end) : m_cdio(cdio), m_next(from), m_end(end)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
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

// A file descriptor, closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// What libcdio reads a disc image from: a copy of the sheet in a folder of
// this program's own, whose data file is a link to the data file the sheet
// names, as this program opened and checked it. libcdio left to itself reads
// a data file named after the sheet (not the one the sheet gives), and it
// would wait for ever in the open of a FIFO.
struct ImageFiles {
    QTemporaryDir folder;
    Descriptor data;
    lsn_t dataSectors = 0;  // whole sectors in the data file
};

struct Track {
    int number;
    lsn_t first;
    lsn_t last;
};

// The audio tracks of the disc, numbered from 1 as the player counts them
// (data tracks left out).
std::vector<Track> readTracks(CdIo_t* cdio)
{
    std::vector<Track> tracks;
    if (!cdio)
        return tracks;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        return tracks;
    for (int n = first; n < first + count && n <= CDIO_CD_MAX_TRACKS; ++n) {
        if (cdio_get_track_format(cdio, track_t(n)) != TRACK_FORMAT_AUDIO)
            continue;
        const lsn_t a = cdio_get_track_lsn(cdio, track_t(n));
        const lsn_t b = cdio_get_track_last_lsn(cdio, track_t(n));
        if (a != CDIO_INVALID_LSN && b != CDIO_INVALID_LSN && b >= a)
            tracks.push_back({int(tracks.size()) + 1, a, b});
    }
    return tracks;
}

// The first audio track of an image that does not lie wholly inside its data
// file, by the disc's own numbering; 0 when every one does.
int firstTrackPastTheData(CdIo_t* cdio, lsn_t dataSectors)
{
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        return 0;
    for (int n = first; n < first + count && n <= CDIO_CD_MAX_TRACKS; ++n) {
        if (cdio_get_track_format(cdio, track_t(n)) != TRACK_FORMAT_AUDIO)
            continue;
        const lsn_t a = cdio_get_track_lsn(cdio, track_t(n));
        const lsn_t b = cdio_get_track_last_lsn(cdio, track_t(n));
        if (a != CDIO_INVALID_LSN && b != CDIO_INVALID_LSN && (a >= dataSectors || b >= dataSectors || b < a))
            return n;
    }
    return 0;
}

class CdioDevice : public Device {
public:
    CdioDevice(CdIo_t* cdio, std::unique_ptr<ImageFiles> image, QString source, QObject* parent)
        : Device(parent),
          m_cdio(cdio),
          m_image(std::move(image)),
          m_isImage(m_image != nullptr),
          m_path(std::move(source))
    {
        setTable(readTracks(m_cdio));
    }
    ~CdioDevice() override
    {
        // The window may go without stopping the device; the sound stops with
        // the device, which is released here.
        stopSound();
        if (m_cdio)
            cdio_destroy(m_cdio);
    }

    Mode mode() override
    {
        if (!m_cdio && !m_isImage)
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
        m_ended = false;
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
        if (m_ended || from >= discEnd())
            from = m_tracks.front().first;  // played to its end: the disc starts again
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
            if (m_isImage)
                cdio_destroy(m_cdio);  // an image has no tray: its disc is gone
            else
                cdio_eject_media(&m_cdio);
            m_cdio = nullptr;
        }
        m_image.reset();
        m_tracks.clear();
        report();
    }

private:
    void report()
    {
        QMetaObject::invokeMethod(
            this, [this] { emit notify(); }, Qt::QueuedConnection);
    }

    void setTable(std::vector<Track> tracks)
    {
        m_tracks = std::move(tracks);
        m_here = m_tracks.empty() ? 0 : m_tracks.front().first;
        m_mode = Mode::Stopped;
    }

    void reopenDrive()
    {
        m_cdio = cdio_open(m_path.toLocal8Bit().constData(), DRIVER_DEVICE);
        setTable(readTracks(m_cdio));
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
            m_ended = false;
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
        m_source = std::make_unique<SectorSource>(m_cdio, from, discEnd());
        m_ended = false;
        m_playedFrom = from;
        m_here = from;
        m_mode = Mode::Playing;
        m_sink->start(m_source.get());
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            stopSound();
            m_mode = Mode::Stopped;
            throw TessalyError(QStringLiteral("The audio output device cannot be opened: the disc cannot be played"));
        }
    }

    // Ends the sound with whatever the sink and its source hold of it.
    void stopSound()
    {
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->reset();
            m_sink->stop();
            m_sink.reset();
        }
        m_source.reset();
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
        if (state != QAudio::IdleState || m_mode != Mode::Playing || !m_source || !m_source->atEnd())
            return;
        // Played to the end of the disc.
        m_here = discEnd() - 1;
        m_ended = true;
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
    std::unique_ptr<ImageFiles> m_image;  // what m_cdio reads an image from
    bool m_isImage = false;
    QString m_path;
    std::vector<Track> m_tracks;
    Mode m_mode = Mode::Open;
    lsn_t m_here = 0;        // the position while not playing
    lsn_t m_playedFrom = 0;  // where the sound now playing started
    lsn_t m_start = 0;
    bool m_startSet = false;
    bool m_ended = false;  // played to the end of the disc, and not moved since
    std::unique_ptr<SectorSource> m_source;
    std::unique_ptr<QAudioSink> m_sink;  // reads m_source: declared after it, so that it goes first
};

// libcdio is made ready once: every further call writes a warning on the
// standard output.
void readyLibcdio()
{
    static const bool ready = cdio_init();
    Q_UNUSED(ready);
}

}  // namespace

std::unique_ptr<Device> openDrive(QObject* parent)
{
    readyLibcdio();
    char* name = cdio_get_default_device(nullptr);
    if (!name)
        throw TessalyError(QStringLiteral("Cannot open the CD audio device: this machine has no CD drive"));
    const QString drive = QString::fromLocal8Bit(name);
    std::free(name);
    CdIo_t* cdio = cdio_open(drive.toLocal8Bit().constData(), DRIVER_DEVICE);
    // A drive without a disc opens nothing yet; the device then reports Open.
    return std::make_unique<CdioDevice>(cdio, nullptr, drive, parent);
}

namespace {

// Whether the sheet's TRACK lines number the tracks 1, 2, 3 and on, as every
// disc is numbered, up to the 99 a disc can hold. libcdio writes past its
// table of tracks for sheets that begin at a high number (a fuzzed sheet found
// it), and numbers the tracks from the first whatever the later lines say.
bool tracksNumberedFromOne(const QByteArrayList& lines)
{
    int expected = 1;
    for (const QByteArray& line : lines) {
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

bool holdsATrack(const QByteArrayList& lines)
{
    return std::any_of(lines.begin(), lines.end(),
                       [](const QByteArray& line) { return line.simplified().toUpper().startsWith("TRACK "); });
}

// Whether every time of the sheet (INDEX, PREGAP, POSTGAP) is minutes,
// seconds and frames of a disc: libcdio reads the numbers into an int
// unchecked, and a time of many digits overflows it.
bool timesWellFormed(const QByteArrayList& lines)
{
    for (const QByteArray& line : lines) {
        const QByteArrayList words = line.simplified().split(' ');
        const QByteArray keyword = words.value(0).toUpper();
        QByteArray time;
        if (keyword == "INDEX")
            time = words.value(2);
        else if (keyword == "PREGAP" || keyword == "POSTGAP")
            time = words.value(1);
        else
            continue;
        const QByteArrayList parts = time.split(':');
        if (parts.size() != 3)
            return false;
        const int limits[] = {999, 59, 74};
        for (int i = 0; i < 3; ++i) {
            bool number = false;
            const int value = parts[i].toInt(&number);
            if (!number || parts[i].size() > 3 || value < 0 || value > limits[i])
                return false;
        }
    }
    return true;
}

// A sheet is a few lines of text; anything larger is no sheet.
constexpr qint64 LargestSheet = 1 << 20;

bool startsWithWord(const QByteArray& line, const char* word)
{
    const QByteArray trimmed = line.trimmed();
    const qsizetype n = qsizetype(std::strlen(word));
    return trimmed.size() > n && trimmed.left(n).compare(word, Qt::CaseInsensitive) == 0 &&
           std::isspace(static_cast<unsigned char>(trimmed[n]));
}

// A FILE line: FILE "name" TYPE, the quotes needed only for a name with blanks.
struct DataFileLine {
    qsizetype index = -1;  // among the sheet's lines
    QByteArray name;
    QByteArray type;
};

std::optional<DataFileLine> parseDataFileLine(qsizetype index, const QByteArray& line)
{
    QByteArray rest = line.trimmed().mid(4).trimmed();
    DataFileLine file;
    file.index = index;
    if (rest.startsWith('"')) {
        const qsizetype end = rest.indexOf('"', 1);
        if (end < 0)
            return std::nullopt;
        file.name = rest.mid(1, end - 1);
        rest = rest.mid(end + 1);
    } else {
        const QByteArrayList words = rest.simplified().split(' ');
        file.name = words.value(0);
        rest = rest.mid(file.name.size());
    }
    file.type = rest.simplified();
    if (file.name.isEmpty() || file.name.contains('\0') || file.type.isEmpty())
        return std::nullopt;
    return file;
}

// Opens a file for reading only when it is a regular file. The open does not
// wait: an ordinary open of a FIFO waits until some program writes into it.
// On failure, why says what stood in the way.
Descriptor openRegularFile(const QString& path, QString& why)
{
    Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return fd;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        why = QStringLiteral("not a regular file");
        return Descriptor();
    }
    return fd;
}

// Whether a FILE line's name is an absolute name of Windows: one on a drive
// (C:\rips\x.bin) or from the root of a drive or a share (\rips\x.bin).
bool isWindowsAbsolute(const QString& name)
{
    if (name.startsWith(u'\\'))
        return true;
    return name.size() > 2 && name[0].isLetter() && name[1] == u':' && (name[2] == u'\\' || name[2] == u'/');
}

// The path of the data file a FILE line names, relative to the sheet's folder.
// Sheets made on Windows part folders with backslashes, name files in any
// case, and may give a path of the machine they were made on: where no file
// has the name as written, each part of it is the one entry of its folder that
// has the name in another case, and a Windows path stands for the file of its
// name beside the sheet. Raises the program's error when a part matches more
// than one entry; a part that matches none leaves the name as written, which
// the open then reports.
QString dataFilePath(const QString& cuePath, const QByteArray& named)
{
    QString name = QFile::decodeName(named);
    const bool windowsAbsolute = isWindowsAbsolute(name);
    name.replace(u'\\', u'/');
    if (windowsAbsolute)
        name = name.mid(name.lastIndexOf(u'/') + 1);
    const QDir sheetFolder = QFileInfo(cuePath).absoluteDir();
    const QString written = QDir::cleanPath(sheetFolder.absoluteFilePath(name));
    struct stat status {};
    if (::lstat(QFile::encodeName(written).constData(), &status) == 0)
        return written;

    QString at = name.startsWith(u'/') ? QStringLiteral("/") : sheetFolder.absolutePath();
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        const QString exact = QDir(at).filePath(part);
        if (part == u"." || part == u".." || ::lstat(QFile::encodeName(exact).constData(), &status) == 0) {
            at = QDir::cleanPath(exact);
            continue;
        }
        QStringList same;
        const QStringList entries =
            QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(same),
                     [&part](const QString& entry) { return entry.compare(part, Qt::CaseInsensitive) == 0; });
        if (same.isEmpty())
            return written;
        if (same.size() > 1)
            throw TessalyError(QStringLiteral("Cannot open the data file %1 of the disc image %2 (more than one file "
                                              "has that name in another case)")
                                   .arg(written, cuePath));
        at = QDir(at).filePath(same.constFirst());
    }
    return at;
}

QByteArray readSheet(const QString& cuePath)
{
    QString why;
    const Descriptor fd = openRegularFile(cuePath, why);
    if (fd.get() < 0)
        throw TessalyError(QStringLiteral("Cannot open the disc image %1").arg(cuePath));
    QByteArray sheet;
    char block[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw TessalyError(QStringLiteral("Cannot open the disc image %1").arg(cuePath));
        if (n == 0)
            break;
        sheet.append(block, n);
        if (sheet.size() > LargestSheet)
            throw TessalyError(QStringLiteral("Cannot read the disc image %1").arg(cuePath));
    }
    return sheet;
}

}  // namespace

std::unique_ptr<Device> openImage(const QString& cuePath, QObject* parent)
{
    readyLibcdio();
    QByteArray sheet = readSheet(cuePath);
    if (sheet.startsWith("\xEF\xBB\xBF"))
        sheet.remove(0, 3);  // the UTF-8 mark some programs begin their sheets with
    QByteArrayList lines = sheet.split('\n');
    if (!tracksNumberedFromOne(lines) || !timesWellFormed(lines))
        throw TessalyError(QStringLiteral("Cannot read the disc image %1").arg(cuePath));
    // libcdio takes a sheet without tracks for a disc of none, and writes
    // before its table of tracks setting it up.
    if (!holdsATrack(lines))
        throw TessalyError(QStringLiteral("The disc image %1 holds no audio track").arg(cuePath));

    std::vector<DataFileLine> files;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!startsWithWord(lines[i], "FILE"))
            continue;
        const std::optional<DataFileLine> file = parseDataFileLine(i, lines[i]);
        if (!file)
            throw TessalyError(QStringLiteral("Cannot read the disc image %1").arg(cuePath));
        files.push_back(*file);
    }
    if (files.empty())
        throw TessalyError(QStringLiteral("The disc image %1 names no data file").arg(cuePath));
    if (files.size() > 1)
        throw TessalyError(
            QStringLiteral("The disc image %1 names more than one data file; only one can be played").arg(cuePath));
    const DataFileLine& file = files.front();
    const QString dataPath = dataFilePath(cuePath, file.name);
    if (file.type.compare("BINARY", Qt::CaseInsensitive) != 0)
        throw TessalyError(QStringLiteral("The data file %1 of the disc image %2 is of type %3: only BINARY data "
                                          "can be played")
                               .arg(dataPath, cuePath, QString::fromLatin1(file.type)));

    auto image = std::make_unique<ImageFiles>();
    QString why;
    image->data = openRegularFile(dataPath, why);
    if (image->data.get() < 0)
        throw TessalyError(
            QStringLiteral("Cannot open the data file %1 of the disc image %2 (%3)").arg(dataPath, cuePath, why));
    struct stat status {};
    if (::fstat(image->data.get(), &status) != 0)
        throw TessalyError(QStringLiteral("Cannot open the data file %1 of the disc image %2").arg(dataPath, cuePath));
    image->dataSectors = lsn_t(std::min<off_t>(status.st_size / SectorBytes, std::numeric_limits<lsn_t>::max()));

    // The copy names the link as its data file. CD-Text files are left out:
    // the player shows no CD-Text, and libcdio would open them unchecked.
    if (!image->folder.isValid())
        throw TessalyError(QStringLiteral("Cannot read the disc image %1").arg(cuePath));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == file.index)
            lines[i] = "FILE \"disc.bin\" BINARY";
        else if (startsWithWord(lines[i], "CDTEXTFILE"))
            lines[i] = "REM";
    }
    const QString copy = image->folder.filePath(QStringLiteral("disc.cue"));
    const QByteArray link = QFile::encodeName(image->folder.filePath(QStringLiteral("disc.bin")));
    const QByteArray target = "/proc/self/fd/" + QByteArray::number(image->data.get());
    QFile copied(copy);
    if (!copied.open(QIODevice::WriteOnly) || copied.write(lines.join('\n')) < 0 || !copied.flush() ||
        ::symlink(target.constData(), link.constData()) != 0)
        throw TessalyError(QStringLiteral("Cannot read the disc image %1").arg(cuePath));
    copied.close();

    CdIo_t* cdio = cdio_open(QFile::encodeName(copy).constData(), DRIVER_BINCUE);
    if (!cdio)
        throw TessalyError(QStringLiteral("Cannot read the disc image %1").arg(cuePath));
    // A data file cut short (an unfinished copy) leaves the tracks past its
    // end without sound: the image is refused rather than played as silence.
    if (const int track = firstTrackPastTheData(cdio, image->dataSectors)) {
        cdio_destroy(cdio);
        throw TessalyError(QStringLiteral("The data file %1 ends before the end of track %2 of the disc image %3")
                               .arg(dataPath)
                               .arg(track)
                               .arg(cuePath));
    }
    auto device = std::make_unique<CdioDevice>(cdio, std::move(image), cuePath, parent);
    if (device->trackCount() == 0)
        throw TessalyError(QStringLiteral("The disc image %1 holds no audio track").arg(cuePath));
    return device;
}

}  // namespace CdAudio
