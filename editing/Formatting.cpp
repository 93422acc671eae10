// Character formatting commands of the main window. Their behaviour arrives
// with the formatting work; until then they leave the document as it is.

#include "shell/MainWindow.h"

void TForm1::Font1Click(QObject*) {}
void TForm1::LargerFont1Click(QObject*) {}
void TForm1::SmallerFont1Click(QObject*) {}
void TForm1::NormalColors1Click(QObject*) {}
void TForm1::BlackOnGray1Click(QObject*) {}
void TForm1::WhiteOnBlue1Click(QObject*) {}
void TForm1::SpeedButton15Click(QObject*) {}
void TForm1::SpeedButton16Click(QObject*) {}
void TForm1::SpeedButton17Click(QObject*) {}
void TForm1::SpeedButton18Click(QObject*) {}
void TForm1::SpeedButton19Click(QObject*) {}
