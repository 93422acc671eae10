#include "tools/IpReport.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/system/NameService.h"
#include "tools/IpAddress.h"

QString LocalIpAddress()
{
    NameService& service = nameService();
    const QString host = service.hostName();
    const QStringList resolved = host.isEmpty() ? QStringList() : service.ipv4Addresses(host);
    if (const QString address = IpAddress::reported(resolved); !address.isEmpty())
        return address;
    return IpAddress::reported(resolved, service.interfaceAddresses(), service.defaultRouteInterface());
}

void showIpReport(QWidget* parent)
{
    Dialogs::notice(parent, IpAddress::reportText(LocalIpAddress()));
}
