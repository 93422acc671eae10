#pragma once
// The settings a user edits in the options dialog: which bars of the main
// window are shown (section "Appearance") and the file viewer's browser filter
// and extension lists (section "Viewer"). Plain values over the settings file;
// each read and write opens it anew and touches only these keys.

#include <QString>

struct ViewerOptions {
    QString filter;    // description and masks, all separated by vertical bars
    QString text;      // ".TXT.PAS..." as the viewer keeps them: upper case, at most 80 characters
    QString pictures;
    QString multiMed;
    QString dBees;

    // What the viewer uses when the settings file has none.
    static ViewerOptions defaults();
    // The extension lists as the viewer keeps them; the filter unchanged.
    ViewerOptions normalised() const;
    bool operator==(const ViewerOptions&) const = default;
};

struct ProgramOptions {
    bool toolbar = true;
    bool statusBar = true;
    bool hints = true;
    ViewerOptions viewer = ViewerOptions::defaults();

    bool operator==(const ProgramOptions&) const = default;
};

// The "Viewer" section, each key read with the viewer's default and normalised as it does.
ViewerOptions readViewerOptions(const QString& settingsPath);
// Writes Filter, Text, Pictures, MultiMed and DBees, the lists normalised.
void writeViewerOptions(const QString& settingsPath, const ViewerOptions& options);
// Writes the three "Appearance" flags and the "Viewer" keys; other keys stay as they were.
// Throws TessalyError "Unable to write to %s" when the file cannot be written.
void writeProgramOptions(const QString& settingsPath, const ProgramOptions& options);
