#include "accessories/EditorLauncher.h"

#include "platform/system/DesktopPrograms.h"
#include "platform/system/ProgramStarter.h"

QStringList plainTextEditorNames()
{
    return textEditorPrograms();
}

QString findPlainTextEditor()
{
    for (const QString& name : plainTextEditorNames()) {
        const QString program = programStarter().find(name);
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
    programStarter().start(program, path.isEmpty() ? QStringList() : QStringList{path});
}
