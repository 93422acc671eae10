#pragma once
// The settings a user edits in the options dialog: which bars of the main
// window are shown (section "Appearance") and the file viewer's browser filter
// and extension lists (section "Viewer", kept by the viewer's own settings).
// Plain values over the settings file; each read and write opens it anew and
// touches only these keys.

#include "accessories/ViewerSettings.h"

struct ProgramOptions {
    bool toolbar = true;
    bool statusBar = true;
    bool hints = true;
    ViewerSettings viewer = ViewerSettings::defaults();

    bool operator==(const ProgramOptions&) const = default;
};

// Writes the three "Appearance" flags and the "Viewer" keys in one save; other keys stay as they were.
// Throws TessalyError "Unable to write to %s" when the file cannot be written.
void writeProgramOptions(const QString& settingsPath, const ProgramOptions& options);
