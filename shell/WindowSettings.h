#pragma once
// What the main window keeps in the settings file between runs: which bars
// show, the state it was left in, and its outer top, width and height.

#include <QString>

struct WindowSettings {
    enum class State { Maximized, Minimized, Normal };

    bool toolbar = true;
    bool statusBar = true;
    bool hints = true;
    State state = State::Maximized;
    int top = 1;  // outer bounds
    int width = 1;
    int height = 1;
};

// Each state has its own key, read in the order maximized, minimized, normal,
// the last one set winning; a missing key counts as set, and none set leaves
// the window maximized as built. A missing bar key shows the bar.
WindowSettings readWindowSettings(const QString& path);
// The bars, then the three state keys (the one in effect first), then the bounds, in one save.
void writeWindowSettings(const QString& path, const WindowSettings& settings);
