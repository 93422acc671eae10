#include "platform/fileformats/TableFiles.h"

#include "platform/document/text/Text.h"
#include "platform/fileformats/TableIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace TableFiles {

namespace Io {

std::unique_ptr<FileSource> FileSource::open(const QString& path)
{
    // Without blocking: opening a FIFO for reading waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileSource>(new FileSource(fd, info.st_size));
}

FileSource::~FileSource()
{
    ::close(m_fd);
}

std::optional<QByteArray> FileSource::bytesAt(qint64 offset, qint64 length) const
{
    if (!fits(offset, length, m_size))
        return std::nullopt;
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        const ssize_t got = ::pread(m_fd, bytes.data() + done, size_t(length - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;  // an error, or the file got shorter
        done += got;
    }
    return bytes;
}

std::optional<QByteArray> BytesSource::bytesAt(qint64 offset, qint64 length) const
{
    if (!fits(offset, length, m_bytes.size()))
        return std::nullopt;
    return m_bytes.mid(offset, length);
}

QString companionFile(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString stem = info.dir().filePath(info.completeBaseName());
    const QString lower = extension.toLower();
    const QString capital = lower.left(2).toUpper() + lower.mid(2);
    for (const QString& candidate : {lower, extension.toUpper(), capital}) {
        if (QFileInfo(stem + candidate).exists())
            return stem + candidate;
    }
    return {};
}

QString expectedCompanion(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString own = info.suffix();
    const bool upper = !own.isEmpty() && own == own.toUpper();
    return info.dir().filePath(info.completeBaseName() + (upper ? extension.toUpper() : extension.toLower()));
}

}  // namespace Io

std::unique_ptr<TableReader> openTable(const QString& path)
{
    const QString suffix = Text::extensionOf(path).mid(1).toUpper();
    if (suffix == u"DBF")
        return openDbase(path);
    if (suffix == u"DB")
        return openParadox(path);
    return nullptr;
}

bool TableReader::next(Record& record)
{
    for (;;) {
        const Step read = step(record);
        if (read != Step::Skipped)
            return read == Step::Live;
    }
}

std::optional<Table> readAll(TableReader& reader)
{
    Table table{reader.fields(), {}, reader.missingMemoFile()};
    for (Record record; reader.next(record);)
        table.records << std::move(record);
    if (reader.failed())
        return std::nullopt;
    return table;
}

std::optional<Table> readTable(const QString& path)
{
    const std::unique_ptr<TableReader> reader = openTable(path);
    if (!reader)
        return std::nullopt;
    return readAll(*reader);
}

}  // namespace TableFiles
