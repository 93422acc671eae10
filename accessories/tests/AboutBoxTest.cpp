// The about box over a keyboard that only remembers its states: the memory
// texts, the record written at opening, the lock cycle, and the keyboard given
// back by every way of closing.

#include "accessories/AboutBox.h"
#include "accessories/MemoryFigures.h"
#include "accessories/tests/AboutBoxClosing.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/IniFile.h"
#include "platform/system/KeyboardLocks.h"
#include "platform/system/MemoryStatus.h"
#include "testing/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A keyboard that logs every change made to it.
class LoggingLocks : public OwnKeyboardLocks {
public:
    void set(LockKey key, bool on) override
    {
        if (on != isOn(key))
            flips << key;
        OwnKeyboardLocks::set(key, on);
    }
    QList<LockKey> flips;

    void put(bool num, bool caps, bool scroll)
    {
        OwnKeyboardLocks::set(LockKey::NumLock, num);
        OwnKeyboardLocks::set(LockKey::CapsLock, caps);
        OwnKeyboardLocks::set(LockKey::ScrollLock, scroll);
    }
    QString states()
    {
        return QStringLiteral("num %1 caps %2 scroll %3")
            .arg(isOn(LockKey::NumLock))
            .arg(isOn(LockKey::CapsLock))
            .arg(isOn(LockKey::ScrollLock));
    }
};

}  // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layoutAndMemory();
    void memoryTexts();
    void recordWrittenAtOpeningBeforeTheFirstTick();
    void firstFourTicksFlipInTurn();
    void okGivesTheKeyboardBackAndErasesTheRecord();
    void everyWayOfClosingGivesTheKeyboardBack_data();
    void everyWayOfClosingGivesTheKeyboardBack();
    void aMissingRecordTurnsNothingOn();
    void unwritableSettingsAreReported();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_ini;
    LoggingLocks m_locks;
};

void AboutBoxTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_ini = m_folder->filePath("tessaly.ini");
    setSettingsFilePathForTesting(m_ini);
    m_locks = LoggingLocks();
    setKeyboardLocksForTesting(&m_locks);
}

void AboutBoxTest::cleanup()
{
    setKeyboardLocksForTesting(nullptr);
    Dialogs::setResponder(nullptr);
}

void AboutBoxTest::layoutAndMemory()
{
    TForm6 form(nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("About Tessaly"));
    QCOMPARE(form.ProductName->text(), QStringLiteral("Product Name:              Tessaly"));
    QCOMPARE(form.Version->text(), QStringLiteral("Version:                         1.0"));
    QVERIFY(form.OKButton->isDefault());
    QVERIFY(!form.Button1->isDefault() && !form.Button1->autoDefault());
    QCOMPARE(form.Button1->geometry(), QRect(136, 256, 75, 25));
    // The default button lies under the panel, which covers it.
    QVERIFY(form.Panel1->geometry().contains(form.OKButton->geometry()));
    QVERIFY(form.children().indexOf(form.Panel1) > form.children().indexOf(form.OKButton));
    // The machine's own figures, in place of the design texts.
    const MemoryStatus status = readMemoryStatus();
    QCOMPARE(form.Label1->text(), kilobytesText(status.totalPhysicalBytes));
    QCOMPARE(form.Label2->text(), megabytesText(status.totalPhysicalBytes));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,3} %$")).match(form.Label5->text()).hasMatch(),
             qPrintable(form.Label5->text()));
}

void AboutBoxTest::memoryTexts()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TForm6 form(nullptr);
    form.ShowMemory({134217728ULL, 7});
    QCOMPARE(form.Label1->text(), QStringLiteral("131,072 KB"));
    QCOMPARE(form.Label2->text(), QStringLiteral("128 MB"));
    QCOMPARE(form.Label5->text(), QStringLiteral("7 %"));
    form.ShowMemory({8ULL << 30, 45});  // 8 GB, beyond any 32-bit count
    QCOMPARE(form.Label1->text(), QStringLiteral("8,388,608 KB"));
    QCOMPARE(form.Label2->text(), QStringLiteral("8,192 MB"));
    QCOMPARE(form.Label5->text(), QStringLiteral("45 %"));
    QLocale::setDefault(QLocale::system());
}

void AboutBoxTest::recordWrittenAtOpeningBeforeTheFirstTick()
{
    m_locks.put(true, false, false);
    TForm6 form(nullptr);
    QVERIFY(m_locks.flips.isEmpty());
    QVERIFY(form.Timer1->isActive() && !form.Timer2->isActive() && !form.Timer3->isActive());
    QCOMPARE(form.Timer1->interval(), 10);
    const IniFile settings(m_ini);
    QCOMPARE(settings.readString("KeyState", "Scroll_Lock", "?"), QStringLiteral("0"));
    QCOMPARE(settings.readString("KeyState", "Caps_Lock", "?"), QStringLiteral("0"));
    QCOMPARE(settings.readString("KeyState", "Num_Lock", "?"), QStringLiteral("1"));
    QCOMPARE(TestSupport::readAll(m_ini), QByteArray("[KeyState]\nScroll_Lock=0\nCaps_Lock=0\nNum_Lock=1\n"));
}

