// The launch table, its desktop stand-ins resolved against a PATH of stub
// programs, and the system's program starter.

#include "platform/dialogs/Dialogs.h"
#include "platform/system/ProgramStarter.h"
#include "tools/LaunchTable.h"
#include "tools/ProgramLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using LaunchTable::Command;

namespace {

// One run of a stub program: the path it was started as and its arguments.
struct Run {
    QString program;
    QStringList arguments;
};

}  // namespace

class LaunchTableTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyRowHasStandIns();
    void popupRepeatsAllButCharmap();
    void settingsPagesAreDistinct();
    void notFoundMessageNamesDebianPackages_data();
    void notFoundMessageNamesDebianPackages();
    void relativePathEntriesAreNeverSearched();

    void firstInstalledStandInStarts_data();
    void firstInstalledStandInStarts();
    void argumentsReachProgramUntouchedByAnyShell();
    void eachPressStartsANewInstance();
    void missingProgramIsReported_data();
    void missingProgramIsReported();
    void programThatWillNotStartIsReported();

private:
    // A stub program in the fake PATH folder that records each run.
    void install(const QString& name);
    // Waits for `count` runs and returns them, oldest first.
    QList<Run> runs(int count);

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_bin;
    QString m_log;
    QByteArray m_path;
    QStringList m_messages;
};

void LaunchTableTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_bin = m_folder->filePath("bin");
    m_log = m_folder->filePath("runs");
    QVERIFY(QDir().mkpath(m_bin));
    QVERIFY(QDir().mkpath(m_log));
    m_path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_bin));
    qputenv("TESSALY_STUB_LOG", QFile::encodeName(m_log));
    m_messages.clear();
    Dialogs::setResponder([this](const Dialogs::Request& request) {
        m_messages << request.text;
        return Dialogs::Answer::Ok;
    });
}

void LaunchTableTest::cleanup()
{
    qputenv("PATH", m_path);
    Dialogs::setResponder(nullptr);
    m_folder.reset();
}

