#pragma once
// What the whole-process benchmarks need of the X server they run on (Xvfb
// with openbox): starting a program as a child process, finding its window,
// typing into it through XTest and seeing its repaint as the server's damage
// reports, asking whether it answers (_NET_WM_PING), and reading its memory.
//
// A repaint is seen where it lands, on the screen: the server reports every
// drawing into any window as damage to the root window. A damage report alone
// is not taken as the repaint a user waits for; the pixels of the watched area
// must differ from what they were before the key, over more than a caret's
// width, so that a blinking caret (which KWrite repaints as a whole line) or a
// background paint that leaves the picture as it was is not counted.
//
// No X or Qt type appears here: the mains include Qt, this file's source
// includes Xlib, and the two never meet in one translation unit.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xbench {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    Rect intersected(const Rect& other) const;
};

// Milliseconds on the monotonic clock.
double now();

// A program started with its standard output on a pipe (read line by line)
// and its standard input on another; standard error is the benchmark's own,
// or nowhere for a program that is known to fill it with chatter.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // argv[0] is looked up in PATH when it has no slash; extraEnv holds
    // "NAME=value" entries added to the benchmark's own environment.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}, bool quiet = false);
    pid_t pid() const { return m_pid; }
    // When start() forked, in now()'s milliseconds.
    double startedAt() const { return m_startedAt; }
    // The next line the child printed, without its end; nothing once the time
    // is up or the child has closed its output.
    std::optional<std::string> readLine(double timeoutMs);
    // The next line starting with `prefix`, the lines before it passed over.
    std::optional<std::string> readLineStartingWith(const std::string& prefix, double timeoutMs);
    bool writeLine(const std::string& line);
    bool running();
    // The kernel's figures of the running child, in kB: the peak resident
    // size (VmHWM) and the current one (VmRSS); -1 when unknown.
    long peakMemoryKb() const;
    long residentMemoryKb() const;
    // SIGTERM, and SIGKILL when it is still there after a second.
    void stop();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    double m_startedAt = 0;
    std::string m_buffer;
};

// An image of a screen area, one 32-bit pixel per point, row after row.
struct Picture {
    Rect area;
    std::vector<uint32_t> pixels;
};

class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Opens $DISPLAY and checks for XTest and Damage; prints why not.
    bool open();

    // The mapped top-level window of the process (by _NET_WM_PID), splash
    // screens left out; 0 when there is none yet.
    unsigned long clientWindowOf(pid_t pid);
    // Waits for it; 0 when the time ran out or the child ended.
    unsigned long waitForClientWindow(Child& child, double timeoutMs);
    Rect geometry(unsigned long window);
    void moveResize(unsigned long window, const Rect& rect);
    // Gives the window the keyboard focus.
    void focus(unsigned long window);
    // Milliseconds until the window's program answers a _NET_WM_PING, which
    // it does from its event loop; -1 when it did not within the time.
    double ping(unsigned long window, double timeoutMs);
    // Waits until the program answers, then until no damage has touched the
    // area for `quietMs` (a blink included), at most `timeoutMs` in all.
    bool settle(unsigned long window, const Rect& area, double quietMs, double timeoutMs);

    Picture grab(const Rect& area);

    // Sends the key (an X keysym name such as "m" or "End", with "Control_L"
    // or another modifier held when given) and returns the milliseconds from
    // the press to the first damage after which `area` differs from what it
    // showed before; -1 when nothing changed within the time.
    double keyToChange(const Rect& area, const std::string& key, const std::string& modifier, double timeoutMs);
    // The same for any action the caller takes, such as a command written to
    // a child: `act` runs at time zero.
    template <class Action>
    double actionToChange(const Rect& area, double timeoutMs, Action&& act)
    {
        const Picture before = prepareForChange(area);
        const double start = now();
        act();
        return waitForChange(before, start, timeoutMs);
    }

    // Start-up: from the child's fork until its window (not a splash) is
    // mapped, has been drawn into, and answers a ping sent after that.
    struct StartUp {
        double mapped = -1;
        double painted = -1;
        double answering = -1;
        unsigned long window = 0;
    };
    StartUp startUp(Child& child, double timeoutMs);

private:
    Picture prepareForChange(const Rect& area);
    double waitForChange(const Picture& before, double start, double timeoutMs);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The middle value of the figures (the upper middle of an even count); -1 of none.
double median(std::vector<double> values);

}  // namespace xbench
