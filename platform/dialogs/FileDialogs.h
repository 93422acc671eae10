#pragma once
// The open and save dialogs of the document files: Qt's own file dialog with
// a read-only check box, fed with filter lists in the "description|pattern|…"
// form. Reached through one seam so that tests can answer without a dialog.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace FileDialogs {

// The filter lists of the document dialogs, each ending with the rich-text
// files and all files. "Config" in the save list comes without a pattern.
extern const QString OpenFilter;
extern const QString SaveFilter;

enum class Mode { Open, Save };

struct Request {
    Mode mode = Mode::Open;
    QString caption;      // empty: the dialog's own
    QString filter;       // "Text Files (*.txt)|*.txt|…"
    int filterIndex = 0;  // the entry selected when the dialog opens
    QString initialFolder;
    QString fileName;       // preselected; a bare name or a full path
    bool readOnly = false;  // the read-only box as it starts
    // Whether the dialog shows the read-only box; a dialog whose file is only
    // ever read leaves it out.
    bool offersReadOnly = true;
};

struct Result {
    bool accepted = false;
    QString path;           // full path of the chosen file
    bool readOnly = false;  // the read-only box as it was left
    int filterIndex = -1;   // the entry chosen when the dialog closed; -1: none known
};

// Qt's filter form of a "description|pattern|…" list: "description (pattern)".
// An entry without a pattern shows every file. Patterns of several parts
// ("*.c;*.h") become blank-separated.
QStringList toQtFilters(const QString& filter);

// The extension of the entry's first pattern of the form "*.ext" (".ext"),
// empty for an entry without one ("Config", "All Files (*)").
QString filterExtension(const QString& filter, int filterIndex);

// The path with the chosen entry's extension added when its file name has
// none; as it was otherwise.
QString withFilterExtension(const QString& path, const QString& filter, int filterIndex);

// The first entry whose extension the path's file name ends with, in any
// case; 0 when none does.
int filterIndexFor(const QString& filter, const QString& path);

// The caption of the extra check box.
QString readOnlyBoxText(Mode mode);

// A responder answers in place of the dialog; nullptr shows the real one.
using Responder = std::function<Result(const Request&)>;
void setResponder(Responder responder);

// Shows the dialog modally. The save dialog never asks about overwriting and
// adds no extension; the caller asks itself, and adds the extension of the
// entry chosen, which the result tells.
Result execute(QWidget* parent, const Request& request);

}  // namespace FileDialogs
