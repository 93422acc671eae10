#include "tools/ProgramLauncher.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/system/ProgramStarter.h"

bool launch(QWidget* parent, LaunchTable::Command command)
{
    const LaunchTable::Equivalent equivalent =
        LaunchTable::equivalent(QString::fromLatin1(LaunchTable::row(command).commandLine));
    ProgramStarter& starter = programStarter();
    for (const LaunchTable::Candidate& candidate : equivalent.candidates) {
        const QString path = starter.find(candidate.program);
        if (path.isEmpty())
            continue;
        if (starter.start(path, candidate.arguments))
            return true;
        Dialogs::notice(parent, QStringLiteral("%1 could not be started.").arg(path));
        return false;
    }
    Dialogs::notice(parent, LaunchTable::notFoundMessage(equivalent));
    return false;
}
