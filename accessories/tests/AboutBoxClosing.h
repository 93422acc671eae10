#pragma once
// The ways a user closes the about box, by the names the about box tests give
// them in their rows: "ok" (its visible button), "enter", "escape" and
// anything else for the close box.

#include "accessories/AboutBox.h"

#include <QPushButton>
#include <QString>
#include <QTest>

inline void closeAboutBox(TForm6* form, const QString& how)
{
    if (how == QLatin1String("ok"))
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(form, Qt::Key_Return);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(form, Qt::Key_Escape);
    else
        form->close();
}
