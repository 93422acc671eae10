// Finding and starting other programs: only PATH's absolute folders are
// searched, and what is started gets a PATH without the relative entries.

#include "platform/system/ProgramStarter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class ProgramStarterTest : public QObject {
    Q_OBJECT

private slots:
    void pathEntries_data();
    void pathEntries();
    void findsOnlyExecutableFilesInAbsoluteFolders();
    void startedProgramsGetNoRelativeEntries();
};

namespace {

bool makeProgram(const QString& path, const QByteArray& script = "#!/bin/sh\n")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

void ProgramStarterTest::pathEntries_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QByteArray>("kept");
    // clang-format off
    QTest::newRow("all absolute") << QByteArray("/usr/bin:/bin") << QStringList{"/usr/bin", "/bin"} << QByteArray("/usr/bin:/bin");
    QTest::newRow("dot first") << QByteArray(".:/usr/bin") << QStringList{"/usr/bin"} << QByteArray("/usr/bin");
    QTest::newRow("empty entries") << QByteArray(":/usr/bin::/bin:") << QStringList{"/usr/bin", "/bin"} << QByteArray("/usr/bin:/bin");
    QTest::newRow("relative folders") << QByteArray("bin:./tools:../x:~/bin:/opt/x/bin") << QStringList{"/opt/x/bin"} << QByteArray("/opt/x/bin");
    QTest::newRow("empty") << QByteArray() << QStringList{} << QByteArray();
    // clang-format on
}

void ProgramStarterTest::pathEntries()
{
    QFETCH(QByteArray, path);
    QFETCH(QStringList, folders);
    QFETCH(QByteArray, kept);
    QCOMPARE(absolutePathFolders(path), folders);
    QCOMPARE(withoutRelativeEntries(path), kept);
}

void ProgramStarterTest::findsOnlyExecutableFilesInAbsoluteFolders()
{
    QTemporaryDir root;
    const QString here = root.filePath("here");
    const QString first = root.filePath("first");
    const QString second = root.filePath("second");
    for (const QString& folder : {here, first, second})
        QVERIFY(QDir().mkpath(folder));
    QVERIFY(makeProgram(here + "/tool"));
    QVERIFY(makeProgram(second + "/tool"));
    QVERIFY(QDir().mkpath(first + "/tool"));  // a folder of that name is no program
    QFile plain(first + "/other");
    QVERIFY(plain.open(QIODevice::WriteOnly));  // nor a file that may not be run
    plain.close();
    QVERIFY(makeProgram(second + "/other"));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(here));
    const QByteArray path = ".::here:" + QFile::encodeName(first) + ':' + QFile::encodeName(second);
    const QString tool = findProgram("tool", path);
    const QString other = findProgram("other", path);
    const QString fromHere = findProgram("tool", ".:");
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(tool, second + "/tool");
    QCOMPARE(other, second + "/other");
    QCOMPARE(fromHere, QString());
    QCOMPARE(findProgram("../here/tool", QFile::encodeName(second)), QString());
    QCOMPARE(findProgram("", QFile::encodeName(second)), QString());
}

void ProgramStarterTest::startedProgramsGetNoRelativeEntries()
{
    QTemporaryDir root;
    const QString record = root.filePath("path-seen");
    const QString probe = root.filePath("probe");
    QVERIFY(makeProgram(probe, "#!/bin/sh\nprintf '%s' \"$PATH\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n"));
    const QByteArray previous = qgetenv("PATH");
    qputenv("PATH", ".:/usr/bin::/bin:tools");
    const bool started = programStarter().start(probe, {record});
    qputenv("PATH", previous);
    QVERIFY(started);
    QTRY_VERIFY(QFile::exists(record));
    QFile seen(record);
    QVERIFY(seen.open(QIODevice::ReadOnly));
    QCOMPARE(seen.readAll(), QByteArray("/usr/bin:/bin"));
    // Only full paths are started.
    QVERIFY(!programStarter().start(QStringLiteral("probe"), {record}));

    // The process's own PATH, for what libraries start through it.
    qputenv("PATH", ":.:/usr/bin:bin:/bin:");
    dropRelativePathEntries();
    const QByteArray dropped = qgetenv("PATH");
    qputenv("PATH", previous);
    QCOMPARE(dropped, QByteArray("/usr/bin:/bin"));
}

QTEST_GUILESS_MAIN(ProgramStarterTest)
#include "ProgramStarterTest.moc"