void LaunchTableTest::install(const QString& name)
{
    // Only shell built-ins: PATH holds the stubs alone. The line "end" marks a
    // finished record; argv is written NUL-separated so that no argument's
    // spaces or quotes are lost.
    QFile stub(m_bin + '/' + name);
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(
        "#!/bin/sh\n"
        "{ printf '%s\\0' \"$0\" \"$@\"; printf 'end'; } > \"$TESSALY_STUB_LOG/$$\"\n");
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QList<Run> LaunchTableTest::runs(int count)
{
    QDir log(m_log);
    auto finished = [&] {
        const QStringList files = log.entryList(QDir::Files);
        if (files.size() < count)
            return false;
        for (const QString& file : files) {
            QFile f(log.filePath(file));
            if (!f.open(QIODevice::ReadOnly) || !f.readAll().endsWith("end"))
                return false;
        }
        return true;
    };
    if (!QTest::qWaitFor(finished, 10000))
        return {};
    QList<Run> result;
    for (const QFileInfo& info : log.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = f.readAll();
        bytes.chop(3);
        QList<QByteArray> parts = bytes.split('\0');
        parts.removeLast();  // after the last NUL
        Run run;
        run.program = QFile::decodeName(parts.takeFirst());
        for (const QByteArray& part : parts)
            run.arguments << QString::fromUtf8(part);
        result << run;
    }
    return result;
}

void LaunchTableTest::everyRowHasStandIns()
{
    QSet<QString> items;
    for (const LaunchTable::Row& row : LaunchTable::rows()) {
        const LaunchTable::Equivalent equivalent = LaunchTable::equivalent(QString::fromLatin1(row.commandLine));
        QVERIFY2(!equivalent.candidates.empty(), row.commandLine);
        QVERIFY2(!equivalent.kind.isEmpty(), row.commandLine);
        for (const LaunchTable::Candidate& candidate : equivalent.candidates)
            QVERIFY2(!candidate.program.contains(u'/') && !candidate.program.contains(u' '), row.commandLine);
        QCOMPARE(&LaunchTable::row(row.command), &row);
        QVERIFY2(!items.contains(row.item), row.item);
        items << row.item;
    }
    QCOMPARE(items.size(), 25);
    QVERIFY(LaunchTable::equivalent(QStringLiteral("NOTEPAD.EXE")).candidates.empty());
}

void LaunchTableTest::popupRepeatsAllButCharmap()
{
    QStringList withoutPopup;
    for (const LaunchTable::Row& row : LaunchTable::rows()) {
        if (!row.popupItem)
            withoutPopup << row.item;
    }
    QCOMPARE(withoutPopup, QStringList{"Charmap1"});
    QCOMPARE(QString::fromLatin1(LaunchTable::row(Command::WindowsExplorer).commandLine),
             QStringLiteral("explorer.exe C:\\"));
}

void LaunchTableTest::settingsPagesAreDistinct()
{
    // A page copied from its neighbour would open the wrong settings.
    QSet<QStringList> pages;
    int count = 0;
    for (const LaunchTable::Row& row : LaunchTable::rows()) {
        const QString commandLine = QString::fromLatin1(row.commandLine);
        if (!commandLine.endsWith(QLatin1String(".cpl")))
            continue;
        ++count;
        const auto candidates = LaunchTable::equivalent(commandLine).candidates;
        const auto plasma = std::find_if(candidates.begin(), candidates.end(),
                                         [](const auto& c) { return c.program == QLatin1String("systemsettings"); });
        QVERIFY2(plasma != candidates.end(), row.commandLine);
        QCOMPARE(plasma->arguments.size(), 1);
        pages << plasma->arguments;
    }
    QCOMPARE(count, 10);
    QCOMPARE(pages.size(), 10);
}

void LaunchTableTest::notFoundMessageNamesDebianPackages_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("editors; one Debian lacks") << "notepad.exe" << "No text editor found: install gnome-text-editor, gedit, mousepad, kate, kwrite or pluma.";
    QTest::newRow("one candidate") << "regedit.exe" << "No settings editor found: install dconf-editor.";
    QTest::newRow("a module's own package") << "Write.exe" << "No word processor found: install abiword or libreoffice-writer.";
    QTest::newRow("xdg-open") << "explorer.exe C:\\" << "No file manager found: install xdg-utils, nautilus, dolphin, thunar, nemo, caja or pcmanfm.";
    QTest::newRow("xcalc") << "calc.exe" << "No calculator found: install gnome-calculator, kcalc, galculator, mate-calc, qalculate-gtk or x11-apps.";
    QTest::newRow("an alternative is no package") << "command.com" << "No terminal found: install gnome-terminal, konsole, xfce4-terminal or xterm.";
    QTest::newRow("gnome-disks") << "scandskw.exe" << "No disk utility found: install gnome-disk-utility, partitionmanager or gparted.";
    QTest::newRow("xfce4-settings-manager") << "control.exe" << "No settings program found: install gnome-control-center, systemsettings, xfce4-settings, mate-control-center or lxqt-config.";
    QTest::newRow("the pages' programs") << "control.exe main.cpl" << "No settings program found: install gnome-control-center or systemsettings.";
    // clang-format on
}

void LaunchTableTest::notFoundMessageNamesDebianPackages()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, message);
    QCOMPARE(LaunchTable::notFoundMessage(LaunchTable::equivalent(commandLine)), message);
}

void LaunchTableTest::relativePathEntriesAreNeverSearched()
{
    // "." and an empty entry both mean the current folder, which may be any
    // folder the user browsed or a download's.
    const QString here = m_folder->filePath("here");
    QVERIFY(QDir().mkpath(here));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(here));
    const QString saved = m_bin;
    m_bin = here;
    install("gnome-text-editor");
    m_bin = saved;
    qputenv("PATH", ".::bin:" + QFile::encodeName(m_bin));

    QVERIFY(programStarter().find(QStringLiteral("gnome-text-editor")).isEmpty());
    QVERIFY(!launch(nullptr, Command::Notepad));
    QCOMPARE(m_messages.size(), 1);
    install("gedit");
    QVERIFY(launch(nullptr, Command::Notepad));
    const QList<Run> started = runs(1);
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0].program, m_bin + "/gedit");
}

void LaunchTableTest::firstInstalledStandInStarts_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    auto row = [](const char* name, Command c, QStringList installed, QString program, QStringList arguments) {
        QTest::newRow(name) << int(c) << installed << program << arguments;
    };
    row("editor: the only one", Command::Notepad, {"mousepad", "xterm"}, "mousepad", {});
    row("editor: order decides", Command::Notepad, {"pluma", "kate", "gedit"}, "gedit", {});
    row("terminal", Command::MsDosPrompt, {"xterm", "konsole"}, "konsole", {});
    row("word processor with its option", Command::Wordpad, {"libreoffice"}, "libreoffice", {"--writer"});
    row("file manager at the root", Command::WindowsExplorer, {"xdg-open", "nautilus"}, "xdg-open", {"/"});
    row("named file manager at the root", Command::WindowsExplorer, {"thunar"}, "thunar", {"/"});
    row("display page, GNOME", Command::DisplayProperties, {"gnome-control-center", "systemsettings"},
        "gnome-control-center", {"display"});
    row("time page, Plasma", Command::TimeDateProperties, {"systemsettings"}, "systemsettings", {"kcm_clock"});
    row("settings overview", Command::OpenControlPanel, {"systemsettings"}, "systemsettings", {});
    row("character map", Command::Charmap, {"kcharselect"}, "kcharselect", {});
    row("settings editor", Command::Registry, {"dconf-editor"}, "dconf-editor", {});
    row("CD player on the disc", Command::CdPlayer, {"vlc"}, "vlc", {"cdda://"});
}

