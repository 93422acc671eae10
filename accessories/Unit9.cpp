#include "accessories/Unit9.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"

namespace {

const QString kSection = QStringLiteral("Viewer");
const QString kDefaultFilter = QStringLiteral(
    "Text Files|*.TXT;*.BAT;*.PAS;*.INI;*.CMD|DB Files|*.DBF;*.DB|Pictures|*.BMP;*.ICO;*.WMF|"
    "MultiMedia|*.AVI;*.WAV;*.MID|All Files|*.*");

QString extensionList(const QString& key, const QString& defaultValue)
{
    return IniFile(settingsFilePath()).readString(kSection, key, defaultValue).toUpper().left(TForm9::ExtensionListLength);
}

}  // namespace

TForm9::TForm9(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TForm9"));
    Dialogs::reportingErrors(this, [this] { FormCreate(); });
}

void TForm9::FormCreate()
{
    Filter = IniFile(settingsFilePath()).readString(kSection, QStringLiteral("Filter"), kDefaultFilter);
    TextExtensions = extensionList(QStringLiteral("Text"), QStringLiteral(".TXT.PAS.BAT.INI.CMD"));
    PictureExtensions = extensionList(QStringLiteral("Pictures"), QStringLiteral(".BMP.ICO.WMF"));
    MultiMedExtensions = extensionList(QStringLiteral("MultiMed"), QStringLiteral(".AVI.WAV.MID"));
    DBeesExtensions = extensionList(QStringLiteral("DBees"), QStringLiteral(".DBF.DB"));
}

void TForm9::FormClose()
{
    const QString path = settingsFilePath();
    IniFile(path).writeString(kSection, QStringLiteral("Filter"), Filter);
    IniFile(path).writeString(kSection, QStringLiteral("Text"), TextExtensions);
    IniFile(path).writeString(kSection, QStringLiteral("Pictures"), PictureExtensions);
    IniFile(path).writeString(kSection, QStringLiteral("MultiMed"), MultiMedExtensions);
    IniFile(path).writeString(kSection, QStringLiteral("DBees"), DBeesExtensions);
}

void TForm9::done(int result)
{
    Dialogs::reportingErrors(this, [this] { FormClose(); });
    QDialog::done(result);
}
