// The "My Ip" report: the choice among the resolver's addresses through a
// substituted name service, and the machine's own resolver.

#include "platform/dialogs/Dialogs.h"
#include "platform/system/NameService.h"
#include "testing/TestSupport.h"
#include "tools/IpAddress.h"
#include "tools/IpReport.h"

#include <QProcess>
#include <QTest>

namespace {

class FakeNameService final : public NameService {
public:
    QString host;
    QStringList addresses;
    QStringList asked;
    QList<InterfaceAddress> interfaces;
    QString route;

    QString hostName() override { return host; }
    QStringList ipv4Addresses(const QString& name) override
    {
        asked << name;
        return name == host ? addresses : QStringList{};
    }
    QList<InterfaceAddress> interfaceAddresses() override { return interfaces; }
    QString defaultRouteInterface() override { return route; }
};

// "eth0 10.0.0.5 up", "lo 127.0.0.1 up loopback", "wlan0 10.1.1.1 down".
QList<InterfaceAddress> interfacesOf(const QStringList& lines)
{
    QList<InterfaceAddress> list;
    for (const QString& line : lines) {
        const QStringList part = line.split(u' ');
        list.append({part[0], part[1], part[2] == u"up", part.contains(QStringLiteral("loopback"))});
    }
    return list;
}

}  // namespace

class IpAddressTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void reportNamesLastNonLoopbackAddress_data();
    void reportNamesLastNonLoopbackAddress();
    void unreadableHostNameIsNotOnline();
    void loopbackNameFallsBackToTheInterfaces_data();
    void loopbackNameFallsBackToTheInterfaces();
    void defaultRouteFromTheRouteTable_data();
    void defaultRouteFromTheRouteTable();
    void loopbackIsAllOf127();

    void systemResolverAgreesWithGetent();
    void systemResolverKnowsLocalhost();
};

void IpAddressTest::cleanup()
{
    setNameService(nullptr);
    Dialogs::setResponder(nullptr);
}

void IpAddressTest::reportNamesLastNonLoopbackAddress_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("message");

    const QString offline = QStringLiteral("You're not online!");
    // clang-format off
    QTest::newRow("one loopback") << QStringList{"127.0.0.1"} << offline;
    QTest::newRow("loopback last") << QStringList{"192.168.0.2", "127.0.0.1"} << "Your Ip is:192.168.0.2";
    QTest::newRow("loopback first") << QStringList{"127.0.0.1", "192.168.0.2"} << "Your Ip is:192.168.0.2";
    QTest::newRow("127.0.1.1 only") << QStringList{"127.0.1.1"} << offline;
    QTest::newRow("unresolved") << QStringList{} << offline;
    QTest::newRow("one address") << QStringList{"10.0.0.5"} << "Your Ip is:10.0.0.5";
    QTest::newRow("several: the last") << QStringList{"10.0.0.5", "172.16.4.1", "192.168.0.2"} << "Your Ip is:192.168.0.2";
    QTest::newRow("between loopbacks") << QStringList{"127.0.1.1", "10.0.0.5", "127.0.0.1"} << "Your Ip is:10.0.0.5";
    QTest::newRow("128 is not loopback") << QStringList{"128.0.0.1", "127.0.0.1"} << "Your Ip is:128.0.0.1";
    // clang-format on
}

void IpAddressTest::reportNamesLastNonLoopbackAddress()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, message);
    FakeNameService service;
    service.host = QStringLiteral("workstation");
    service.addresses = addresses;
    setNameService(&service);
    QStringList shown;
    Dialogs::setResponder([&shown](const Dialogs::Request& request) {
        shown << request.caption + "|" + request.text;
        return Dialogs::Answer::Ok;
    });

    showIpReport(nullptr);
    QCOMPARE(shown, QStringList{"Tessaly|" + message});
    QCOMPARE(service.asked, QStringList{"workstation"});
}

void IpAddressTest::unreadableHostNameIsNotOnline()
{
    FakeNameService service;
    service.addresses = {"10.0.0.5"};
    setNameService(&service);
    QCOMPARE(LocalIpAddress(), QString());
    QVERIFY(service.asked.isEmpty());
    QCOMPARE(IpAddress::reportText(LocalIpAddress()), QStringLiteral("You're not online!"));
}

