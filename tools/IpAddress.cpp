#include "tools/IpAddress.h"

namespace IpAddress {

bool isLoopback(const QString& address)
{
    return address.startsWith(QLatin1String("127."));
}

QString reported(const QStringList& addresses)
{
    for (auto it = addresses.crbegin(); it != addresses.crend(); ++it) {
        if (!isLoopback(*it))
            return *it;
    }
    return {};
}

QString reported(const QStringList& resolved, const QList<InterfaceAddress>& interfaces,
                 const QString& defaultRouteInterface)
{
    if (const QString address = reported(resolved); !address.isEmpty())
        return address;
    const auto usable = [](const InterfaceAddress& entry) {
        return entry.up && !entry.loopback && !isLoopback(entry.address);
    };
    if (!defaultRouteInterface.isEmpty()) {
        for (const InterfaceAddress& entry : interfaces) {
            if (entry.interface == defaultRouteInterface && usable(entry))
                return entry.address;
        }
    }
    for (const InterfaceAddress& entry : interfaces) {
        if (usable(entry))
            return entry.address;
    }
    return {};
}

QString reportText(const QString& reportedAddress)
{
    if (reportedAddress.isEmpty())
        return QStringLiteral("You're not online!");
    return QStringLiteral("Your Ip is:") + reportedAddress;
}

}  // namespace IpAddress
