#include "tools/HelpLinks.h"

#include <QDesktopServices>
#include <QUrl>

QString homePageAddress()
{
    return QStringLiteral(TESSALY_HOME_PAGE_ADDRESS);
}

QString authorMailAddress()
{
    return QStringLiteral(TESSALY_AUTHOR_MAIL_ADDRESS);
}

// Whether a handler took the address is not the editor's business.
void visitHomePage()
{
    QDesktopServices::openUrl(QUrl(homePageAddress()));
}

void emailAuthor()
{
    QDesktopServices::openUrl(QUrl(authorMailAddress()));
}
