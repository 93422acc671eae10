#pragma once
// The file viewer's settings, section "Viewer" of the settings file: the
// browser's filter and the four extension lists, their defaults and the form
// the viewer keeps them in. Plain values over the settings file; each read and
// write opens it anew and touches only these keys.

#include <QString>

struct ViewerSettings {
    QString filter;  // description and masks, all separated by vertical bars
    QString text;    // ".TXT.PAS..." as the viewer keeps them: upper case, at most 80 characters
    QString pictures;
    QString multiMed;
    QString dBees;

    // What the viewer uses when the settings file has none.
    static ViewerSettings defaults();
    // The extension lists as the viewer keeps them; the filter unchanged.
    ViewerSettings normalised() const;
    bool operator==(const ViewerSettings&) const = default;
};

// Filter, Text, Pictures, MultiMed and DBees, each read with its default and normalised.
ViewerSettings readViewerSettings(const QString& settingsPath);
// Writes the five keys, the lists normalised; other keys stay as they were.
void writeViewerSettings(const QString& settingsPath, const ViewerSettings& settings);