void LaunchTableTest::firstInstalledStandInStarts()
{
    QFETCH(int, command);
    QFETCH(QStringList, installed);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    for (const QString& name : installed)
        install(name);

    QVERIFY(launch(nullptr, Command(command)));
    const QList<Run> started = runs(1);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0].program, m_bin + '/' + program);
    QCOMPARE(started[0].arguments, arguments);
    QVERIFY(m_messages.isEmpty());
    // Nothing else was started.
    QTest::qWait(100);
    QCOMPARE(QDir(m_log).entryList(QDir::Files).size(), 1);
}

void LaunchTableTest::argumentsReachProgramUntouchedByAnyShell()
{
    // Through a shell the substitution would run, the quotes vanish and the
    // blanks split the argument.
    install("probe");
    const QString marker = m_folder->filePath("shell-ran");
    const QStringList arguments{"$(printf x > " + marker + ")", "two words", "'quoted' \"too\"", "C:\\", "*", ""};
    ProgramStarter& starter = programStarter();
    const QString path = starter.find(QStringLiteral("probe"));
    QCOMPARE(path, m_bin + "/probe");
    QVERIFY(starter.start(path, arguments));
    const QList<Run> started = runs(1);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0].arguments, arguments);
    QVERIFY(!QFile::exists(marker));
    QVERIFY(starter.find(QStringLiteral("no-such-program")).isEmpty());
}

void LaunchTableTest::eachPressStartsANewInstance()
{
    install("gnome-calculator");
    QVERIFY(launch(nullptr, Command::Calculator));
    QVERIFY(launch(nullptr, Command::Calculator));
    // Two records means two processes: each is named by its own process id.
    const QList<Run> started = runs(2);
    QCOMPARE(started.size(), 2);
    for (const Run& run : started)
        QCOMPARE(run.program, m_bin + "/gnome-calculator");
}

void LaunchTableTest::missingProgramIsReported_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("nothing installed") << int(Command::Notepad) << QStringList{} << "No text editor found: install gnome-text-editor, gedit, mousepad, kate, kwrite or pluma.";
    QTest::newRow("only other kinds") << int(Command::Paint) << QStringList{"gedit", "xterm"} << "No paint program found: install kolourpaint, mtpaint, drawing or gimp.";
    QTest::newRow("settings page") << int(Command::MouseProperties) << QStringList{"dconf-editor"} << "No settings program found: install gnome-control-center or systemsettings.";
    // clang-format on
}

void LaunchTableTest::missingProgramIsReported()
{
    QFETCH(int, command);
    QFETCH(QStringList, installed);
    QFETCH(QString, message);
    for (const QString& name : installed)
        install(name);
    // A file that is not executable is not a program.
    {
        QFile plain(m_bin + "/kolourpaint");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("#!/bin/sh\n");
    }

    QVERIFY(!launch(nullptr, Command(command)));
    QCOMPARE(m_messages, QStringList{message});
    QTest::qWait(100);
    QVERIFY(QDir(m_log).entryList(QDir::Files).isEmpty());
}

void LaunchTableTest::programThatWillNotStartIsReported()
{
    // Found, yet refused by the system: told apart from a missing program,
    // and no later stand-in is tried in its place.
    struct RefusingStarter final : ProgramStarter {
        QStringList tried;
        QString find(const QString& name) override { return "/usr/bin/" + name; }
        bool start(const QString& program, const QStringList&) override
        {
            tried << program;
            return false;
        }
    } refusing;
    setProgramStarter(&refusing);
    const bool started = launch(nullptr, Command::Mem);
    setProgramStarter(nullptr);
    QVERIFY(!started);
    QCOMPARE(refusing.tried, QStringList{"/usr/bin/gnome-system-monitor"});
    QCOMPARE(m_messages, QStringList{"/usr/bin/gnome-system-monitor could not be started."});
}

QTEST_MAIN(LaunchTableTest)
#include "LaunchTableTest.moc"
