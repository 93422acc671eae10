// Starting the system's tools, the IP address report and the help links.
// Their behaviour arrives with the launcher work; until then they do nothing.

#include "shell/MainWindow.h"

void TForm1::Launch(QObject*) {}
void TForm1::MyIp1Click(QObject*) {}
void TForm1::VisitTessalyHomePage1Click(QObject*) {}
void TForm1::EmailAuthor1Click(QObject*) {}
