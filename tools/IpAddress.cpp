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

QString reportText(const QString& reportedAddress)
{
    if (reportedAddress.isEmpty())
        return QStringLiteral("You're not online!");
    return QStringLiteral("Your Ip is:") + reportedAddress;
}

}  // namespace IpAddress
