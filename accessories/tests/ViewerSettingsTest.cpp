// The viewer window's settings: read when a window is created, written back
// when one closes.

#include "accessories/FileViewer.h"
#include "platform/system/IniFile.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class ViewerSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsWithoutSettings();
    void listsAreUpperCasedAndCut();
    void closingWritesTheListsBack();
    void eachListIsWrittenBackCutAndUpperCased_data();
    void eachListIsWrittenBackCutAndUpperCased();
    void hiddenViewerWritesNothing();
};

void ViewerSettingsTest::defaultsWithoutSettings()
{
    QTemporaryDir folder;
    setSettingsFilePathForTesting(folder.filePath("tessaly.ini"));
    TForm9 viewer;
    QCOMPARE(viewer.Filter, QStringLiteral("Text Files|*.TXT;*.BAT;*.PAS;*.INI;*.CMD|DB Files|*.DBF;*.DB|Pictures|"
                                           "*.BMP;*.ICO;*.WMF|MultiMedia|*.AVI;*.WAV;*.MID|All Files|*.*"));
    QCOMPARE(viewer.TextExtensions, QStringLiteral(".TXT.PAS.BAT.INI.CMD"));
    QCOMPARE(viewer.PictureExtensions, QStringLiteral(".BMP.ICO.WMF"));
    QCOMPARE(viewer.MultiMedExtensions, QStringLiteral(".AVI.WAV.MID"));
    QCOMPARE(viewer.DBeesExtensions, QStringLiteral(".DBF.DB"));
}

void ViewerSettingsTest::listsAreUpperCasedAndCut()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("tessaly.ini");
    setSettingsFilePathForTesting(path);
    const QString hundred = QString(".txt").repeated(25);
    IniFile(path).writeString("Viewer", "Text", hundred);
    IniFile(path).writeString("Viewer", "Filter", "Mixed|*.Md");
    IniFile(path).writeString("Viewer", "DBees", ".dbf");
    TForm9 viewer;
    QCOMPARE(viewer.TextExtensions, hundred.toUpper().left(80));
    QCOMPARE(viewer.Filter, QStringLiteral("Mixed|*.Md"));  // the filter stays as written
    QCOMPARE(viewer.DBeesExtensions, QStringLiteral(".DBF"));
}

void ViewerSettingsTest::closingWritesTheListsBack()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("tessaly.ini");
    setSettingsFilePathForTesting(path);
    IniFile(path).writeString("Viewer", "Text", QString(".txt").repeated(25));
    {
        TForm9 viewer;
        viewer.show();
        viewer.close();
    }
    QCOMPARE(IniFile(path).readString("Viewer", "Text", ""), QString(".TXT").repeated(20));
    QCOMPARE(IniFile(path).readString("Viewer", "Pictures", ""), QStringLiteral(".BMP.ICO.WMF"));
    QVERIFY(IniFile(path).readString("Viewer", "Filter", "").startsWith("Text Files|"));
}

void ViewerSettingsTest::eachListIsWrittenBackCutAndUpperCased_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("kept");
    // 84 characters, in mixed case; the cut falls inside an extension.
    const QString mixed = QStringLiteral(".Ab1").repeated(21);
    const QString upper = QStringLiteral(".AB1").repeated(20);
    for (const char* key : {"Text", "Pictures", "MultiMed", "DBees"})
        QTest::newRow(key) << key << mixed << upper;
    // clang-format off
    QTest::newRow("cut inside an extension") << "Pictures" << QString(".bmp.ico.wmf").repeated(7) << QString(".BMP.ICO.WMF").repeated(7).left(80);
    QTest::newRow("only ASCII letters change") << "Text" << QString::fromUtf8(".tÃ©xt.grÃ") << QString::fromUtf8(".TÃ©XT.GRÃ");
    // clang-format on
}

void ViewerSettingsTest::eachListIsWrittenBackCutAndUpperCased()
{
    QFETCH(QString, key);
    QFETCH(QString, written);
    QFETCH(QString, kept);
    QTemporaryDir folder;
    const QString path = folder.filePath("tessaly.ini");
    setSettingsFilePathForTesting(path);
    IniFile(path).writeString("Viewer", key, written);
    {
        TForm9 viewer;
        viewer.show();
        viewer.close();
    }
    QCOMPARE(IniFile(path).readString("Viewer", key, ""), kept);
}

void ViewerSettingsTest::hiddenViewerWritesNothing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("tessaly.ini");
    setSettingsFilePathForTesting(path);
    {
        TForm9 viewer;
    }
    QVERIFY(!QFile::exists(path));
}

TESSALY_WIDGET_TEST_MAIN(ViewerSettingsTest, QApplication)

#include "ViewerSettingsTest.moc"
