#include "accessories/ViewerSettings.h"

#include "accessories/ViewerFileKinds.h"
#include "platform/system/IniFile.h"

namespace {

const QString kViewer = QStringLiteral("Viewer");

}  // namespace

ViewerSettings ViewerSettings::defaults()
{
    return {QStringLiteral("Text Files|*.TXT;*.BAT;*.PAS;*.INI;*.CMD|DB Files|*.DBF;*.DB|Pictures|*.BMP;*.ICO;*.WMF|"
                           "MultiMedia|*.AVI;*.WAV;*.MID|All Files|*.*"),
            QStringLiteral(".TXT.PAS.BAT.INI.CMD"), QStringLiteral(".BMP.ICO.WMF"), QStringLiteral(".AVI.WAV.MID"),
            QStringLiteral(".DBF.DB")};
}

ViewerSettings ViewerSettings::normalised() const
{
    return {filter, normalisedExtensionList(text), normalisedExtensionList(pictures), normalisedExtensionList(multiMed),
            normalisedExtensionList(dBees)};
}

ViewerSettings readViewerSettings(const IniFile::Values& ini)
{
    const ViewerSettings d = ViewerSettings::defaults();
    return ViewerSettings{ini.readString(kViewer, QStringLiteral("Filter"), d.filter),
                          ini.readString(kViewer, QStringLiteral("Text"), d.text),
                          ini.readString(kViewer, QStringLiteral("Pictures"), d.pictures),
                          ini.readString(kViewer, QStringLiteral("MultiMed"), d.multiMed),
                          ini.readString(kViewer, QStringLiteral("DBees"), d.dBees)}
        .normalised();
}

ViewerSettings readViewerSettings(const QString& settingsPath)
{
    return readViewerSettings(IniFile(settingsPath).read());
}

void writeViewerSettings(IniFile::Changes& ini, const ViewerSettings& settings)
{
    const ViewerSettings s = settings.normalised();
    ini.writeString(kViewer, QStringLiteral("Filter"), s.filter);
    ini.writeString(kViewer, QStringLiteral("Text"), s.text);
    ini.writeString(kViewer, QStringLiteral("Pictures"), s.pictures);
    ini.writeString(kViewer, QStringLiteral("MultiMed"), s.multiMed);
    ini.writeString(kViewer, QStringLiteral("DBees"), s.dBees);
}

void writeViewerSettings(const QString& settingsPath, const ViewerSettings& settings)
{
    IniFile::Changes changes;
    writeViewerSettings(changes, settings);
    IniFile(settingsPath).write(changes);
}

QString readViewerFolder(const IniFile::Values& ini)
{
    return ini.readString(kViewer, QStringLiteral("Folder"), QString());
}

void writeViewerFolder(IniFile::Changes& ini, const QString& folder)
{
    ini.writeString(kViewer, QStringLiteral("Folder"), folder);
}
