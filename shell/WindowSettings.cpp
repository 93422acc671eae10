#include "shell/WindowSettings.h"

#include "platform/system/IniFile.h"

namespace {

const QString kAppearance = QStringLiteral("Appearance");
const QString kFormState = QStringLiteral("FormState");
const QString kFormSize = QStringLiteral("FormSize");

}  // namespace

WindowSettings readWindowSettings(const QString& path)
{
    WindowSettings s;
    s.statusBar = IniFile(path).readBool(kAppearance, QStringLiteral("StatusBar"), true);
    s.toolbar = IniFile(path).readBool(kAppearance, QStringLiteral("Toolbar"), true);
    s.hints = IniFile(path).readBool(kAppearance, QStringLiteral("Hints"), true);
    if (IniFile(path).readBool(kFormState, QStringLiteral("Maximized"), true))
        s.state = WindowSettings::State::Maximized;
    if (IniFile(path).readBool(kFormState, QStringLiteral("Minimized"), true))
        s.state = WindowSettings::State::Minimized;
    if (IniFile(path).readBool(kFormState, QStringLiteral("Normal"), true))
        s.state = WindowSettings::State::Normal;
    s.top = IniFile(path).readInteger(kFormSize, QStringLiteral("Top"), 1);
    s.width = IniFile(path).readInteger(kFormSize, QStringLiteral("Width"), 1);
    s.height = IniFile(path).readInteger(kFormSize, QStringLiteral("Height"), 1);
    return s;
}

void writeWindowSettings(const QString& path, const WindowSettings& s)
{
    IniFile(path).writeBool(kAppearance, QStringLiteral("Toolbar"), s.toolbar);
    IniFile(path).writeBool(kAppearance, QStringLiteral("StatusBar"), s.statusBar);
    IniFile(path).writeBool(kAppearance, QStringLiteral("Hints"), s.hints);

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
        IniFile(path).writeBool(kFormState, keys[i], i == 0);

    IniFile(path).writeInteger(kFormSize, QStringLiteral("Top"), s.top);
    IniFile(path).writeInteger(kFormSize, QStringLiteral("Width"), s.width);
    IniFile(path).writeInteger(kFormSize, QStringLiteral("Height"), s.height);
}
