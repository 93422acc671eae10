#include "platform/document/docio/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

FileStamp stampFrom(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace

FileStamp fileStampOf(int descriptor)
{
    struct stat st {};
    if (::fstat(descriptor, &st) != 0)
        return {};
    return stampFrom(st);
}

FileStamp fileStampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampFrom(st);
}
