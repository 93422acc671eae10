#include "accessories/Unit10.h"

TForm10::TForm10(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TForm10"));
}
