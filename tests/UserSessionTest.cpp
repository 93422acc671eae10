// The real program in a user's hands, on an X server with a window manager:
// typing, opening an RTF file over unsaved changes, typing into it, closing.
// Everything goes through the keyboard as xdotool sends it; what the editor
// holds is read back through the clipboard. TESSALY_PROGRAM_WRAPPER, when
// set, is a command line the program runs under (memcheck, for one).

#include "platform/document/rtf/Rtf.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <functional>

namespace {

// Seconds the program may take for one step; memcheck makes it far slower.
int stepTimeout()
{
    return qEnvironmentVariableIsEmpty("TESSALY_PROGRAM_WRAPPER") ? 20'000 : 180'000;
}

QString xdotool(const QStringList& arguments)
{
    QProcess run;
    run.start(QStandardPaths::findExecutable("xdotool"), arguments);
    run.waitForFinished(stepTimeout());
    return QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
}

// Waits until the window with the keyboard focus has a title that passes the
// test; returns its id, empty on time out.
QString waitForActiveWindow(const std::function<bool(const QString&)>& wanted)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < stepTimeout()) {
        const QString id = xdotool({"getactivewindow"});
        if (!id.isEmpty()) {
            const QString name = xdotool({"getwindowname", id});
            if (!name.isEmpty() && wanted(name))
                return id;
        }
        QTest::qWait(100);
    }
    return {};
}

QString waitForActiveWindow(const QString& title)
{
    return waitForActiveWindow([&title](const QString& name) { return name == title; });
}

void keys(const QString& window, const QString& sequence)
{
    Q_UNUSED(window);
    xdotool({"key", "--clearmodifiers", sequence});
    QTest::qWait(150);
}

void type(const QString& window, const QString& text)
{
    Q_UNUSED(window);
    xdotool({"type", "--clearmodifiers", "--delay", "30", text});
    QTest::qWait(150);
}

// What the editor holds, through Select All and Copy.
QString editorText(const QString& window)
{
    QApplication::clipboard()->clear();
    keys(window, "ctrl+a");
    keys(window, "ctrl+c");
    QElapsedTimer clock;
    clock.start();
    QString text;
    while (text.isEmpty() && clock.elapsed() < stepTimeout()) {
        QTest::qWait(100);
        text = QApplication::clipboard()->text();
    }
    return text;
}

}  // namespace

class UserSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void typeOpenRtfTypeAndClose_data();
    void typeOpenRtfTypeAndClose();
    void startedAsTheDesktopEntrySaysOpensTheFile_data();
    void startedAsTheDesktopEntrySaysOpensTheFile();
};

void UserSessionTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is missing");
}

void UserSessionTest::typeOpenRtfTypeAndClose_data()
{
    QTest::addColumn<QString>("sample");
    const QString corpus = qEnvironmentVariable("TESSALY_SOURCE_DIR") + "/platform/document/rtf/fuzz/corpus/";
    // clang-format off
    QTest::newRow("the smallest RTF") << QString();
    QTest::newRow("written by the editor") << corpus + "ours-rich.rtf";
    QTest::newRow("written by a word processor") << corpus + "peer-rich.rtf";
    // clang-format on
}

void UserSessionTest::typeOpenRtfTypeAndClose()
{
    QFETCH(QString, sample);

    QTemporaryDir folder;
    // A copy of the program in a fresh folder keeps its settings there.
    const QString program = folder.filePath("tessaly");
    QVERIFY(QFile::copy(qEnvironmentVariable("TESSALY_BINARY_DIR") + "/app/tessaly", program));
    const QString document = folder.filePath("letter.rtf");
    if (sample.isEmpty()) {
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 hello}");
    } else {
        QVERIFY(QFile::copy(sample, document));
    }
    QFile file(document);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument expected;
    Rtf::read(file.readAll(), expected);

    QStringList command = qEnvironmentVariable("TESSALY_PROGRAM_WRAPPER").split(u' ', Qt::SkipEmptyParts);
    command << program;
    QProcess tessaly;
    tessaly.setProcessChannelMode(QProcess::ForwardedChannels);
    tessaly.start(command.takeFirst(), command);
    QVERIFY(tessaly.waitForStarted());
    auto stop = qScopeGuard([&tessaly] {
        if (tessaly.state() != QProcess::NotRunning) {
            tessaly.kill();
            tessaly.waitForFinished();
        }
    });

    QString main = waitForActiveWindow("Tessaly");
    QVERIFY2(!main.isEmpty(), "the main window did not get the focus");
    // The program takes a moment from its window's activation to the editor's
    // focus (much longer under a wrapper, or on a busy machine).
    QTest::qWait(qEnvironmentVariableIsEmpty("TESSALY_PROGRAM_WRAPPER") ? 1500 : 5000);
    type(main, "word");
    QCOMPARE(editorText(main), QStringLiteral("word"));

    // Open over unsaved changes: the question, No, then the file dialog.
    keys(main, "ctrl+o");
    const QString question = waitForActiveWindow("Confirm");
    QVERIFY2(!question.isEmpty(), "no question about the unsaved changes");
    keys(question, "n");
    const QString dialog =
        waitForActiveWindow([](const QString& name) { return name != "Tessaly" && name != "Confirm"; });
    QVERIFY2(!dialog.isEmpty(), "no file dialog");
    keys(dialog, "ctrl+a");
    type(dialog, document);
    keys(dialog, "Return");

    main = waitForActiveWindow("Tessaly");
    QVERIFY2(!main.isEmpty(), "the main window did not come back");
    QCOMPARE(tessaly.state(), QProcess::Running);
    // The loaded text: the caret stands at its start.
    type(main, "more ");
    const QString plain = expected.toPlainText().replace(QChar::Nbsp, u' ');
    QCOMPARE(editorText(main), "more " + plain);

    // Close through the window manager; the changes are not saved.
    keys(main, "alt+F4");
    const QString closing = waitForActiveWindow("Confirm");
    QVERIFY2(!closing.isEmpty(), "no question about the changes to the loaded file");
    keys(closing, "n");
    if (tessaly.state() != QProcess::NotRunning)
        QVERIFY2(tessaly.waitForFinished(stepTimeout()), "the program did not end");
    QCOMPARE(tessaly.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tessaly.exitCode(), 0);
}

