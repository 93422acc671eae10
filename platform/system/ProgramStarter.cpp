#include "platform/system/ProgramStarter.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

class SystemProgramStarter final : public ProgramStarter {
public:
    QString find(const QString& name) override { return QStandardPaths::findExecutable(name); }

    bool start(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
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
