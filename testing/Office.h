#pragma once
// LibreOffice as the peer of the RTF code: headless conversions with a fresh
// profile of their own, and the small file helpers around them.

#include "testing/TestFiles.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The file helpers of every test, by the names the peer's users know them by.
using TestSupport::writeFile;
inline constexpr auto readFile = &TestSupport::readAll;

// soffice on PATH with a temporary folder for the files it converts and its
// profile (package libreoffice-writer-nogui).
class Office {
public:
    // False with the reason when soffice is missing or no folder can be made.
    bool start(QString* problem);

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Converts the files in one run of soffice; the results land next to them.
    bool convert(const QStringList& names, const QString& target, const QStringList& extra, QString* problem);

private:
    QString m_soffice;
    QTemporaryDir m_dir;
};
