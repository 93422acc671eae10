#include "tools/LaunchTable.h"

#include "platform/system/DesktopPrograms.h"

#include <algorithm>
#include <utility>

namespace LaunchTable {
namespace {

using C = Command;

// clang-format off
const Row kRows[] = {
    {C::Notepad, "Notepad1", "Notepad2", "Notepad", "Notepad1Click", "notepad.exe"},
    {C::MsDosPrompt, "MSDOSPrompt1", "MSDOSPrompt2", "MS-DOS Prompt", "MSDOSPrompt1Click", "command.com"},
    {C::Wordpad, "Wordpad1", "Wordpad2", "Wordpad", "Wordpad1Click", "Write.exe"},
    {C::WindowsExplorer, "WindowsExplorer1", "WindowsExplorer2", "Windows Explorer", "WindowsExplorer1Click", "explorer.exe C:\\"},
    {C::Calculator, "Calculator1", "Calculator3", "Calculator", "Calculator1Click", "calc.exe"},
    {C::Paint, "Paint1", "Paint2", "Paint", "Paint1Click", "mspaint.exe"},
    {C::VolumeControl, "VolumeControl1", "VolumeControl2", "Volume Control", "VolumeControl1Click", "sndvol32.exe"},
    {C::CdPlayer, "CDPlayer1", "CDPlayer3", "CD Player", "CDPlayer1Click", "cdplayer.exe"},
    {C::SoundRecorder, "SoundRecorder1", "SoundRecorder2", "Sound Recorder", "SoundRecorder1Click", "sndrec32.exe"},
    {C::AccessibilityProperties, "AccessibilityProperties1", "AccessibilityProperties2", "Accessibility Properties", "AccessibilityProperties1Click", "control.exe access.cpl"},
    {C::AddRemoveProgramProperties, "AddRemoveProgramProperties1", "AddRemoveProgramProperties2", "Add/Remove Program Properties", "AddRemoveProgramProperties1Click", "control.exe appwiz.cpl"},
    {C::DisplayProperties, "DisplayProperties1", "DisplayProperties2", "Display Properties", "DisplayProperties1Click", "control.exe desk.cpl"},
    {C::RegionalSettingsProperties, "RegionalSettingsProperties1", "RegionalSettingsProperties2", "Regional Settings Properties", "RegionalSettingsProperties1Click", "control.exe intl.cpl"},
    {C::JoystickProperties, "JoystickProperties1", "JoystickProperties2", "Joystick Properties", "JoystickProperties1Click", "control.exe joy.cpl"},
    {C::MouseProperties, "MouseProperties1", "MouseProperties2", "Mouse Properties", "MouseProperties1Click", "control.exe main.cpl"},
    {C::MultimediaProperties, "MultimediaProperties1", "MultimediaProperties2", "Multimedia Properties", "MultimediaProperties1Click", "control.exe mmsys.cpl"},
    {C::ModemsProperties, "ModemsProperties1", "ModemsProperties2", "Modems Properties", "ModemsProperties1Click", "control.exe modem.cpl"},
    {C::SystemProperties, "SystemProperties1", "SystemProperties2", "System Properties", "SystemProperties1Click", "control.exe sysdm.cpl"},
    {C::TimeDateProperties, "TimeDateProperties1", "TimeDateProperties2", "Time / Date Properties", "TimeDateProperties1Click", "control.exe timedate.cpl"},
    {C::Scandisk, "Scandisk1", "Scandisk2", "Scandisk", "Scandisk1Click", "scandskw.exe"},
    {C::DriveSpace, "DriveSpace1", "DriveSpace2", "Drive Space", "DriveSpace1Click", "drvspace.exe"},
    {C::Mem, "Mem1", "Mem2", "Mem", "Mem1Click", "mem.exe"},
    {C::Charmap, "Charmap1", nullptr, "Charmap", "Charmap1Click", "charmap.exe"},
    {C::Registry, "Registry1", "Registry2", "Registry", "Registry1Click", "regedit.exe"},
    {C::OpenControlPanel, "OpenControlPanel1", "OpenControlPanel2", "Open Control Panel", "OpenControlPanel1Click", "control.exe"},
};
// clang-format on

struct Mapping {
    const char* commandLine;
    const char* kind;
    std::vector<Candidate> candidates;
};

Candidate candidate(const QString& program, const QStringList& arguments = {})
{
    return {program, arguments, debianPackage(program)};
}

std::vector<Candidate> plain(const QStringList& programs, const QStringList& arguments = {})
{
    std::vector<Candidate> candidates;
    for (const QString& program : programs)
        candidates.push_back(candidate(program, arguments));
    return candidates;
}

// One page of the settings program: GNOME's panel name and Plasma's module name.
std::vector<Candidate> settingsPage(const char* gnomePanel, const char* plasmaModule)
{
    return {candidate(QStringLiteral("gnome-control-center"), {QString::fromLatin1(gnomePanel)}),
            candidate(QStringLiteral("systemsettings"), {QString::fromLatin1(plasmaModule)})};
}

const std::vector<Mapping>& mappings()
{
    static const std::vector<Mapping> table = [] {
        std::vector<Mapping> m;
        m.push_back({"notepad.exe", "text editor", plain(textEditorPrograms())});
        m.push_back({"command.com", "terminal",
                     plain({"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"})});
        m.push_back(
            {"Write.exe",
             "word processor",
             {candidate(QStringLiteral("abiword")),
              {QStringLiteral("libreoffice"), {QStringLiteral("--writer")}, QStringLiteral("libreoffice-writer")}}});
        // The root folder stands in for drive C; the user's own file manager comes first.
        m.push_back({"explorer.exe C:\\", "file manager",
                     plain({"xdg-open", "nautilus", "dolphin", "thunar", "nemo", "caja", "pcmanfm"}, {"/"})});
        m.push_back({"calc.exe", "calculator",
                     plain({"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"})});
        m.push_back({"mspaint.exe", "paint program", plain({"kolourpaint", "pinta", "mtpaint", "drawing", "gimp"})});
        m.push_back({"sndvol32.exe", "mixer", plain({"pavucontrol", "pavucontrol-qt", "kmix", "xfce4-mixer"})});
        m.push_back({"cdplayer.exe",
                     "CD player",
                     {candidate(QStringLiteral("vlc"), {QStringLiteral("cdda://")}),
                      candidate(QStringLiteral("rhythmbox")), candidate(QStringLiteral("audacious"))}});
        m.push_back({"sndrec32.exe", "sound recorder", plain({"gnome-sound-recorder", "audacity"})});
        m.push_back({"control.exe access.cpl", "settings program", settingsPage("universal-access", "kcm_access")});
        m.push_back({"control.exe appwiz.cpl", "settings program", settingsPage("applications", "kcm_flatpak")});
        m.push_back({"control.exe desk.cpl", "settings program", settingsPage("display", "kcm_kscreen")});
        m.push_back({"control.exe intl.cpl", "settings program", settingsPage("region", "kcm_regionandlang")});
        // GNOME has no page for game controllers: its overview it is.
        m.push_back({"control.exe joy.cpl",
                     "settings program",
                     {candidate(QStringLiteral("gnome-control-center")),
                      candidate(QStringLiteral("systemsettings"), {QStringLiteral("kcm_gamecontroller")})}});
        m.push_back({"control.exe main.cpl", "settings program", settingsPage("mouse", "kcm_mouse")});
        m.push_back({"control.exe mmsys.cpl", "settings program", settingsPage("sound", "kcm_pulseaudio")});
        m.push_back({"control.exe modem.cpl", "settings program", settingsPage("wwan", "kcm_networkmanagement")});
        m.push_back({"control.exe sysdm.cpl", "settings program", settingsPage("info-overview", "kcm_about-distro")});
        m.push_back({"control.exe timedate.cpl", "settings program", settingsPage("datetime", "kcm_clock")});
        m.push_back({"scandskw.exe", "disk utility", plain({"gnome-disks", "partitionmanager", "gparted"})});
        m.push_back(
            {"drvspace.exe", "disk utility", plain({"baobab", "filelight", "gnome-disks", "partitionmanager"})});
        m.push_back({"mem.exe", "system monitor",
                     plain({"gnome-system-monitor", "plasma-systemmonitor", "ksysguard", "xfce4-taskmanager",
                            "mate-system-monitor", "lxtask"})});
        m.push_back({"charmap.exe", "character map", plain({"gucharmap", "gnome-characters", "kcharselect"})});
        m.push_back({"regedit.exe", "settings editor", plain({"dconf-editor"})});
        m.push_back({"control.exe", "settings program",
                     plain({"gnome-control-center", "systemsettings", "xfce4-settings-manager", "mate-control-center",
                            "lxqt-config"})});
        return m;
    }();
    return table;
}

}  // namespace

std::span<const Row> rows()
{
    return kRows;
}

const Row& row(Command command)
{
    return *std::find_if(std::begin(kRows), std::end(kRows), [command](const Row& r) { return r.command == command; });
}

Equivalent equivalent(const QString& commandLine)
{
    for (const Mapping& mapping : mappings()) {
        if (commandLine == QLatin1String(mapping.commandLine))
            return {QString::fromLatin1(mapping.kind), mapping.candidates};
    }
    return {};
}

QString debianPackage(const QString& program)
{
    // The programs whose package is named otherwise, or that Debian does not
    // carry; every other program's package bears its name.
    static const std::pair<const char*, const char*> others[] = {
        {"xdg-open", "xdg-utils"},
        {"xcalc", "x11-apps"},
        {"gnome-disks", "gnome-disk-utility"},
        {"xfce4-settings-manager", "xfce4-settings"},
        {"libreoffice", "libreoffice-core"},
        {"x-terminal-emulator", ""},  // an alternative that any terminal's package provides
        {"xed", ""},
        {"xfce4-mixer", ""},
        {"ksysguard", ""},
        {"pinta", ""},
    };
    for (const auto& [name, package] : others) {
        if (program == QLatin1String(name))
            return QString::fromLatin1(package);
    }
    return program;
}

QString notFoundMessage(const Equivalent& equivalent)
{
    QStringList packages;
    for (const Candidate& candidate : equivalent.candidates) {
        if (!candidate.package.isEmpty() && !packages.contains(candidate.package))
            packages << candidate.package;
    }
    QString list;
    if (packages.size() <= 1) {
        list = packages.value(0);
    } else {
        const QString last = packages.takeLast();
        list = packages.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
    }
    return QStringLiteral("No %1 found: install %2.").arg(equivalent.kind, list);
}

}  // namespace LaunchTable
