#pragma once
// Starting other programs: found in the absolute folders of PATH and started
// detached by their full paths, with their arguments as a list, never through
// a shell. Tests install their own starter.

#include <QByteArray>
#include <QString>
#include <QStringList>

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // The full path of the program `name` on PATH, or empty when it is not there.
    virtual QString find(const QString& name) = 0;
    // Starts `program` (a full path) without waiting for it; false when it could not start.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};

// The starter in use: the system's unless a test installed another.
ProgramStarter& programStarter();
// nullptr puts the system's starter back.
void setProgramStarter(ProgramStarter* starter);

// The folders of a PATH value that programs are looked up in: the absolute
// ones, in order. A relative entry ("." or an empty one, which means ".")
// would find a program in whatever folder the process happens to be in.
QStringList absolutePathFolders(const QByteArray& pathValue);

// The PATH value without its relative entries, for the programs started.
QByteArray withoutRelativeEntries(const QByteArray& pathValue);

// Takes the relative entries out of the process's own PATH, for the
// libraries that start programs of their own (the D-Bus library starts
// dbus-launch through PATH); once at start, before any of them runs.
void dropRelativePathEntries();

// The full path of the executable regular file `name` in the first of those
// folders that holds one; empty when none does or `name` is not a bare name.
QString findProgram(const QString& name, const QByteArray& pathValue);
