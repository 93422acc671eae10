// The commands that open the accessory windows. Each window is created for one
// use, shown modally and freed afterwards.

#include "accessories/CdPlayer.h"
#include "calc/Unit5.h"
#include "shell/Unit1.h"

void TForm1::Calculator2Click(QObject*)
{
    runCalculator(this);
}

void TForm1::Calculator4Click(QObject* sender)
{
    Calculator2Click(sender);
}

void TForm1::CdPlayer2Click(QObject*)
{
    runCdPlayer(this);
}

// The other accessory windows arrive with their own work; until then their
// commands open nothing.
void TForm1::Calendar1Click(QObject*) {}
void TForm1::FileInspector1Click(QObject*) {}
void TForm1::IcoToBmpConverter1Click(QObject*) {}
void TForm1::About1Click(QObject*) {}
