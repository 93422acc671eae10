// The about box against a real X server: the lock states read back through XKB,
// on a connection of the test's own, after each tick and after each way of
// closing.

#include "accessories/AboutBox.h"
#include "accessories/tests/AboutBoxClosing.h"
#include "platform/system/IniFile.h"
#include "platform/system/KeyboardLocks.h"
#include "testing/TestSupport.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/keysym.h>
// X.h names the mouse buttons Button1 to Button5, as the window names its button.
#undef Button1

namespace {

struct States {
    bool num = false, caps = false, scroll = false;
    bool operator==(const States&) const = default;
};

char* toString(const States& s)
{
    return qstrdup(
        QStringLiteral("num %1 caps %2 scroll %3").arg(s.num).arg(s.caps).arg(s.scroll).toLatin1().constData());
}

// The server's states, straight from XKB.
class Server {
public:
    Server() : display(XOpenDisplay(nullptr)) {}
    ~Server()
    {
        if (display)
            XCloseDisplay(display);
    }

    States read()
    {
        XkbStateRec state{};
        XkbGetState(display, XkbUseCoreKbd, &state);
        Bool scroll = False;
        XkbGetNamedIndicator(display, XInternAtom(display, "Scroll Lock", False), nullptr, &scroll, nullptr, nullptr);
        const unsigned num = XkbKeysymToModifiers(display, XK_Num_Lock);
        return {(state.locked_mods & num) != 0, (state.locked_mods & LockMask) != 0, scroll != False};
    }

    void put(States s)
    {
        const unsigned num = XkbKeysymToModifiers(display, XK_Num_Lock);
        XkbLockModifiers(display, XkbUseCoreKbd, num | LockMask, (s.num ? num : 0) | (s.caps ? LockMask : 0));
        XkbSetNamedIndicator(display, XInternAtom(display, "Scroll Lock", False), True, s.scroll ? True : False, False,
                             nullptr);
        XSync(display, False);
    }

    Display* display;
};

}  // namespace

Q_DECLARE_METATYPE(States)

class AboutBoxX11LocksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void serverTakesEachState();
    void ticksFlipTheServersLocksInTurn();
    void everyWayOfClosingGivesTheKeyboardBack_data();
    void everyWayOfClosingGivesTheKeyboardBack();

private:
    Server m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void AboutBoxX11LocksTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_server.display);
    QVERIFY(XkbKeysymToModifiers(m_server.display, XK_Num_Lock) != 0);
}

void AboutBoxX11LocksTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    setSettingsFilePathForTesting(m_folder->filePath("tessaly.ini"));
}

// Each state set through the program's seam reads back from the server.
void AboutBoxX11LocksTest::serverTakesEachState()
{
    KeyboardLocks& locks = keyboardLocks();
    for (int bits = 0; bits < 8; ++bits) {
        const States s{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        locks.set(LockKey::NumLock, s.num);
        locks.set(LockKey::CapsLock, s.caps);
        locks.set(LockKey::ScrollLock, s.scroll);
        QCOMPARE(m_server.read(), s);
        QCOMPARE(locks.isOn(LockKey::NumLock), s.num);
        QCOMPARE(locks.isOn(LockKey::CapsLock), s.caps);
        QCOMPARE(locks.isOn(LockKey::ScrollLock), s.scroll);
    }
}

void AboutBoxX11LocksTest::ticksFlipTheServersLocksInTurn()
{
    m_server.put({true, false, false});
    QList<States> seen;
    {
        TForm6 form(nullptr);
        QCOMPARE(IniFile(m_folder->filePath("tessaly.ini")).readString("KeyState", "Num_Lock", "?"),
                 QStringLiteral("1"));
        QCOMPARE(m_server.read(), (States{true, false, false}));  // no tick yet
        // Connected after the window's own handlers: runs right after each tick.
        for (QTimer* t : {form.Timer1, form.Timer2, form.Timer3})
            connect(t, &QTimer::timeout, &form, [&] { seen << m_server.read(); });
        form.show();
        QVERIFY(QTest::qWaitFor([&] { return seen.size() >= 7; }, 5000));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }
    const QList<States> expected = {
        {false, false, false}, {false, true, false}, {false, true, true},   {true, true, true},
        {true, false, true},   {true, false, false}, {false, false, false},
    };
    QCOMPARE(seen.mid(0, 7), expected);
    QCOMPARE(m_server.read(), (States{true, false, false}));
}

void AboutBoxX11LocksTest::everyWayOfClosingGivesTheKeyboardBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<States>("before");
    QTest::addColumn<int>("ticks");
    // clang-format off
    QTest::newRow("visible OK, Num Lock on") << "ok" << States{true, false, false} << 4;
    QTest::newRow("visible OK, Caps and Scroll on") << "ok" << States{false, true, true} << 5;
    QTest::newRow("Enter, all off") << "enter" << States{false, false, false} << 4;
    QTest::newRow("Enter, Scroll on") << "enter" << States{false, false, true} << 2;
    QTest::newRow("close box, Caps on") << "close" << States{false, true, false} << 3;
    QTest::newRow("close box, all on") << "close" << States{true, true, true} << 4;
    QTest::newRow("Escape, Num and Caps on") << "escape" << States{true, true, false} << 1;
    // clang-format on
}

void AboutBoxX11LocksTest::everyWayOfClosingGivesTheKeyboardBack()
{
    QFETCH(QString, how);
    QFETCH(States, before);
    QFETCH(int, ticks);
    m_server.put(before);
    QWidget owner;
    int seenTicks = 0;
    bool changed = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TForm6*>(QApplication::activeModalWidget());
        if (!form)
            return;
        for (QTimer* t : {form->Timer1, form->Timer2, form->Timer3})
            connect(t, &QTimer::timeout, form, [&] { ++seenTicks; });
        (void)QTest::qWaitFor([&] { return seenTicks >= ticks; }, 5000);
        form->Timer1->stop();  // hold still where the cycle is
        form->Timer2->stop();
        form->Timer3->stop();
        changed = m_server.read() != before;
        closeAboutBox(form, how);
    });
    const TestSupport::ModalGuard guard(10000);
    runAboutBox(&owner);
    QVERIFY(seenTicks >= ticks);
    QVERIFY(changed);  // the cycle had moved the lights
    QCOMPARE(m_server.read(), before);
}

TESSALY_WIDGET_TEST_MAIN(AboutBoxX11LocksTest, QApplication)
#include "AboutBoxX11LocksTest.moc"