void UserSessionTest::startedAsTheDesktopEntrySaysOpensTheFile_data()
{
    QTest::addColumn<bool>("asTheEntry");  // else a bare argument, which only preselects the file
    QTest::newRow("the desktop entry's command") << true;
    QTest::newRow("a bare argument") << false;
}

void UserSessionTest::startedAsTheDesktopEntrySaysOpensTheFile()
{
    QFETCH(bool, asTheEntry);
    QTemporaryDir folder;
    const QString program = folder.filePath("tessaly");
    QVERIFY(QFile::copy(qEnvironmentVariable("TESSALY_BINARY_DIR") + "/app/tessaly", program));
    // A file a word processor wrote.
    const QString document = folder.filePath("from a word processor.rtf");
    QVERIFY(QFile::copy(qEnvironmentVariable("TESSALY_SOURCE_DIR") + "/platform/document/rtf/fuzz/corpus/peer-rich.rtf",
                        document));
    QFile file(document);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument expected;
    Rtf::read(file.readAll(), expected);

    // The Exec line of the installed entry, its file code given the file.
    QFile entry(qEnvironmentVariable("TESSALY_SOURCE_DIR") + "/app/install/tessaly.desktop");
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList exec;
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            exec = QString::fromUtf8(line.mid(5)).split(u' ', Qt::SkipEmptyParts);
    }
    QVERIFY(exec.size() >= 2);
    QCOMPARE(exec.first(), QStringLiteral("tessaly"));
    QStringList arguments;
    for (const QString& word : exec.mid(1))
        arguments << (word == QLatin1String("%f") || word == QLatin1String("%F") ? document : word);
    if (!asTheEntry)
        arguments = QStringList{document};

    QStringList command = qEnvironmentVariable("TESSALY_PROGRAM_WRAPPER").split(u' ', Qt::SkipEmptyParts);
    command << program << arguments;
    QProcess tessaly;
    tessaly.setProcessChannelMode(QProcess::ForwardedChannels);
    tessaly.start(command.takeFirst(), command);
    QVERIFY(tessaly.waitForStarted());
    auto stop = qScopeGuard([&tessaly] {
        if (tessaly.state() != QProcess::NotRunning) {
            tessaly.kill();
            tessaly.waitForFinished();
        }
    });
    const QString main = waitForActiveWindow("Tessaly");
    QVERIFY2(!main.isEmpty(), "the main window did not get the focus");
    QTest::qWait(qEnvironmentVariableIsEmpty("TESSALY_PROGRAM_WRAPPER") ? 1500 : 5000);
    type(main, "x");
    const QString plain = expected.toPlainText().replace(QChar::Nbsp, u' ');
    QCOMPARE(editorText(main), asTheEntry ? "x" + plain : QStringLiteral("x"));

    keys(main, "alt+F4");
    const QString closing = waitForActiveWindow("Confirm");
    QVERIFY2(!closing.isEmpty(), "no question about the changes");
    keys(closing, "n");
    if (tessaly.state() != QProcess::NotRunning)
        QVERIFY2(tessaly.waitForFinished(stepTimeout()), "the program did not end");
    QCOMPARE(tessaly.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tessaly.exitCode(), 0);
}

TESSALY_WIDGET_TEST_MAIN(UserSessionTest, QApplication)

#include "UserSessionTest.moc"
