#include "shell/ProgramOptions.h"

#include "platform/system/IniFile.h"

namespace {

const QString kAppearance = QStringLiteral("Appearance");

}  // namespace

void writeProgramOptions(const QString& settingsPath, const ProgramOptions& options)
{
    IniFile::Changes ini;
    ini.writeBool(kAppearance, QStringLiteral("Toolbar"), options.toolbar);
    ini.writeBool(kAppearance, QStringLiteral("StatusBar"), options.statusBar);
    ini.writeBool(kAppearance, QStringLiteral("Hints"), options.hints);
    writeViewerSettings(ini, options.viewer);
    IniFile(settingsPath).write(ini);
}
