#include "tools/IpReport.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/system/NameService.h"
#include "tools/IpAddress.h"

QString LocalIpAddress()
{
    NameService& service = nameService();
    const QString host = service.hostName();
    if (host.isEmpty())
        return {};
    return IpAddress::reported(service.ipv4Addresses(host));
}

void showIpReport(QWidget* parent)
{
    Dialogs::notice(parent, IpAddress::reportText(LocalIpAddress()));
}
