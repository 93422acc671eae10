#pragma once
// The file viewer's settings, section "Viewer" of the settings file: the
// browser's filter and the four extension lists, their defaults and the form
// the viewer keeps them in, and the folder it last showed. Plain values over
// the settings file; each read and write opens it anew (once for all the keys)
// and touches only these keys.

#include "platform/system/IniFile.h"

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
ViewerSettings readViewerSettings(const IniFile::Values& values);
ViewerSettings readViewerSettings(const QString& settingsPath);
// Writes the five keys, the lists normalised; other keys stay as they were.
void writeViewerSettings(IniFile::Changes& changes, const ViewerSettings& settings);
void writeViewerSettings(const QString& settingsPath, const ViewerSettings& settings);

// "Folder": where the viewer starts, the folder it showed when it last closed;
// empty when none is kept.
QString readViewerFolder(const IniFile::Values& values);
void writeViewerFolder(IniFile::Changes& changes, const QString& folder);
