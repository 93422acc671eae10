#include "shell/ProgramOptions.h"

#include "accessories/ViewerFileKinds.h"
#include "platform/IniFile.h"

namespace {

const QString kViewer = QStringLiteral("Viewer");
const QString kAppearance = QStringLiteral("Appearance");

}  // namespace

ViewerOptions ViewerOptions::defaults()
{
    return {QStringLiteral("Text Files|*.TXT;*.BAT;*.PAS;*.INI;*.CMD|DB Files|*.DBF;*.DB|Pictures|*.BMP;*.ICO;*.WMF|"
                           "MultiMedia|*.AVI;*.WAV;*.MID|All Files|*.*"),
            QStringLiteral(".TXT.PAS.BAT.INI.CMD"), QStringLiteral(".BMP.ICO.WMF"), QStringLiteral(".AVI.WAV.MID"),
            QStringLiteral(".DBF.DB")};
}

ViewerOptions ViewerOptions::normalised() const
{
    return {filter, normalisedExtensionList(text), normalisedExtensionList(pictures),
            normalisedExtensionList(multiMed), normalisedExtensionList(dBees)};
}

ViewerOptions readViewerOptions(const QString& settingsPath)
{
    const IniFile ini(settingsPath);
    const ViewerOptions d = ViewerOptions::defaults();
    return ViewerOptions{ini.readString(kViewer, QStringLiteral("Filter"), d.filter),
                         ini.readString(kViewer, QStringLiteral("Text"), d.text),
                         ini.readString(kViewer, QStringLiteral("Pictures"), d.pictures),
                         ini.readString(kViewer, QStringLiteral("MultiMed"), d.multiMed),
                         ini.readString(kViewer, QStringLiteral("DBees"), d.dBees)}
        .normalised();
}

void writeViewerOptions(const QString& settingsPath, const ViewerOptions& options)
{
    const ViewerOptions o = options.normalised();
    IniFile ini(settingsPath);
    ini.writeString(kViewer, QStringLiteral("Filter"), o.filter);
    ini.writeString(kViewer, QStringLiteral("Text"), o.text);
    ini.writeString(kViewer, QStringLiteral("Pictures"), o.pictures);
    ini.writeString(kViewer, QStringLiteral("MultiMed"), o.multiMed);
    ini.writeString(kViewer, QStringLiteral("DBees"), o.dBees);
}

void writeProgramOptions(const QString& settingsPath, const ProgramOptions& options)
{
    IniFile ini(settingsPath);
    ini.writeBool(kAppearance, QStringLiteral("Toolbar"), options.toolbar);
    ini.writeBool(kAppearance, QStringLiteral("StatusBar"), options.statusBar);
    ini.writeBool(kAppearance, QStringLiteral("Hints"), options.hints);
    writeViewerOptions(settingsPath, options.viewer);
}
