#pragma once
// Opening a file for editing in the desktop's plain text editor. The program
// is found on PATH among the usual editors and started directly (no shell),
// with the file's full path as its one argument.

#include <QString>
#include <QStringList>

#include <functional>

// The editors tried, in order.
QStringList plainTextEditorNames();

// Full path of the first of them found on PATH, or empty.
QString findPlainTextEditor();

// Starts the editor on the file; an empty path opens an empty document. Does
// nothing when no editor is installed. The result of the start is not waited for.
void openInPlainTextEditor(const QString& path);

// Starts a program with its arguments; the real one detaches a process.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
// Replaces the starter (tests); an empty function puts the real one back.
void setProgramStarterForTesting(ProgramStarter starter);
