#pragma once
// Which of the host name's addresses the "My Ip" report names, and its text.

#include <QString>
#include <QStringList>

namespace IpAddress {

// Every address of 127.0.0.0/8 (Debian gives the host name 127.0.1.1).
bool isLoopback(const QString& address);

// The last address of the resolver's list that is not a loopback address;
// empty when there is none.
QString reported(const QStringList& addresses);

// "Your Ip is:" and the address, or "You're not online!" for an empty one.
QString reportText(const QString& reportedAddress);

}  // namespace IpAddress
