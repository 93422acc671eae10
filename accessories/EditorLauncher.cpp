#include "accessories/EditorLauncher.h"

#include "platform/system/DesktopPrograms.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

ProgramStarter& starter()
{
    static ProgramStarter current;
    return current;
}

bool startProgram(const QString& program, const QStringList& arguments)
{
    if (starter())
        return starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

}  // namespace

QStringList plainTextEditorNames()
{
    return textEditorPrograms();
}

QString findPlainTextEditor()
{
    for (const QString& name : plainTextEditorNames()) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

void openInPlainTextEditor(const QString& path)
{
    const QString program = findPlainTextEditor();
    if (program.isEmpty())
        return;
    startProgram(program, path.isEmpty() ? QStringList() : QStringList{path});
}

void setProgramStarterForTesting(ProgramStarter replacement)
{
    starter() = std::move(replacement);
}
