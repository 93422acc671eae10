#pragma once
// Opening a file for editing in the desktop's plain text editor. The program
// is found in PATH's absolute folders among the usual editors and started by
// its full path (no shell), with the file's full path as its one argument.

#include <QString>
#include <QStringList>

// The editors tried, in order.
QStringList plainTextEditorNames();

// Full path of the first of them found on PATH, or empty.
QString findPlainTextEditor();

// Starts the editor on the file; an empty path opens an empty document. Does
// nothing when no editor is installed. The result of the start is not waited for.
void openInPlainTextEditor(const QString& path);
