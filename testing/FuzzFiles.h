#pragma once
// For fuzz targets of readers that take a path: the input written to a file
// in a folder of this process (in memory where /dev/shm exists).

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>

namespace FuzzFiles {

inline QString folder()
{
    // Kept until after the exit handler that removes the folder.
    static const QString* const path = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto* dir = new QString(QStringLiteral("%1/tessaly-fuzz-%2").arg(base).arg(::getpid()));
        QDir().mkpath(*dir);
        std::atexit([] { QDir(folder()).removeRecursively(); });
        return dir;
    }();
    return *path;
}

// Writes the bytes to the named file of the folder and returns its path.
inline QString put(const QString& name, const QByteArray& bytes)
{
    const QString path = folder() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

inline void remove(const QString& name)
{
    QFile::remove(folder() + u'/' + name);
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace FuzzFiles
