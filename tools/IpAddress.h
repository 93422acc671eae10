#pragma once
// Which address the "My Ip" report names, and its text.

#include "platform/system/NameService.h"

#include <QString>
#include <QStringList>

namespace IpAddress {

// Every address of 127.0.0.0/8 (Debian gives the host name 127.0.1.1).
bool isLoopback(const QString& address);

// The last address of the resolver's list that is not a loopback address;
// empty when there is none.
QString reported(const QStringList& addresses);

// The address the report names: that of the host name, as above; when the
// name resolves to loopback addresses only (Debian maps it to 127.0.1.1) or
// not at all, the address of the interface that carries the default route,
// else that of the first interface that is up and not a loopback one; empty
// when the machine has none, which is not being online.
QString reported(const QStringList& resolved, const QList<InterfaceAddress>& interfaces,
                 const QString& defaultRouteInterface);

// "Your Ip is:" and the address, or "You're not online!" for an empty one.
QString reportText(const QString& reportedAddress);

}  // namespace IpAddress
