#include "XDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>

namespace xbench {

Rect Rect::intersected(const Rect& other) const
{
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    return Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// ---------------------------------------------------------------- Child

Child::~Child()
{
    stop();
}

bool Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, bool quiet)
{
    int out[2], in[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    m_startedAt = now();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        if (quiet) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
        }
        for (const std::string& e : extraEnv)
            ::putenv(const_cast<char*>(e.c_str()));
        ::execvp(args[0], args.data());
        std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    m_out = out[0];
    m_in = in[1];
    m_buffer.clear();
    return m_pid > 0;
}

std::optional<std::string> Child::readLine(double timeoutMs)
{
    const double end = now() + timeoutMs;
    for (;;) {
        const std::size_t at = m_buffer.find('\n');
        if (at != std::string::npos) {
            std::string line = m_buffer.substr(0, at);
            m_buffer.erase(0, at + 1);
            return line;
        }
        const double left = end - now();
        if (left <= 0 || m_out < 0)
            return std::nullopt;
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, int(left) + 1) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(m_out, chunk, sizeof chunk);
        if (n <= 0) {
            ::close(m_out);
            m_out = -1;
            continue;
        }
        m_buffer.append(chunk, std::size_t(n));
    }
}

std::optional<std::string> Child::readLineStartingWith(const std::string& prefix, double timeoutMs)
{
    const double end = now() + timeoutMs;
    while (std::optional<std::string> line = readLine(end - now())) {
        if (line->rfind(prefix, 0) == 0)
            return line;
    }
    return std::nullopt;
}

bool Child::writeLine(const std::string& line)
{
    const std::string text = line + '\n';
    return m_in >= 0 && ::write(m_in, text.data(), text.size()) == ssize_t(text.size());
}

bool Child::running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

namespace {

long statusFigureKb(pid_t pid, const char* name)
{
    if (pid <= 0)
        return -1;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t length = std::strlen(name);
    while (std::getline(status, line)) {
        if (line.compare(0, length, name) == 0)
            return std::atol(line.c_str() + length);
    }
    return -1;
}

}  // namespace

long Child::peakMemoryKb() const
{
    return statusFigureKb(m_pid, "VmHWM:");
}

long Child::residentMemoryKb() const
{
    return statusFigureKb(m_pid, "VmRSS:");
}

void Child::stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        const double end = now() + 1000;
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0 && now() < end)
            ::usleep(5000);
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    for (int* fd : {&m_out, &m_in}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// ---------------------------------------------------------------- Screen

namespace {

// Windows come and go while they are looked at: an error about one that went
// is no failure of the benchmark.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Wider than a caret: a glyph typed, a line moved, a page scrolled.
constexpr int ChangeWidth = 4;

}  // namespace

struct Screen::Impl {
    Display* display = nullptr;
    Window root = 0;
    int damageEvent = 0;
    Damage damage = 0;
    Atom wmPid = 0, wmState = 0, windowType = 0, splashType = 0, protocols = 0, pingAtom = 0;

    struct Drawn {
        double at;
        Rect rect;
    };

    // Reads every event the server has sent; damage inside `area` is handed
    // to `onDamage`, ping answers for `pinged` counted in `pongs`.
    template <class OnDamage>
    void readEvents(const Rect& area, OnDamage&& onDamage, Window pinged = 0, int* pongs = nullptr,
                    std::map<Window, double>* maps = nullptr)
    {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            const double at = now();
            if (event.type == damageEvent + XDamageNotify) {
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const Rect rect{d.area.x, d.area.y, d.area.width, d.area.height};
                if (!rect.intersected(area).empty())
                    onDamage(Drawn{at, rect});
            } else if (event.type == ClientMessage && pongs && event.xclient.message_type == protocols &&
                       Atom(event.xclient.data.l[0]) == pingAtom && Window(event.xclient.data.l[2]) == pinged) {
                ++*pongs;
            } else if (event.type == MapNotify && maps) {
                maps->emplace(event.xmap.window, at);
            }
        }
    }

    // Blocks until the server sends something or the time is up.
    void waitForEvents(double timeoutMs)
    {
        if (XPending(display) > 0)
            return;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        ::poll(&p, 1, std::max(0, int(timeoutMs)));
    }

    void discardEvents()
    {
        XSync(display, False);
        readEvents(Rect{}, [](const Drawn&) {});
    }

    long cardinal(Window window, Atom property, Atom type)
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actual, &format, &count, &after, &data) ==
                Success &&
            data && count == 1 && format == 32)
            value = long(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return value;
    }

    bool isSplash(Window window)
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool splash = false;
        if (XGetWindowProperty(display, window, windowType, 0, 16, False, XA_ATOM, &actual, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                splash = splash || Atom(atoms[i]) == splashType;
        }
        if (data)
            XFree(data);
        return splash;
    }

    // Depth-first below `window`, a few levels (openbox puts each client in a frame).
    Window findClient(Window window, pid_t pid, int depth)
    {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            const Window w = children[i];
            XWindowAttributes attributes{};
            if (cardinal(w, wmPid, XA_CARDINAL) == pid && cardinal(w, wmState, wmState) == NormalState &&
                XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable && !isSplash(w))
                found = w;
            else if (depth > 0)
                found = findClient(w, pid, depth - 1);
        }
        if (children)
            XFree(children);
        return found;
    }

    Window topLevelOf(Window window)
    {
        for (;;) {
            Window rootReturn = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
                return window;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                return window;
            window = parent;
        }
    }

    void sendPing(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(pingAtom);
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = long(window);
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

    // How many columns of the area differ between the two pictures, as the
    // width of the smallest box around the differing pixels.
    static int changedWidth(const Picture& before, const Picture& after)
    {
        const Rect part = before.area.intersected(after.area);
        int left = part.width, right = -1;
        for (int row = 0; row < part.height; ++row) {
            const uint32_t* a = before.pixels.data() +
                                std::size_t(part.y - before.area.y + row) * std::size_t(before.area.width) +
                                std::size_t(part.x - before.area.x);
            const uint32_t* b = after.pixels.data() +
                                std::size_t(part.y - after.area.y + row) * std::size_t(after.area.width) +
                                std::size_t(part.x - after.area.x);
            for (int column = 0; column < part.width; ++column) {
                if ((a[column] & 0xFFFFFF) != (b[column] & 0xFFFFFF)) {
                    left = std::min(left, column);
                    right = std::max(right, column);
                }
            }
        }
        return right < 0 ? 0 : right - left + 1;
    }
};

