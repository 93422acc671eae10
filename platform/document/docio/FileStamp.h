#pragma once
// What identifies a file's content at one moment without reading it: the file
// (device and inode), its size and its modification time. Another program that
// rewrites the file or puts another one in its place changes the stamp.

#include <QString>
#include <QtGlobal>

struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;  // since the epoch

    bool operator==(const FileStamp&) const = default;
};

// The stamp of an open file; no stamp when the descriptor cannot be asked.
FileStamp fileStampOf(int descriptor);
// The stamp of a file by its name (links followed); no stamp when it is missing.
FileStamp fileStampOf(const QString& path);
