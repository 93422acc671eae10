#pragma once
// What the file viewer's browser lists of a folder: its subfolders and its
// files, read with the system's own calls so that a name whose bytes are not
// UTF-8 is listed too (Qt's own listing leaves such names out). Each entry
// keeps its bytes for the system calls and a decoded name for the eye. Plain
// logic, safe to run on a worker thread.

#include <QByteArray>
#include <QList>
#include <QString>

struct FolderEntry {
    QString name;           // for display: the bytes as UTF-8, a bad sequence as U+FFFD
    QByteArray nativeName;  // the name as the file system holds it

    // Whether the name can stand for the file in Qt's calls (its bytes are UTF-8).
    bool decodes() const { return name.toUtf8() == nativeName; }
};

struct FolderListing {
    bool readable = false;
    QList<FolderEntry> folders;  // symbolic links to folders included
    QList<FolderEntry> files;    // regular files and links to them; no FIFOs, devices or sockets
};

// The folder's visible entries (a leading dot hides one), each list sorted by
// name without regard to case.
FolderListing listFolder(const QByteArray& nativeFolder);

// A native name for display.
QString decodedFileName(const QByteArray& nativeName);

// Joins a native folder and a name with one slash.
QByteArray nativeChild(const QByteArray& nativeFolder, const QByteArray& nativeName);
