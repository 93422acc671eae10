#pragma once
// The keyboard's three lock states (Num Lock, Caps Lock, Scroll Lock), read and
// set through one seam. On X11 they are the server's own: the locked modifiers
// for Num and Caps Lock and the "Scroll Lock" indicator, through XKB. Where no
// program may set them, the program keeps its own idea of the states.

#include <array>
#include <memory>

enum class LockKey { NumLock, CapsLock, ScrollLock };

class KeyboardLocks {
public:
    virtual ~KeyboardLocks() = default;
    virtual bool isOn(LockKey key) = 0;
    virtual void set(LockKey key, bool on) = 0;
};

// The program's own idea of the lock states: all off at first.
class OwnKeyboardLocks : public KeyboardLocks {
public:
    bool isOn(LockKey key) override { return m_on[static_cast<int>(key)]; }
    void set(LockKey key, bool on) override { m_on[static_cast<int>(key)] = on; }

private:
    std::array<bool, 3> m_on{};
};

// The locks of the X server named by the DISPLAY variable, or nothing when no
// server can be reached or it has no XKB.
std::unique_ptr<KeyboardLocks> openX11KeyboardLocks();

// The locks the program uses: the X server's when the application runs on X11,
// otherwise the program's own idea. Decided at the first call.
KeyboardLocks& keyboardLocks();

// Makes keyboardLocks() return locks from now on (nullptr: decide again).
void setKeyboardLocksForTesting(KeyboardLocks* locks);
