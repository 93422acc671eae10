// The commands that open the accessory windows. Each window is created for one
// use, shown modally and freed afterwards.

#include "accessories/AboutBox.h"
#include "accessories/Calendar.h"
#include "accessories/CdPlayer.h"
#include "accessories/FileViewer.h"
#include "accessories/IconConverter.h"
#include "calc/CalculatorWindow.h"
#include "shell/MainWindow.h"

void TForm1::Calculator2Click(QObject*)
{
    runCalculator(this);
}

void TForm1::FileInspector1Click(QObject*)
{
    runFileViewer(this);
}

void TForm1::Calculator4Click(QObject* sender)
{
    Calculator2Click(sender);
}

void TForm1::Calendar1Click(QObject*)
{
    runCalendar(this);
}

void TForm1::IcoToBmpConverter1Click(QObject*)
{
    runIconConverter(this);
}

void TForm1::About1Click(QObject*)
{
    runAboutBox(this);
}

void TForm1::CdPlayer2Click(QObject*)
{
    runCdPlayer(this);
}
