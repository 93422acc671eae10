#include "platform/system/ProgramStarter.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

QStringList absolutePathFolders(const QByteArray& pathValue)
{
    QStringList folders;
    for (const QByteArray& entry : pathValue.split(':')) {
        if (entry.startsWith('/'))
            folders << QFile::decodeName(entry);
    }
    return folders;
}

QByteArray withoutRelativeEntries(const QByteArray& pathValue)
{
    QList<QByteArray> kept;
    for (const QByteArray& entry : pathValue.split(':')) {
        if (entry.startsWith('/'))
            kept << entry;
    }
    return kept.join(':');
}

void dropRelativePathEntries()
{
    if (qEnvironmentVariableIsSet("PATH"))
        qputenv("PATH", withoutRelativeEntries(qgetenv("PATH")));
}

QString findProgram(const QString& name, const QByteArray& pathValue)
{
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return {};
    for (const QString& folder : absolutePathFolders(pathValue)) {
        const QString candidate = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
        const QByteArray native = QFile::encodeName(candidate);
        struct stat info {};
        if (::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(native.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

namespace {

class SystemProgramStarter final : public ProgramStarter {
public:
    QString find(const QString& name) override { return findProgram(name, qgetenv("PATH")); }

    bool start(const QString& program, const QStringList& arguments) override
    {
        if (!program.startsWith(u'/'))
            return false;
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // What the started program runs in its turn is found the same way.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (environment.contains(QStringLiteral("PATH")))
            environment.insert(QStringLiteral("PATH"), QFile::decodeName(withoutRelativeEntries(qgetenv("PATH"))));
        process.setProcessEnvironment(environment);
        return process.startDetached();
    }
};

ProgramStarter*& installed()
{
    static ProgramStarter* starter = nullptr;
    return starter;
}

}  // namespace

ProgramStarter& programStarter()
{
    static SystemProgramStarter system;
    return installed() ? *installed() : system;
}

void setProgramStarter(ProgramStarter* starter)
{
    installed() = starter;
}
