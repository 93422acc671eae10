#include "platform/system/KeyboardLocks.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

class X11KeyboardLocks : public KeyboardLocks {
public:
    explicit X11KeyboardLocks(Display* display)
        : m_display(display),
          m_numLockMask(XkbKeysymToModifiers(display, XK_Num_Lock)),
          m_scrollLock(XInternAtom(display, "Scroll Lock", False))
    {
    }

    ~X11KeyboardLocks() override { XCloseDisplay(m_display); }

    bool isOn(LockKey key) override
    {
        if (key == LockKey::ScrollLock) {
            Bool on = False;
            if (!XkbGetNamedIndicator(m_display, m_scrollLock, nullptr, &on, nullptr, nullptr))
                return false;
            return on;
        }
        XkbStateRec state{};
        if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success)
            return false;
        return (state.locked_mods & mask(key)) != 0;
    }

    void set(LockKey key, bool on) override
    {
        if (key == LockKey::ScrollLock)
            XkbSetNamedIndicator(m_display, m_scrollLock, True, on ? True : False, False, nullptr);
        else
            XkbLockModifiers(m_display, XkbUseCoreKbd, mask(key), on ? mask(key) : 0);
        XSync(m_display, False);
    }

private:
    unsigned mask(LockKey key) const { return key == LockKey::CapsLock ? LockMask : m_numLockMask; }

    Display* m_display;
    unsigned m_numLockMask;
    Atom m_scrollLock;
};

KeyboardLocks* s_testLocks = nullptr;

}  // namespace

std::unique_ptr<KeyboardLocks> openX11KeyboardLocks()
{
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int error = 0;
    Display* display = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &error);
    if (!display)
        return nullptr;
    return std::make_unique<X11KeyboardLocks>(display);
}

KeyboardLocks& keyboardLocks()
{
    if (s_testLocks)
        return *s_testLocks;
    static std::unique_ptr<KeyboardLocks> locks = [] {
        std::unique_ptr<KeyboardLocks> chosen;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            chosen = openX11KeyboardLocks();
        if (!chosen)
            chosen = std::make_unique<OwnKeyboardLocks>();
        return chosen;
    }();
    return *locks;
}

void setKeyboardLocksForTesting(KeyboardLocks* locks)
{
    s_testLocks = locks;
}
