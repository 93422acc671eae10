#include "shell/WindowSettings.h"

#include "platform/system/IniFile.h"

namespace {

const QString kAppearance = QStringLiteral("Appearance");
const QString kFormState = QStringLiteral("FormState");
const QString kFormSize = QStringLiteral("FormSize");

}  // namespace

WindowSettings readWindowSettings(const QString& path)
{
    const IniFile::Values ini = IniFile(path).read();
    WindowSettings s;
    s.statusBar = ini.readBool(kAppearance, QStringLiteral("StatusBar"), true);
    s.toolbar = ini.readBool(kAppearance, QStringLiteral("Toolbar"), true);
    s.hints = ini.readBool(kAppearance, QStringLiteral("Hints"), true);
    if (ini.readBool(kFormState, QStringLiteral("Maximized"), true))
        s.state = WindowSettings::State::Maximized;
    if (ini.readBool(kFormState, QStringLiteral("Minimized"), true))
        s.state = WindowSettings::State::Minimized;
    if (ini.readBool(kFormState, QStringLiteral("Normal"), true))
        s.state = WindowSettings::State::Normal;
    s.top = ini.readInteger(kFormSize, QStringLiteral("Top"), 1);
    s.width = ini.readInteger(kFormSize, QStringLiteral("Width"), 1);
    s.height = ini.readInteger(kFormSize, QStringLiteral("Height"), 1);
    return s;
}

void writeWindowSettings(const QString& path, const WindowSettings& s)
{
    IniFile::Changes ini;
    ini.writeBool(kAppearance, QStringLiteral("Toolbar"), s.toolbar);
    ini.writeBool(kAppearance, QStringLiteral("StatusBar"), s.statusBar);
    ini.writeBool(kAppearance, QStringLiteral("Hints"), s.hints);

    const QString maximized = QStringLiteral("Maximized");
    const QString minimized = QStringLiteral("Minimized");
    const QString normal = QStringLiteral("Normal");
    const QString order[3][3] = {
        {maximized, minimized, normal},  // State::Maximized
        {minimized, maximized, normal},  // State::Minimized
        {normal, minimized, maximized},  // State::Normal
    };
    const QString(&keys)[3] = order[int(s.state)];
    for (int i = 0; i < 3; ++i)
        ini.writeBool(kFormState, keys[i], i == 0);

    ini.writeInteger(kFormSize, QStringLiteral("Top"), s.top);
    ini.writeInteger(kFormSize, QStringLiteral("Width"), s.width);
    ini.writeInteger(kFormSize, QStringLiteral("Height"), s.height);
    IniFile(path).write(ini);
}
