#pragma once
// The commands of the Execute menu that start another program: one row per
// command, with the command line the original system started, and the one
// place that says which programs of a Linux desktop stand in for each
// command line, tried in order.

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace LaunchTable {

enum class Command {
    Notepad,
    MsDosPrompt,
    Wordpad,
    WindowsExplorer,
    Calculator,
    Paint,
    VolumeControl,
    CdPlayer,
    SoundRecorder,
    AccessibilityProperties,
    AddRemoveProgramProperties,
    DisplayProperties,
    RegionalSettingsProperties,
    JoystickProperties,
    MouseProperties,
    MultimediaProperties,
    ModemsProperties,
    SystemProperties,
    TimeDateProperties,
    Scandisk,
    DriveSpace,
    Mem,
    Charmap,
    Registry,
    OpenControlPanel,
};

struct Row {
    Command command;
    const char* item;       // the main menu's item
    const char* popupItem;  // its repeat in the document's context menu, or nullptr
    const char* caption;
    const char* handler;  // the main window's handler, which the popup item calls too
    const char* commandLine;
};

// Every row in menu order (the control-panel pages where their submenu sits).
std::span<const Row> rows();
const Row& row(Command command);

// A program of the desktop with the arguments that make it do the command's job.
struct Candidate {
    QString program;  // a bare name, looked up on PATH
    QStringList arguments;
    QString package;  // the Debian package that installs it; empty when Debian has none
    friend bool operator==(const Candidate&, const Candidate&) = default;
};

struct Equivalent {
    QString kind;                       // what the user is told is missing: "text editor"
    std::vector<Candidate> candidates;  // the first one installed is started
};

// The desktop's stand-ins for a command line of the table; no candidates for
// a command line the table does not hold.
Equivalent equivalent(const QString& commandLine);

// The Debian package that installs a program of the table; empty for one
// Debian does not carry (the user may have it from elsewhere).
QString debianPackage(const QString& program);

// "No text editor found: install gnome-text-editor, gedit … or pluma.": the
// Debian packages of the candidates, each once.
QString notFoundMessage(const Equivalent& equivalent);

}  // namespace LaunchTable
