#pragma once
// Starting other programs: found on PATH and started detached with their
// arguments as a list, never through a shell. Tests install their own starter.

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
