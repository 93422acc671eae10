// The main window's commands of the tools subsystem: the Execute menu's
// programs, the IP address report and the two help links.

#include "shell/MainWindow.h"
#include "tools/HelpLinks.h"
#include "tools/IpReport.h"
#include "tools/ProgramLauncher.h"

using LaunchTable::Command;

void TForm1::Notepad1Click(QObject*)
{
    launch(this, Command::Notepad);
}
void TForm1::MSDOSPrompt1Click(QObject*)
{
    launch(this, Command::MsDosPrompt);
}
void TForm1::Wordpad1Click(QObject*)
{
    launch(this, Command::Wordpad);
}
void TForm1::WindowsExplorer1Click(QObject*)
{
    launch(this, Command::WindowsExplorer);
}
void TForm1::Calculator1Click(QObject*)
{
    launch(this, Command::Calculator);
}
void TForm1::Paint1Click(QObject*)
{
    launch(this, Command::Paint);
}
void TForm1::VolumeControl1Click(QObject*)
{
    launch(this, Command::VolumeControl);
}
void TForm1::CDPlayer1Click(QObject*)
{
    launch(this, Command::CdPlayer);
}
void TForm1::SoundRecorder1Click(QObject*)
{
    launch(this, Command::SoundRecorder);
}
void TForm1::AccessibilityProperties1Click(QObject*)
{
    launch(this, Command::AccessibilityProperties);
}
void TForm1::AddRemoveProgramProperties1Click(QObject*)
{
    launch(this, Command::AddRemoveProgramProperties);
}
void TForm1::DisplayProperties1Click(QObject*)
{
    launch(this, Command::DisplayProperties);
}
void TForm1::RegionalSettingsProperties1Click(QObject*)
{
    launch(this, Command::RegionalSettingsProperties);
}
void TForm1::JoystickProperties1Click(QObject*)
{
    launch(this, Command::JoystickProperties);
}
void TForm1::MouseProperties1Click(QObject*)
{
    launch(this, Command::MouseProperties);
}
void TForm1::MultimediaProperties1Click(QObject*)
{
    launch(this, Command::MultimediaProperties);
}
void TForm1::ModemsProperties1Click(QObject*)
{
    launch(this, Command::ModemsProperties);
}
void TForm1::SystemProperties1Click(QObject*)
{
    launch(this, Command::SystemProperties);
}
void TForm1::TimeDateProperties1Click(QObject*)
{
    launch(this, Command::TimeDateProperties);
}
void TForm1::Scandisk1Click(QObject*)
{
    launch(this, Command::Scandisk);
}
void TForm1::DriveSpace1Click(QObject*)
{
    launch(this, Command::DriveSpace);
}
void TForm1::Mem1Click(QObject*)
{
    launch(this, Command::Mem);
}
void TForm1::Charmap1Click(QObject*)
{
    launch(this, Command::Charmap);
}
void TForm1::Registry1Click(QObject*)
{
    launch(this, Command::Registry);
}
void TForm1::OpenControlPanel1Click(QObject*)
{
    launch(this, Command::OpenControlPanel);
}

void TForm1::MyIp1Click(QObject*)
{
    showIpReport(this);
}
void TForm1::VisitTessalyHomePage1Click(QObject*)
{
    visitHomePage();
}
void TForm1::EmailAuthor1Click(QObject*)
{
    emailAuthor();
}
