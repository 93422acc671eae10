#include "accessories/FolderListing.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

QString decodedFileName(const QByteArray& nativeName)
{
    return QString::fromUtf8(nativeName);
}

QByteArray nativeChild(const QByteArray& nativeFolder, const QByteArray& nativeName)
{
    return nativeFolder.endsWith('/') ? nativeFolder + nativeName : nativeFolder + '/' + nativeName;
}

namespace {

bool byName(const FolderEntry& a, const FolderEntry& b)
{
    const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a.nativeName < b.nativeName;
}

}  // namespace

FolderListing listFolder(const QByteArray& nativeFolder)
{
    FolderListing listing;
    DIR* dir = ::opendir(nativeFolder.constData());
    if (!dir)
        return listing;
    listing.readable = true;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        unsigned char type = entry->d_type;
        // Links are followed; file systems that do not tell the type are asked.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(dirFd, entry->d_name, &info, 0) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            listing.folders.append({decodedFileName(name), name});
        else if (type == DT_REG)
            listing.files.append({decodedFileName(name), name});
    }
    ::closedir(dir);
    std::sort(listing.folders.begin(), listing.folders.end(), byName);
    std::sort(listing.files.begin(), listing.files.end(), byName);
    return listing;
}
