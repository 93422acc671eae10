#pragma once
// The editors the whole-process benchmarks start side by side: the program's
// main window and the bare Qt editors, each in bench_editor_subject, and the
// two editors from Debian, FeatherPad (built on QPlainTextEdit) and KWrite
// (its own text layout), started as a user starts them with the file and the
// line to go to. Each is measured in a window of the same size.

#include "XDriver.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace xbench {

enum class Editor { Ours, PlainTextEdit, TextEdit, FeatherPad, KWrite };

inline const char* nameOf(Editor editor)
{
    switch (editor) {
    case Editor::Ours: return "Tessaly";
    case Editor::PlainTextEdit: return "QPlainTextEdit";
    case Editor::TextEdit: return "QTextEdit";
    case Editor::FeatherPad: return "FeatherPad";
    case Editor::KWrite: return "KWrite";
    }
    return "?";
}

// Every program runs without a session bus: none is there under the
// benchmarks' X server, and a program looking for one waits for nothing.
inline std::vector<std::string> childEnvironment()
{
    return {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"};
}

// Where in the document the caret goes, in the terms each editor takes.
struct Place {
    std::string name;  // top, middle or end
    long line = 1;     // 1-based line of the place
    long column = 0;   // 0-based column in that line
};

// The places of a document of `lines` lines whose last line has
// `lastLineLength` characters (a single line: its start, middle and end).
inline Place placeIn(const std::string& name, long lines, long lastLineLength)
{
    if (name == "middle")
        return lines > 1 ? Place{name, lines / 2 + 1, 0} : Place{name, 1, lastLineLength / 2};
    if (name == "end")
        return Place{name, lines, lastLineLength};
    return Place{name, 1, 0};
}

struct Session {
    std::unique_ptr<Child> child = std::make_unique<Child>();
    unsigned long window = 0;
    Rect area;  // where the text shows, on the screen
    std::string problem;
    bool ok() const { return problem.empty(); }
};

constexpr int WindowWidth = 1000;
constexpr int WindowHeight = 700;

// Starts the editor on the file with the caret at the place and waits until
// it has shown it and gone quiet. With `openOnCommand` the subjects start
// empty and open the file when told ("open" on their input; Tessaly and the
// bare widgets only).
inline Session launch(Screen& screen, const std::string& subject, Editor editor, const std::string& file,
                      const Place& place, bool openOnCommand = false, double timeoutMs = 300'000)
{
    Session session;
    std::vector<std::string> argv;
    const bool own = editor == Editor::Ours || editor == Editor::PlainTextEdit || editor == Editor::TextEdit;
    if (own) {
        argv = {subject,   editor == Editor::Ours ? "window" : editor == Editor::PlainTextEdit ? "plain" : "textedit",
                "--file",  file,
                "--caret", place.name};
        if (openOnCommand)
            argv.push_back("--open-on-command");
    } else if (editor == Editor::FeatherPad) {
        // +LINE,COLUMN; a negative column is the line's end.
        argv = {"featherpad", "--standalone",
                "+" + std::to_string(place.line) + "," + (place.name == "end" ? "-1" : std::to_string(place.column)),
                file};
    } else {
        argv = {"kwrite", "--line", std::to_string(place.line), "--column", std::to_string(place.column), file};
    }
    // The editors from Debian report every missing spelling dictionary and
    // session service on standard error: left out of the benchmark's output.
    if (!session.child->start(argv, childEnvironment(), !own)) {
        session.problem = std::string("cannot start ") + nameOf(editor);
        return session;
    }
    if (own) {
        const std::optional<std::string> ready = session.child->readLineStartingWith("ready ", timeoutMs);
        if (!ready || std::sscanf(ready->c_str(), "ready %d %d %d %d", &session.area.x, &session.area.y,
                                  &session.area.width, &session.area.height) != 4) {
            session.problem = std::string(nameOf(editor)) + " did not get ready";
            return session;
        }
        session.window = screen.waitForClientWindow(*session.child, 10'000);
    } else {
        session.window = screen.waitForClientWindow(*session.child, timeoutMs);
        // The window manager resizes the window when it gets to the request,
        // and the editor may set a size of its own once shown: asked again
        // until the size holds.
        const double end = now() + 5000;
        while (session.window && now() < end) {
            const Rect at = screen.geometry(session.window);
            if (at.width == WindowWidth && at.height == WindowHeight)
                break;
            screen.moveResize(session.window, Rect{at.x, at.y, WindowWidth, WindowHeight});
            ::usleep(100'000);
        }
    }
    if (!session.window) {
        session.problem = std::string(nameOf(editor)) + " showed no window";
        return session;
    }
    screen.focus(session.window);
    // A quiet of less than half a blink of the caret.
    const Rect settleArea = own ? session.area : screen.geometry(session.window);
    if (!screen.settle(session.window, settleArea, 400, timeoutMs))
        session.problem = std::string(nameOf(editor)) + " did not settle";
    if (!own) {
        session.area = screen.geometry(session.window);
        if (session.area.width != WindowWidth || session.area.height != WindowHeight)
            session.problem = std::string(nameOf(editor)) + " kept a window of another size";
    }
    return session;
}

// Milliseconds from each typed key to its repaint, `keys` of them, each after
// the editor answers again; -1 for a key whose repaint never came.
inline std::vector<double> typeKeys(Screen& screen, Session& session, int keys, double timeoutMs = 60'000)
{
    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        const double t = screen.keyToChange(session.area, "m", "", timeoutMs);
        times.push_back(t);
        if (t < 0 || screen.ping(session.window, timeoutMs) < 0)
            break;
        screen.settle(session.window, session.area, 60, timeoutMs);
    }
    return times;
}

}  // namespace xbench
