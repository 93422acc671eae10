#pragma once
// The program's command line. One argument is the window's own: a file it
// names is preselected in the Open dialog, and its presence makes the window
// apply the stored settings; arguments after it are ignored. "--open FILE",
// the form the desktop entry uses, gives the window FILE as that argument and
// also opens the file once the window is up.

#include <QString>
#include <QStringList>

struct CommandLine {
    QStringList windowArguments;  // the program's path, then at most one argument
    QString fileToOpen;           // empty: none
};

CommandLine parseCommandLine(const QStringList& arguments);
