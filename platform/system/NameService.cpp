#include "platform/system/NameService.h"

#include <arpa/inet.h>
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
};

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
