// The installation: `cmake --install` into a fresh prefix puts the program, its
// desktop entry, its icon in every hicolor size and its manual page in place;
// the entry passes desktop-file-validate; the program started by the entry's
// command, as a user who cannot write to the installed folder, comes up, closes
// through the window manager and keeps its settings in $XDG_CONFIG_HOME.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments, int timeout = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("timed out");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

QString xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments, 10000).output.trimmed();
}

// The main window of the started program once it has the focus.
QString waitForMainWindow()
{
    for (int i = 0; i < 300; ++i) {
        const QString id = xdotool({"getactivewindow"});
        if (!id.isEmpty() && xdotool({"getwindowname", id}) == QLatin1String("Tessaly"))
            return id;
        QTest::qWait(100);
    }
    return {};
}

// The value of a key of the entry (Qt's INI reading would take ';' for a comment).
QString entryValue(const QString& desktopFile, const QByteArray& key)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

// The command of the entry's Exec key with its field codes left out.
QStringList execCommand(const QString& desktopFile)
{
    QStringList words = entryValue(desktopFile, "Exec").split(u' ', Qt::SkipEmptyParts);
    words.removeIf([](const QString& w) { return w.size() == 2 && w.startsWith(u'%'); });
    return words;
}

bool giveTo(const QString& path, uid_t uid, gid_t gid)
{
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

}  // namespace

class InstallTest : public QObject {
    Q_OBJECT

private slots:
    void installsAndStartsFromItsEntry();
};

void InstallTest::installsAndStartsFromItsEntry()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Others may look inside, as into /usr.
    QVERIFY(QFile::setPermissions(
        root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                         QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString prefix = root.filePath("prefix");
    const Run install = run(QStringLiteral(TESSALY_CMAKE_COMMAND),
                            {"--install", qEnvironmentVariable("TESSALY_BINARY_DIR"), "--prefix", prefix});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));

    const QString program = prefix + "/bin/tessaly";
    QVERIFY(QFileInfo(program).isExecutable());
    const QString entry = prefix + "/share/applications/tessaly.desktop";
    QVERIFY(QFileInfo::exists(entry));
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/tessaly.png").arg(prefix).arg(size));
        QCOMPARE(icon.size(), QSize(size, size));
        // Drawn, not blank: some pixels are opaque.
        bool opaque = false;
        for (int y = 0; y < size && !opaque; ++y)
            for (int x = 0; x < size && !opaque; ++x)
                opaque = qAlpha(icon.pixel(x, y)) == 255;
        QVERIFY2(opaque, qPrintable(QStringLiteral("the %1 pixel icon is empty").arg(size)));
    }
    QFile manual(prefix + "/share/man/man1/tessaly.1");
    QVERIFY(manual.open(QIODevice::ReadOnly));
    QVERIFY(manual.readLine().startsWith(".TH TESSALY 1"));

    const Run validation = run(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(validation.exitCode == 0 && validation.output.trimmed().isEmpty(), qPrintable(validation.output));
    const QStringList types = entryValue(entry, "MimeType").split(u';', Qt::SkipEmptyParts);
    for (const char* type : {"text/plain", "text/rtf", "application/rtf", "application/octet-stream"})
        QVERIFY2(types.contains(QLatin1String(type)), type);

    // The entry's command, found on the PATH as a desktop finds it.
    QStringList command = execCommand(entry);
    QVERIFY(!command.isEmpty());
    QCOMPARE(QStandardPaths::findExecutable(command.first(), {prefix + "/bin"}), program);

    // A user of their own: the installed folder is not theirs to write.
    const QString home = root.filePath("home");
    const QString config = home + "/config";
    const QString runtime = root.filePath("runtime");
    QVERIFY(QDir().mkpath(config));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", prefix + "/bin:" + environment.value("PATH"));
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    QStringList starter;
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        for (const QString& path : {home, config, runtime})
            QVERIFY(giveTo(path, nobody->pw_uid, nobody->pw_gid));
        // The X server's key, readable for that user.
        const QString key = root.filePath("xauthority");
        QVERIFY(QFile::copy(qEnvironmentVariable("XAUTHORITY"), key));
        QVERIFY(giveTo(key, nobody->pw_uid, nobody->pw_gid));
        environment.insert("XAUTHORITY", key);
        starter = {"setpriv", QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                   QStringLiteral("--regid=%1").arg(nobody->pw_gid), "--clear-groups", "--"};
    } else {
        // Not root: a read-only prefix does the same.
        QVERIFY(QFile::setPermissions(prefix + "/bin", QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                           QFileDevice::ReadOther | QFileDevice::ExeOther));
    }
    starter += command;

    QProcess tessaly;
    tessaly.setProcessEnvironment(environment);
    tessaly.setProcessChannelMode(QProcess::ForwardedChannels);
    tessaly.start(starter.takeFirst(), starter);
    QVERIFY(tessaly.waitForStarted());
    auto stop = qScopeGuard([&tessaly] {
        if (tessaly.state() != QProcess::NotRunning) {
            tessaly.kill();
            tessaly.waitForFinished();
        }
    });
    const QString main = waitForMainWindow();
    QVERIFY2(!main.isEmpty(), "the installed program's window did not come up");
    // An untouched document closes without a question. On a busy machine the
    // first key can come before the window takes keys, so it is sent again
    // until the program has ended.
    bool ended = false;
    for (int attempt = 0; attempt < 12 && !ended; ++attempt) {
        xdotool({"key", "--clearmodifiers", "--window", main, "alt+F4"});
        ended = tessaly.waitForFinished(5000);
    }
    QVERIFY2(ended, "the installed program did not end");
    QCOMPARE(tessaly.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tessaly.exitCode(), 0);

    QVERIFY2(QFileInfo(config + "/tessaly/tessaly.ini").size() > 0, "no settings in the configuration folder");
    QVERIFY(!QFileInfo::exists(prefix + "/bin/tessaly.ini"));
}

QTEST_GUILESS_MAIN(InstallTest)
#include "InstallTest.moc"
