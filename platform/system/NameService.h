#pragma once
// The machine's host name and the IPv4 addresses a name resolves to, behind
// one seam so that tests can give any address list.

#include <QString>
#include <QStringList>

class NameService {
public:
    virtual ~NameService() = default;
    // The machine's own host name; empty when it cannot be read.
    virtual QString hostName() = 0;
    // The IPv4 addresses of `name` in dotted-decimal form, in the resolver's
    // order; empty when the name does not resolve.
    virtual QStringList ipv4Addresses(const QString& name) = 0;
};

// The service in use: the system's resolver unless a test installed another.
NameService& nameService();
// nullptr puts the system's resolver back.
void setNameService(NameService* service);
