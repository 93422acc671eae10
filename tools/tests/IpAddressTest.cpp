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

    QString hostName() override { return host; }
    QStringList ipv4Addresses(const QString& name) override
    {
        asked << name;
        return name == host ? addresses : QStringList{};
    }
};

}  // namespace

class IpAddressTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void reportNamesLastNonLoopbackAddress_data();
    void reportNamesLastNonLoopbackAddress();
    void unreadableHostNameIsNotOnline();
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
    QTest::newRow("one loopback") << QStringList{"127.0.0.1"} << offline;
    QTest::newRow("loopback last") << QStringList{"192.168.0.2", "127.0.0.1"} << "Your Ip is:192.168.0.2";
    QTest::newRow("loopback first") << QStringList{"127.0.0.1", "192.168.0.2"} << "Your Ip is:192.168.0.2";
    QTest::newRow("127.0.1.1 only") << QStringList{"127.0.1.1"} << offline;
    QTest::newRow("unresolved") << QStringList{} << offline;
    QTest::newRow("one address") << QStringList{"10.0.0.5"} << "Your Ip is:10.0.0.5";
    QTest::newRow("several: the last") << QStringList{"10.0.0.5", "172.16.4.1", "192.168.0.2"}
                                       << "Your Ip is:192.168.0.2";
    QTest::newRow("between loopbacks") << QStringList{"127.0.1.1", "10.0.0.5", "127.0.0.1"} << "Your Ip is:10.0.0.5";
    QTest::newRow("128 is not loopback") << QStringList{"128.0.0.1", "127.0.0.1"} << "Your Ip is:128.0.0.1";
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
    QCOMPARE(LocalIpAddress(), IpAddress::reported(expected));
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
