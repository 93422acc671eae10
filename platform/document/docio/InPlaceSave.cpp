#include "platform/document/docio/InPlaceSave.h"

#include "platform/Errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

constexpr qint64 kPiece = 1 << 20;
const QByteArray kNoteHeader = "Tessaly: the content of a file from before a save into it\n";

QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(path);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

int openRetrying(const QByteArray& name, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(name.constData(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min(size, kPiece)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Copies what is left to read of `from` to `to`; false on any failure.
bool copyAll(int from, int to)
{
    QByteArray buffer(int(kPiece), Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(to, buffer.constData(), got))
            return false;
    }
}

bool syncFolder(const QString& folder)
{
    const Descriptor fd(openRetrying(nativeName(folder), O_RDONLY | O_DIRECTORY));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

struct Digest {
    qint64 size = -1;
    QByteArray sha256;  // hexadecimal
};

Digest digestOf(QByteArrayView bytes)
{
    return {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()};
}

std::optional<Digest> digestOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return Digest{file.size(), hash.result().toHex()};
}

struct Note {
    QString file;
    Digest next;  // of the content the save was writing
};

QByteArray noteText(const Note& note)
{
    return kNoteHeader + "file " + nativeName(note.file).toBase64() + "\nsize " + QByteArray::number(note.next.size) +
           "\nsha256 " + note.next.sha256 + '\n';
}

std::optional<Note> readNote(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return std::nullopt;
    const QByteArray text = file.readAll();
    if (!text.startsWith(kNoteHeader))
        return std::nullopt;
    Note note;
    bool sized = false;
    for (const QByteArray& line : text.mid(kNoteHeader.size()).split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        const QByteArray key = line.left(blank), value = line.mid(blank + 1);
        if (key == "file")
            note.file = QFile::decodeName(QByteArray::fromBase64(value));
        else if (key == "size")
            note.next.size = value.toLongLong(&sized);
        else if (key == "sha256")
            note.next.sha256 = value;
    }
    if (note.file.isEmpty() || !sized || note.next.sha256.size() != 64)
        return std::nullopt;
    return note;
}

// Writes a small file whole, under its final name only once it is synced.
bool writeSynced(const QString& path, const QByteArray& bytes)
{
    const QString part = path + QStringLiteral(".part");
    {
        const Descriptor fd(openRetrying(nativeName(part), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        if (!fd.valid() || !writeAll(fd.get(), bytes.constData(), bytes.size()) || ::fsync(fd.get()) != 0) {
            QFile::remove(part);
            return false;
        }
    }
    if (::rename(nativeName(part).constData(), nativeName(path).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return syncFolder(QFileInfo(path).absolutePath());
}

QString cannotKeepMessage(const QString& path, const QString& folder)
{
    return QStringLiteral(
               "File %1 can only be written in place, and its old content could not be kept in %2 first; "
               "nothing was written")
        .arg(path, folder);
}

// The copy of the file's old content and its note, kept while the file is
// written; the copy stays locked by this process until then.
class KeptCopy {
public:
    KeptCopy(const QString& path, int target, const Digest& next)
    {
        const QString folder = InPlaceSave::keptCopiesFolder();
        const QString id = QStringLiteral("%1-%2")
                               .arg(QDateTime::currentMSecsSinceEpoch(), 14, 10, QChar(u'0'))
                               .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
        m_copy = folder + u'/' + id + QStringLiteral(".copy");
        m_note = folder + u'/' + id + QStringLiteral(".note");
        if (!QDir().mkpath(folder))
            throw TessalyError(cannotKeepMessage(path, folder));
        m_fd = openRetrying(nativeName(m_copy), O_RDWR | O_CREAT | O_EXCL, 0600);
        const bool kept = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0 && ::lseek(target, 0, SEEK_SET) == 0 &&
                          copyAll(target, m_fd) && ::fsync(m_fd) == 0 && writeSynced(m_note, noteText({path, next}));
        if (!kept) {
            drop();
            if (m_fd >= 0)
                ::close(m_fd);
            throw TessalyError(cannotKeepMessage(path, folder));
        }
    }
    KeptCopy(const KeptCopy&) = delete;
    KeptCopy& operator=(const KeptCopy&) = delete;
    ~KeptCopy()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The new content is in the file: the copy is no longer needed. The note
    // goes first, so that a copy alone (ignored later) is all a crash leaves.
    void drop()
    {
        QFile::remove(m_note);
        QFile::remove(m_copy);
    }

private:
    QString m_copy, m_note;
    int m_fd = -1;
};

// Writes all of `bytes` over the open file from its start and cuts it there.
bool overwrite(int fd, QByteArrayView bytes)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes.data(), bytes.size()) &&
           ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
}

bool sameContent(const QString& a, const QString& b)
{
    const std::optional<Digest> first = digestOfFile(a), second = digestOfFile(b);
    return first && second && first->size == second->size && first->sha256 == second->sha256;
}

}  // namespace

namespace InPlaceSave {

QString keptCopiesFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/tessaly/kept");
}

void write(const QString& path, QByteArrayView bytes)
{
    const Descriptor fd(openRetrying(nativeName(path), O_RDWR));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw TessalyError(QStringLiteral("Cannot create file %1").arg(path));
    KeptCopy kept(path, fd.get(), digestOf(bytes));
    if (!overwrite(fd.get(), bytes))
        throw TessalyError(QStringLiteral("Failed to Save Stream"));
    kept.drop();
}

std::vector<Leftover> leftovers()
{
    const QDir folder(keptCopiesFolder());
    std::vector<Leftover> found;
    const QStringList copies = folder.entryList({QStringLiteral("*.copy")}, QDir::Files, QDir::Name);
    for (const QString& name : copies) {
        Leftover leftover;
        leftover.copy = folder.filePath(name);
        leftover.note = folder.filePath(name.chopped(5) + QStringLiteral(".note"));
        // A save still running holds its copy locked.
        const Descriptor copy(openRetrying(nativeName(leftover.copy), O_RDONLY));
        if (!copy.valid() || ::flock(copy.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // A note being written when its save ended is no note.
        QFile::remove(leftover.note + QStringLiteral(".part"));
        if (!QFileInfo::exists(leftover.note)) {
            // Never complete: the file was not touched for it.
            QFile::remove(leftover.copy);
            continue;
        }
        const std::optional<Note> note = readNote(leftover.note);
        if (!note)
            continue;  // not ours to judge
        leftover.file = note->file;
        const std::optional<Digest> now = digestOfFile(note->file);
        if (now && ((now->size == note->next.size && now->sha256 == note->next.sha256) ||
                    sameContent(note->file, leftover.copy))) {
            discard(leftover);
            continue;
        }
        found.push_back(leftover);
    }
    // A note whose copy is gone has nothing left to offer.
    for (const QString& name : folder.entryList({QStringLiteral("*.note")}, QDir::Files)) {
        if (!QFileInfo::exists(folder.filePath(name.chopped(5) + QStringLiteral(".copy"))))
            QFile::remove(folder.filePath(name));
    }
    return found;
}

void restore(const Leftover& leftover)
{
    const Descriptor copy(openRetrying(nativeName(leftover.copy), O_RDONLY));
    if (!copy.valid())
        throw TessalyError(QStringLiteral("Cannot open file %1").arg(leftover.copy));
    const Descriptor fd(openRetrying(nativeName(leftover.file), O_WRONLY | O_CREAT, 0666));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw TessalyError(QStringLiteral("Cannot create file %1").arg(leftover.file));
    // Written over from the start and cut at the copy's end, so that a
    // restore cut short is still told apart from both contents next time.
    struct stat copied {};
    if (::fstat(copy.get(), &copied) != 0 || ::lseek(fd.get(), 0, SEEK_SET) != 0 || !copyAll(copy.get(), fd.get()) ||
        ::ftruncate(fd.get(), copied.st_size) != 0 || ::fsync(fd.get()) != 0)
        throw TessalyError(QStringLiteral("Failed to Save Stream"));
    discard(leftover);
}

void discard(const Leftover& leftover)
{
    QFile::remove(leftover.note);
    QFile::remove(leftover.copy);
}

}  // namespace InPlaceSave
