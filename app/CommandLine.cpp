#include "app/CommandLine.h"

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    line.windowArguments = arguments.mid(0, 2);
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("--open")) {
        line.fileToOpen = arguments.at(2);
        line.windowArguments = QStringList{arguments.at(0), line.fileToOpen};
    }
    return line;
}