Screen::Screen() : d(std::make_unique<Impl>()) {}

Screen::~Screen()
{
    if (d->display) {
        if (d->damage)
            XDamageDestroy(d->display, d->damage);
        XCloseDisplay(d->display);
    }
}

bool Screen::open()
{
    d->display = XOpenDisplay(nullptr);
    if (!d->display) {
        std::fprintf(stderr, "cannot open the X display %s\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return false;
    }
    XSetErrorHandler(ignoreErrors);
    int base = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d->display, &base, &error, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTest\n");
        return false;
    }
    if (!XDamageQueryExtension(d->display, &d->damageEvent, &error)) {
        std::fprintf(stderr, "the X server has no Damage extension\n");
        return false;
    }
    d->root = DefaultRootWindow(d->display);
    XSelectInput(d->display, d->root, SubstructureNotifyMask | StructureNotifyMask);
    d->damage = XDamageCreate(d->display, d->root, XDamageReportRawRectangles);
    d->wmPid = XInternAtom(d->display, "_NET_WM_PID", False);
    d->wmState = XInternAtom(d->display, "WM_STATE", False);
    d->windowType = XInternAtom(d->display, "_NET_WM_WINDOW_TYPE", False);
    d->splashType = XInternAtom(d->display, "_NET_WM_WINDOW_TYPE_SPLASH", False);
    d->protocols = XInternAtom(d->display, "WM_PROTOCOLS", False);
    d->pingAtom = XInternAtom(d->display, "_NET_WM_PING", False);
    d->discardEvents();
    return true;
}

unsigned long Screen::clientWindowOf(pid_t pid)
{
    return d->findClient(d->root, pid, 3);
}

unsigned long Screen::waitForClientWindow(Child& child, double timeoutMs)
{
    const double end = now() + timeoutMs;
    while (now() < end && child.running()) {
        if (const unsigned long window = clientWindowOf(child.pid()))
            return window;
        ::usleep(2000);
    }
    return 0;
}

Rect Screen::geometry(unsigned long window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d->display, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d->display, window, d->root, 0, 0, &x, &y, &child);
    return Rect{x, y, attributes.width, attributes.height};
}

void Screen::moveResize(unsigned long window, const Rect& rect)
{
    XMoveResizeWindow(d->display, window, rect.x, rect.y, unsigned(rect.width), unsigned(rect.height));
    XSync(d->display, False);
}

void Screen::focus(unsigned long window)
{
    XRaiseWindow(d->display, window);
    XSetInputFocus(d->display, window, RevertToParent, CurrentTime);
    XSync(d->display, False);
}

double Screen::ping(unsigned long window, double timeoutMs)
{
    d->discardEvents();
    const double start = now();
    d->sendPing(window);
    int pongs = 0;
    while (pongs == 0 && now() - start < timeoutMs) {
        d->waitForEvents(timeoutMs - (now() - start));
        d->readEvents(
            Rect{}, [](const Impl::Drawn&) {}, window, &pongs);
    }
    return pongs ? now() - start : -1;
}

