// The Reopen list: its order and length, and its form in the settings file.

#include "platform/system/IniFile.h"
#include "shell/ProgramOptions.h"
#include "shell/RecentFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class RecentFilesTest : public QObject {
    Q_OBJECT

private slots:
    void withFile_data();
    void withFile();
    void readSkipsEmptyAndRepeatedEntries();
    void writeReplacesTheWholeSection();
    void rememberAndForgetKeepOtherSections();
    void viewerOptionsNormaliseLikeTheViewer();

private:
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

void RecentFilesTest::withFile_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("after");

    const QStringList eight{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"};
    QTest::newRow("into an empty list") << QStringList{} << "/a" << QStringList{"/a"};
    QTest::newRow("newest first") << QStringList{"/a", "/b"} << "/c" << QStringList{"/c", "/a", "/b"};
    QTest::newRow("a known file moves to the front")
        << QStringList{"/a", "/b", "/c"} << "/c" << QStringList{"/c", "/a", "/b"};
    QTest::newRow("already in front") << QStringList{"/a", "/b"} << "/a" << QStringList{"/a", "/b"};
    QTest::newRow("the ninth pushes the oldest out")
        << eight << "/9" << QStringList{"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"};
    QTest::newRow("a known file of a full list")
        << eight << "/8" << QStringList{"/8", "/1", "/2", "/3", "/4", "/5", "/6", "/7"};
    QTest::newRow("names differ by case") << QStringList{"/A"} << "/a" << QStringList{"/a", "/A"};
}

void RecentFilesTest::withFile()
{
    QFETCH(QStringList, before);
    QFETCH(QString, added);
    QFETCH(QStringList, after);
    QCOMPARE(RecentFiles::withFile(before, added), after);
}

void RecentFilesTest::readSkipsEmptyAndRepeatedEntries()
{
    QTemporaryDir folder;
    const QString ini = folder.filePath("t.ini");
    QCOMPARE(RecentFiles::read(ini), QStringList());
    write(ini, "[reopen]\nfile1=/x\nFile2=\nFile3=/y\nFile4=/x\nFile9=/beyond\n");
    QCOMPARE(RecentFiles::read(ini), (QStringList{"/x", "/y"}));
}

void RecentFilesTest::writeReplacesTheWholeSection()
{
    QTemporaryDir folder;
    const QString ini = folder.filePath("t.ini");
    RecentFiles::write(ini, {"/a", "/b", "/c"});
    QCOMPARE(read(ini), QByteArray("[Reopen]\nFile1=/a\nFile2=/b\nFile3=/c\n"));
    RecentFiles::write(ini, {"/c"});
    QCOMPARE(read(ini), QByteArray("[Reopen]\nFile1=/c\n"));
}

void RecentFilesTest::rememberAndForgetKeepOtherSections()
{
    QTemporaryDir folder;
    const QString ini = folder.filePath("t.ini");
    write(ini, "[Appearance]\nToolbar=0\n; a comment\n[Viewer]\nText=.X\n");
    RecentFiles::remember(ini, "/one");
    RecentFiles::remember(ini, "/two");
    RecentFiles::remember(ini, "/one");
    QCOMPARE(RecentFiles::read(ini), (QStringList{"/one", "/two"}));
    RecentFiles::forget(ini, "/one");
    QCOMPARE(RecentFiles::read(ini), QStringList{"/two"});
    QCOMPARE(read(ini), QByteArray("[Appearance]\nToolbar=0\n; a comment\n[Viewer]\nText=.X\n[Reopen]\nFile1=/two\n"));
    // Forgetting a file not on the list writes nothing.
    QFile::remove(ini);
    RecentFiles::forget(ini, "/none");
    QVERIFY(!QFile::exists(ini));
}

void RecentFilesTest::viewerOptionsNormaliseLikeTheViewer()
{
    QTemporaryDir folder;
    const QString ini = folder.filePath("t.ini");
    QCOMPARE(readViewerSettings(ini), ViewerSettings::defaults());
    const QString longList = QString(".abc").repeated(25);  // 100 characters
    write(ini, "[Viewer]\nText=" + longList.toUtf8() + "\nFilter=Mine|*.mine\nOther=1\n");
    const ViewerSettings read = readViewerSettings(ini);
    QCOMPARE(read.text, longList.toUpper().left(80));
    QCOMPARE(read.filter, QStringLiteral("Mine|*.mine"));
    QCOMPARE(read.pictures, ViewerSettings::defaults().pictures);

    ViewerSettings written = ViewerSettings::defaults();
    written.dBees = ".dbf.db.äx";
    writeViewerSettings(ini, written);
    // Only the ASCII letters change case.
    QCOMPARE(IniFile(ini).readString("Viewer", "DBees", "?"), QStringLiteral(".DBF.DB.äX"));
    QCOMPARE(IniFile(ini).readString("Viewer", "Other", "?"), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(RecentFilesTest)

#include "RecentFilesTest.moc"
