#pragma once
// The desktop's programs that do one kind of job, each list in the order the
// programs are tried: bare names, looked up on PATH by whoever starts them.

#include <QString>
#include <QStringList>

// The plain text editors: those of the large desktops first, then the lighter ones.
inline QStringList textEditorPrograms()
{
    return {QStringLiteral("gnome-text-editor"),
            QStringLiteral("gedit"),
            QStringLiteral("mousepad"),
            QStringLiteral("kate"),
            QStringLiteral("kwrite"),
            QStringLiteral("xed"),
            QStringLiteral("pluma")};
}
