#include "platform/system/NameService.h"

#include <QFile>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class SystemNameService final : public NameService {
public:
    QString hostName() override
    {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0)
            return {};
        return QString::fromLocal8Bit(name);
    }

    QStringList ipv4Addresses(const QString& name) override
    {
        QStringList addresses;
        if (name.isEmpty())
            return addresses;
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        // One entry per address rather than one per socket type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(name.toLocal8Bit().constData(), nullptr, &hints, &found) != 0)
            return addresses;
        for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET || !entry->ai_addr)
                continue;
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            char text[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
                addresses << QString::fromLatin1(text);
        }
        freeaddrinfo(found);
        return addresses;
    }

    QList<InterfaceAddress> interfaceAddresses() override
    {
        QList<InterfaceAddress> list;
        ifaddrs* all = nullptr;
        if (getifaddrs(&all) != 0)
            return list;
        for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
                continue;
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            char text[INET_ADDRSTRLEN] = {};
            if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
                continue;
            const unsigned flags = entry->ifa_flags;
            list.append({QString::fromLocal8Bit(entry->ifa_name), QString::fromLatin1(text),
                         (flags & IFF_UP) && (flags & IFF_RUNNING), (flags & IFF_LOOPBACK) != 0});
        }
        freeifaddrs(all);
        return list;
    }

    QString defaultRouteInterface() override
    {
        QFile table(QStringLiteral("/proc/net/route"));
        // A few lines per route; a bound keeps a strange file from mattering.
        if (!table.open(QIODevice::ReadOnly))
            return {};
        return defaultRouteInterfaceIn(table.read(1024 * 1024));
    }
};

}  // namespace

QString defaultRouteInterfaceIn(const QByteArray& routeTable)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ..., the numbers in hexadecimal
    // but the metric in decimal, after a header line.
    constexpr unsigned RouteUp = 0x1;
    QString best;
    qulonglong bestMetric = 0;
    const QList<QByteArray> lines = routeTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool ok = false;
        const qulonglong destination = fields[1].toULongLong(&ok, 16);
        if (!ok || destination != 0)
            continue;
        const qulonglong mask = fields[7].toULongLong(&ok, 16);
        if (!ok || mask != 0)
            continue;
        const qulonglong flags = fields[3].toULongLong(&ok, 16);
        if (!ok || !(flags & RouteUp))
            continue;
        const qulonglong metric = fields[6].toULongLong(&ok, 10);
        if (!ok)
            continue;
        if (best.isEmpty() || metric < bestMetric) {
            best = QString::fromLocal8Bit(fields[0]);
            bestMetric = metric;
        }
    }
    return best;
}

namespace {

NameService*& installed()
{
    static NameService* service = nullptr;
    return service;
}

}  // namespace

NameService& nameService()
{
    static SystemNameService system;
    return installed() ? *installed() : system;
}

void setNameService(NameService* service)
{
    installed() = service;
}
