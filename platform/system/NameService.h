#pragma once
// The machine's host name and the IPv4 addresses a name resolves to, and the
// machine's network interfaces with their IPv4 addresses and the one that
// carries the default route, behind one seam so that tests can give any.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One IPv4 address of a network interface.
struct InterfaceAddress {
    QString interface;  // "eth0"
    QString address;    // dotted decimal
    bool up = false;    // up and running (a cable in, a link there)
    bool loopback = false;
    friend bool operator==(const InterfaceAddress&, const InterfaceAddress&) = default;
};

class NameService {
public:
    virtual ~NameService() = default;
    // The machine's own host name; empty when it cannot be read.
    virtual QString hostName() = 0;
    // The IPv4 addresses of `name` in dotted-decimal form, in the resolver's
    // order; empty when the name does not resolve.
    virtual QStringList ipv4Addresses(const QString& name) = 0;
    // The IPv4 addresses of the machine's interfaces, in the system's order.
    virtual QList<InterfaceAddress> interfaceAddresses() { return {}; }
    // The interface of the IPv4 default route; empty when there is none.
    virtual QString defaultRouteInterface() { return {}; }
};

// The interface of the default route in the kernel's IPv4 route table (the
// text of /proc/net/route): the route to 0.0.0.0/0 that is up, of the lowest
// metric; empty when there is none.
QString defaultRouteInterfaceIn(const QByteArray& routeTable);

// The service in use: the system's resolver unless a test installed another.
NameService& nameService();
// nullptr puts the system's resolver back.
void setNameService(NameService* service);