void AboutBoxTest::firstFourTicksFlipInTurn()
{
    m_locks.put(true, false, false);
    TForm6 form(nullptr);
    QVERIFY(QTest::qWaitFor([this] { return m_locks.flips.size() >= 4; }, 2000));
    form.Button1->click();
    const QList<LockKey> expected = {LockKey::NumLock, LockKey::CapsLock, LockKey::ScrollLock, LockKey::NumLock};
    QCOMPARE(m_locks.flips.mid(0, 4), expected);

    // Tick by tick: each timer flips its lock and hands over to the next one.
    m_locks.put(false, true, false);
    TForm6 again(nullptr);
    again.Timer1->stop();
    again.Timer1Timer();
    QCOMPARE(m_locks.states(), QStringLiteral("num 1 caps 1 scroll 0"));
    QVERIFY(!again.Timer1->isActive() && again.Timer2->isActive());
    again.Timer2Timer();
    QCOMPARE(m_locks.states(), QStringLiteral("num 1 caps 0 scroll 0"));
    QVERIFY(!again.Timer2->isActive() && again.Timer3->isActive());
    again.Timer3Timer();
    QCOMPARE(m_locks.states(), QStringLiteral("num 1 caps 0 scroll 1"));
    QVERIFY(!again.Timer3->isActive() && again.Timer1->isActive());
    again.Timer1Timer();
    QCOMPARE(m_locks.states(), QStringLiteral("num 0 caps 0 scroll 1"));
}

void AboutBoxTest::okGivesTheKeyboardBackAndErasesTheRecord()
{
    m_locks.put(true, false, false);
    IniFile(m_ini).writeString("Appearance", "Kept", "yes");
    TForm6 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitFor([this] { return m_locks.flips.size() >= 5; }, 2000));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Timer1->isActive() && !form.Timer2->isActive() && !form.Timer3->isActive());
    QCOMPARE(m_locks.states(), QStringLiteral("num 1 caps 0 scroll 0"));
    QCOMPARE(TestSupport::readAll(m_ini), QByteArray("[Appearance]\nKept=yes\n"));
    const qsizetype flips = m_locks.flips.size();
    QTest::qWait(50);
    QCOMPARE(m_locks.flips.size(), flips);  // the lights stay still
}

void AboutBoxTest::everyWayOfClosingGivesTheKeyboardBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("recordStays");
    // clang-format off
    QTest::newRow("visible OK") << "ok" << false;
    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("Escape") << "escape" << true;
    QTest::newRow("close box") << "close" << true;
    // clang-format on
}

void AboutBoxTest::everyWayOfClosingGivesTheKeyboardBack()
{
    QFETCH(QString, how);
    QFETCH(bool, recordStays);
    m_locks.put(false, true, true);
    QWidget owner;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TForm6*>(QApplication::activeModalWidget());
        if (!form)
            return;
        (void)QTest::qWaitFor([this] { return m_locks.flips.size() >= 4; }, 2000);
        closed = true;
        closeAboutBox(form, how);
    });
    const TestSupport::ModalGuard guard(10000);
    runAboutBox(&owner);
    QVERIFY(closed);
    QVERIFY(m_locks.flips.size() >= 4);
    QCOMPARE(m_locks.states(), QStringLiteral("num 0 caps 1 scroll 1"));
    QCOMPARE(TestSupport::readAll(m_ini).contains("[KeyState]"), recordStays);
    QVERIFY(owner.findChildren<TForm6*>().isEmpty());
}

void AboutBoxTest::aMissingRecordTurnsNothingOn()
{
    m_locks.put(false, false, true);
    TForm6 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitFor([this] { return m_locks.flips.size() >= 2; }, 2000));
    IniFile(m_ini).eraseSection("KeyState");  // gone behind the window's back
    form.close();
    QCOMPARE(m_locks.states(), QStringLiteral("num 0 caps 0 scroll 1"));
}

void AboutBoxTest::unwritableSettingsAreReported()
{
    setSettingsFilePathForTesting(m_folder->filePath("no/such/folder/tessaly.ini"));
    QList<Dialogs::Request> shown;
    Dialogs::setResponder([&shown](const Dialogs::Request& r) {
        shown << r;
        return Dialogs::Answer::Ok;
    });
    m_locks.put(true, true, false);
    TForm6 form(nullptr);  // still made
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Dialogs::Kind::ApplicationError);
    QVERIFY(shown[0].text.startsWith(QLatin1String("Unable to write to")));
    form.show();
    QVERIFY(QTest::qWaitFor([this] { return m_locks.flips.size() >= 3; }, 2000));
    QTest::mouseClick(form.Button1, Qt::LeftButton);  // closes; the erase changes nothing
    QVERIFY(!form.isVisible());
    QCOMPARE(m_locks.states(), QStringLiteral("num 1 caps 1 scroll 0"));
}

TESSALY_WIDGET_TEST_MAIN(AboutBoxTest, QApplication)
#include "AboutBoxTest.moc"
