#pragma once
// The two links of the Help menu, opened with the user's default browser and
// mail program. Their targets are fixed when the program is built.

#include <QString>

QString homePageAddress();
QString authorMailAddress();

void visitHomePage();
void emailAuthor();
