#include "shell/RecentFiles.h"

#include "platform/system/IniFile.h"

namespace RecentFiles {

namespace {

const QString kSection = QStringLiteral("Reopen");

QString keyOf(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

}  // namespace

QStringList withFile(QStringList files, const QString& path)
{
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaxFiles)
        files.removeLast();
    return files;
}

QStringList withoutFile(QStringList files, const QString& path)
{
    files.removeAll(path);
    return files;
}

QStringList read(const QString& settingsPath)
{
    const IniFile::Values ini = IniFile(settingsPath).read();
    QStringList files;
    for (int i = 0; i < MaxFiles; ++i) {
        const QString path = ini.readString(kSection, keyOf(i), QString());
        if (!path.isEmpty() && !files.contains(path))
            files << path;
    }
    return files;
}

void write(const QString& settingsPath, const QStringList& files)
{
    IniFile::Changes ini;
    // A shorter list must not leave the old tail behind.
    ini.eraseSection(kSection);
    for (int i = 0; i < files.size() && i < MaxFiles; ++i)
        ini.writeString(kSection, keyOf(i), files.at(i));
    IniFile(settingsPath).write(ini);
}

void remember(const QString& settingsPath, const QString& path)
{
    const QStringList before = read(settingsPath);
    const QStringList after = withFile(before, path);
    if (after != before)
        write(settingsPath, after);
}

void forget(const QString& settingsPath, const QString& path)
{
    const QStringList before = read(settingsPath);
    const QStringList after = withoutFile(before, path);
    if (after != before)
        write(settingsPath, after);
}

}  // namespace RecentFiles
