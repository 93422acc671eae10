#pragma once
// The files last opened or saved, newest first, for the Reopen menu. Kept in
// the settings file's section "Reopen" as File1 (the newest) to File8; nothing
// is kept in memory, so every window and every run sees the same list.

#include <QString>
#include <QStringList>

namespace RecentFiles {

inline constexpr int MaxFiles = 8;

// The list with `path` in front: an earlier entry of the same path goes, and
// the oldest beyond MaxFiles drop off.
QStringList withFile(QStringList files, const QString& path);
// The list without `path`.
QStringList withoutFile(QStringList files, const QString& path);

// File1..File8 of the settings file, in that order; empty or repeated values
// are skipped, a missing file or section reads as no files.
QStringList read(const QString& settingsPath);
// Replaces the section with the list, cut to MaxFiles. Throws TessalyError
// "Unable to write to %s" when the file cannot be written.
void write(const QString& settingsPath, const QStringList& files);

// Reads, puts `path` in front, writes back.
void remember(const QString& settingsPath, const QString& path);
// Reads, takes `path` out, writes back.
void forget(const QString& settingsPath, const QString& path);

}  // namespace RecentFiles