bool Screen::settle(unsigned long window, const Rect& area, double quietMs, double timeoutMs)
{
    const double end = now() + timeoutMs;
    if (ping(window, timeoutMs) < 0)
        return false;
    double lastDrawn = now();
    while (now() < end) {
        d->waitForEvents(std::min(quietMs, end - now()));
        d->readEvents(area, [&](const Impl::Drawn& drawn) { lastDrawn = drawn.at; });
        if (now() - lastDrawn >= quietMs)
            return ping(window, std::max(1.0, end - now())) >= 0;
    }
    return false;
}

Picture Screen::grab(const Rect& area)
{
    Picture picture;
    picture.area = area;
    picture.pixels.assign(std::size_t(std::max(0, area.width)) * std::size_t(std::max(0, area.height)), 0);
    if (area.empty())
        return picture;
    XImage* image =
        XGetImage(d->display, d->root, area.x, area.y, unsigned(area.width), unsigned(area.height), AllPlanes, ZPixmap);
    if (!image)
        return picture;
    for (int row = 0; row < area.height; ++row) {
        uint32_t* out = picture.pixels.data() + std::size_t(row) * std::size_t(area.width);
        if (image->bits_per_pixel == 32) {
            std::memcpy(out, image->data + std::size_t(row) * std::size_t(image->bytes_per_line),
                        std::size_t(area.width) * 4);
        } else {
            for (int column = 0; column < area.width; ++column)
                out[column] = uint32_t(XGetPixel(image, column, row));
        }
    }
    XDestroyImage(image);
    return picture;
}

Picture Screen::prepareForChange(const Rect& area)
{
    d->discardEvents();
    return grab(area);
}

double Screen::waitForChange(const Picture& before, double start, double timeoutMs)
{
    double found = -1;
    while (found < 0 && now() - start < timeoutMs) {
        d->waitForEvents(timeoutMs - (now() - start));
        std::vector<Impl::Drawn> drawn;
        d->readEvents(before.area, [&](const Impl::Drawn& x) { drawn.push_back(x); });
        // Each report in turn: the first after which the pixels it covers differ.
        for (const Impl::Drawn& x : drawn) {
            const Picture after = grab(x.rect.intersected(before.area));
            if (Impl::changedWidth(before, after) >= ChangeWidth) {
                found = x.at - start;
                break;
            }
        }
    }
    return found;
}

double Screen::keyToChange(const Rect& area, const std::string& key, const std::string& modifier, double timeoutMs)
{
    const KeyCode code = XKeysymToKeycode(d->display, XStringToKeysym(key.c_str()));
    const KeyCode held = modifier.empty() ? 0 : XKeysymToKeycode(d->display, XStringToKeysym(modifier.c_str()));
    if (!code || (!modifier.empty() && !held)) {
        std::fprintf(stderr, "no key code for %s %s\n", modifier.c_str(), key.c_str());
        return -1;
    }
    if (held) {
        XTestFakeKeyEvent(d->display, held, True, CurrentTime);
        XSync(d->display, False);
    }
    const double result = actionToChange(area, timeoutMs, [&] {
        XTestFakeKeyEvent(d->display, code, True, CurrentTime);
        XTestFakeKeyEvent(d->display, code, False, CurrentTime);
        XFlush(d->display);
    });
    if (held) {
        XTestFakeKeyEvent(d->display, held, False, CurrentTime);
        XSync(d->display, False);
    }
    return result;
}

Screen::StartUp Screen::startUp(Child& child, double timeoutMs)
{
    StartUp result;
    std::map<Window, double> maps;
    std::vector<Impl::Drawn> drawn;
    const Rect everywhere{0, 0, 1 << 15, 1 << 15};
    const double start = child.startedAt();
    Window window = 0;
    Rect area;
    int pongs = 0;
    double pingSentAt = -1;
    while (now() - start < timeoutMs && child.running()) {
        d->waitForEvents(1);
        d->readEvents(
            everywhere, [&](const Impl::Drawn& x) { drawn.push_back(x); }, window, &pongs, &maps);
        if (!window) {
            window = clientWindowOf(child.pid());
            if (!window)
                continue;
            result.window = window;
            area = geometry(window);
            const auto mapped = maps.find(d->topLevelOf(window));
            result.mapped = (mapped != maps.end() ? mapped->second : now()) - start;
        }
        if (result.painted < 0) {
            for (const Impl::Drawn& x : drawn) {
                if (x.at - start >= result.mapped && !x.rect.intersected(area).empty()) {
                    result.painted = x.at - start;
                    break;
                }
            }
            if (result.painted < 0)
                continue;
        }
        if (pingSentAt < 0 || (pongs == 0 && now() - pingSentAt > 1000)) {
            pongs = 0;
            pingSentAt = now();
            d->sendPing(window);
            continue;
        }
        if (pongs > 0) {
            result.answering = now() - start;
            break;
        }
    }
    return result;
}

}  // namespace xbench