void IpAddressTest::loopbackNameFallsBackToTheInterfaces_data()
{
    QTest::addColumn<QStringList>("resolved");
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("message");
    const QStringList desktop{"lo 127.0.0.1 up loopback", "docker0 172.17.0.1 down", "wlan0 192.168.1.7 up",
                              "eth0 10.0.0.5 up"};
    const QString offline = QStringLiteral("You're not online!");
    // clang-format off
    QTest::newRow("Debian's 127.0.1.1: the default route's") << QStringList{"127.0.1.1"} << desktop << "eth0" << "Your Ip is:10.0.0.5";
    QTest::newRow("no default route: the first up") << QStringList{"127.0.1.1"} << desktop << "" << "Your Ip is:192.168.1.7";
    QTest::newRow("route over an interface that is down") << QStringList{"127.0.0.1"} << desktop << "docker0" << "Your Ip is:192.168.1.7";
    QTest::newRow("route over an interface without IPv4") << QStringList{"127.0.0.1"} << desktop << "ppp0" << "Your Ip is:192.168.1.7";
    QTest::newRow("unresolved name") << QStringList{} << desktop << "eth0" << "Your Ip is:10.0.0.5";
    QTest::newRow("the name's own address first") << QStringList{"127.0.1.1", "10.9.9.9"} << desktop << "eth0" << "Your Ip is:10.9.9.9";
    QTest::newRow("loopback only: not online") << QStringList{"127.0.1.1"} << QStringList{"lo 127.0.0.1 up loopback"} << "" << offline;
    QTest::newRow("all down: not online") << QStringList{"127.0.1.1"} << QStringList{"eth0 10.0.0.5 down", "lo 127.0.0.1 up loopback"} << "eth0" << offline;
    QTest::newRow("no interfaces") << QStringList{} << QStringList{} << "" << offline;
    QTest::newRow("a 127 address on another interface") << QStringList{"127.0.1.1"} << QStringList{"dummy0 127.5.5.5 up", "eth1 10.2.2.2 up"} << "" << "Your Ip is:10.2.2.2";
    QTest::newRow("the route's interface's first address") << QStringList{"127.0.1.1"} << QStringList{"wlan0 192.168.1.7 up", "eth0 10.0.0.5 up", "eth0 10.0.0.6 up"} << "eth0" << "Your Ip is:10.0.0.5";
    // clang-format on
}

void IpAddressTest::loopbackNameFallsBackToTheInterfaces()
{
    QFETCH(QStringList, resolved);
    QFETCH(QStringList, interfaces);
    QFETCH(QString, route);
    QFETCH(QString, message);
    QCOMPARE(IpAddress::reportText(IpAddress::reported(resolved, interfacesOf(interfaces), route)), message);

    FakeNameService service;
    service.host = QStringLiteral("workstation");
    service.addresses = resolved;
    service.interfaces = interfacesOf(interfaces);
    service.route = route;
    setNameService(&service);
    QStringList shown;
    Dialogs::setResponder([&shown](const Dialogs::Request& request) {
        shown << request.text;
        return Dialogs::Answer::Ok;
    });
    showIpReport(nullptr);
    QCOMPARE(shown, QStringList{message});
}

void IpAddressTest::defaultRouteFromTheRouteTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("interface");
    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // clang-format off
    QTest::newRow("one default route") << header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\neth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" << "eth0";
    QTest::newRow("the lower metric") << header + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\neth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n" << "eth0";
    QTest::newRow("a route that is not up") << header + "eth0\t00000000\t0100000A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" << "";
    QTest::newRow("no route to everywhere") << header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" << "";
    QTest::newRow("a zero destination with a mask") << header + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000080\t0\t0\t0\n" << "";
    QTest::newRow("header only") << header << "";
    QTest::newRow("junk") << QByteArray("\x01\x02 nothing\n\n\t\t\n") << "";
    // clang-format on
}

void IpAddressTest::defaultRouteFromTheRouteTable()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, interface);
    QCOMPARE(defaultRouteInterfaceIn(table), interface);
}

void IpAddressTest::loopbackIsAllOf127()
{
    for (const char* address : {"127.0.0.1", "127.0.1.1", "127.255.255.254", "127.1.2.3"})
        QVERIFY2(IpAddress::isLoopback(QString::fromLatin1(address)), address);
    for (const char* address : {"12.7.0.1", "1.127.0.1", "10.0.0.127", "0.0.0.0", ""})
        QVERIFY2(!IpAddress::isLoopback(QString::fromLatin1(address)), address);
}

void IpAddressTest::systemResolverAgreesWithGetent()
{
    NameService& service = nameService();
    const QString host = service.hostName();
    QVERIFY(!host.isEmpty());

    // getent lists each address once per socket type; keep the first of each.
    QProcess getent;
    getent.start(QStringLiteral("getent"), {QStringLiteral("ahostsv4"), host});
    QVERIFY(getent.waitForFinished(20000));
    QStringList expected;
    const QStringList lines = QString::fromLocal8Bit(getent.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString address = line.section(u' ', 0, 0, QString::SectionSkipEmpty);
        if (!expected.contains(address))
            expected << address;
    }
    QStringList actual = service.ipv4Addresses(host);
    actual.removeDuplicates();
    QCOMPARE(actual, expected);
    QCOMPARE(LocalIpAddress(),
             IpAddress::reported(expected, service.interfaceAddresses(), service.defaultRouteInterface()));
    // The machine's own interfaces as the system lists them.
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("-4"), QStringLiteral("-o"), QStringLiteral("addr")});
    if (ip.waitForFinished(20000) && ip.exitCode() == 0) {
        QStringList listed;
        for (const QString& line : QString::fromLocal8Bit(ip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            listed << line.section(u' ', 3, 3, QString::SectionSkipEmpty).section(u'/', 0, 0);
        QStringList seen;
        for (const InterfaceAddress& entry : service.interfaceAddresses())
            seen << entry.address;
        QCOMPARE(seen, listed);
    }
}

void IpAddressTest::systemResolverKnowsLocalhost()
{
    QVERIFY(nameService().ipv4Addresses(QStringLiteral("localhost")).contains(QStringLiteral("127.0.0.1")));
    QVERIFY(nameService().ipv4Addresses(QString()).isEmpty());
    // The reserved top-level domain never resolves.
    QVERIFY(nameService().ipv4Addresses(QStringLiteral("no-such-host.invalid")).isEmpty());
}

TESSALY_WIDGET_TEST_MAIN(IpAddressTest, QApplication)
#include "IpAddressTest.moc"
