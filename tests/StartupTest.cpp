// Start-up and shutdown: the splash, which settings are read and when, what
// the way out writes, the application's error box, and the real program.

#include "app/CommandLine.h"
#include "app/KeptCopies.h"
#include "app/SplashWindow.h"
#include "app/TessalyApplication.h"
#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/docio/InPlaceSave.h"
#include "platform/system/IniFile.h"
#include "shell/DocumentFiles.h"
#include "shell/MainWindow.h"
#include "testing/TestSupport.h"
#include "testing/WindowManager.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>
#include <csignal>
#include <memory>

using TestSupport::readAll;
using TestSupport::writeFile;

namespace {

// Raises an error from inside an event handler.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw TessalyError("Something went wrong");
        return QObject::event(e);
    }
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splashIsShownAtItsFixedSize();
    void splashIsOnScreenWithItsPictureBeforeTheWindowsAreBuilt();
    void noArgumentReadsNoSettings();
    void argumentAppliesSettings_data();
    void argumentAppliesSettings();
    void missingFileReadsAsDefaults();
    void storedBoundsStayOnScreen_data();
    void storedBoundsStayOnScreen();
    void shutdownWritesWindowState();
    void cancelledCloseKeepsWindowAndWritesNothing();
    void refusedSettingsWriteIsReportedAndWindowStillGoes();
    void errorsEscapingHandlersAreShown();
    void failedCommandIsReportedWhereItRuns_data();
    void failedCommandIsReportedWhereItRuns();
    void realProgramClosesWithAltX();
    void commandLineForms_data();
    void commandLineForms();
    void keptCopiesAreOfferedBack_data();
    void keptCopiesAreOfferedBack();

private:
    std::unique_ptr<TForm1> start(const QStringList& extra = {});

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_settings;
    QList<Dialogs::Request> m_boxes;
};

void StartupTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_settings = m_folder->filePath("tessaly.ini");
    setSettingsFilePathForTesting(m_settings);
    m_boxes.clear();
    Dialogs::setResponder([this](const Dialogs::Request& request) {
        m_boxes << request;
        return Dialogs::Answer::Cancel;
    });
}

void StartupTest::cleanup()
{
    Dialogs::setResponder(nullptr);
    FileDialogs::setResponder(nullptr);
}

std::unique_ptr<TForm1> StartupTest::start(const QStringList& extra)
{
    auto window = std::make_unique<TForm1>(QStringList{m_folder->filePath("tessaly")} + extra);
    window->showAsBuilt();
    return window;
}

void StartupTest::splashIsShownAtItsFixedSize()
{
    TForm3 splash;
    QCOMPARE(splash.size(), TForm3::DesignSize);
    splash.showAndPaint();
    QTRY_COMPARE(splash.size(), QSize(301, 185));
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.ProductName->text(), QStringLiteral("Product Name: Tessaly"));
    QCOMPARE(splash.Version->text(), QStringLiteral("Version:            1.0"));
    QVERIFY(!splash.Image1->pixmap().isNull());
    // Every text is whole inside the window, in the font that stands in for
    // the design's.
    for (const QLabel* label : {splash.ProductName, splash.Version, splash.Copyright}) {
        QVERIFY2(splash.rect().contains(label->geometry()), qPrintable(label->objectName()));
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName()));
    }
}

void StartupTest::splashIsOnScreenWithItsPictureBeforeTheWindowsAreBuilt()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Under a window manager the mapping, and the first expose, come late.
    TestSupport::WindowManager manager;
    QVERIFY(manager.start());

    TForm3 splash;
    splash.showAndPaint();
    // The windows are built next, with no event loop running: what the X
    // server holds for the splash now is what the user sees all that time.
    const QImage seen = splash.screen()->grabWindow(splash.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(seen.size(), drawn.size());

    qsizetype same = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            same += seen.pixel(x, y) == drawn.pixel(x, y);
    const qsizetype all = qsizetype(seen.width()) * seen.height();
    QVERIFY2(same * 100 >= all * 99, qPrintable(QStringLiteral("%1 of %2 pixels as drawn").arg(same).arg(all)));

    // The picture itself is there, not only the white ground.
    const QRect picture = splash.Image1->geometry();
    QSet<QRgb> colours;
    for (int y = picture.top(); y <= picture.bottom(); y += 4)
        for (int x = picture.left(); x <= picture.right(); x += 4)
            colours.insert(seen.pixel(x, y));
    QVERIFY2(colours.size() > 3, "the picture is not on the screen");
}

void StartupTest::noArgumentReadsNoSettings()
{
    QVERIFY(writeFile(m_settings, "[Appearance]\nToolbar=0\nStatusBar=0\n[FormState]\nNormal=1\n"));
    auto window = start();
    QVERIFY(!window->Panel1->isHidden());
    QVERIFY(!window->Panel2->isHidden());
    QVERIFY(!window->Panel3->isHidden());
    QCOMPARE(window->initialWindowState(), Qt::WindowStates(Qt::WindowMaximized));
    QVERIFY(window->documentFiles().openDialogFileName().isEmpty());
    QCOMPARE(window->programFolder(), m_folder->path() + "/");
    QCOMPARE(window->FontSize->text(), QStringLiteral("8"));

    // Without a file to begin with, start-up creates none.
    QFile::remove(m_settings);
    auto second = start();
    QVERIFY(!QFile::exists(m_settings));
}

void StartupTest::argumentAppliesSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("toolbar");
    QTest::addColumn<bool>("statusLine");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<int>("state");

    // clang-format off
    QTest::newRow("maximized run") << QByteArray("[Appearance]\nToolbar=1\nStatusBar=1\nHints=1\n[FormState]\nMaximized=1\nMinimized=0\nNormal=0\n" "[FormSize]\nTop=-4\nWidth=808\nHeight=608\n") << true << true << true << int(Qt::WindowMaximized);
    QTest::newRow("minimized run, bars hidden") << QByteArray("[Appearance]\nToolbar=0\nStatusBar=0\nHints=0\n[FormState]\nMaximized=0\nMinimized=1\nNormal=0\n") << false << false << false << int(Qt::WindowMinimized);
    QTest::newRow("all three states set: the last wins") << QByteArray("[FormState]\nMaximized=1\nMinimized=1\nNormal=1\n") << true << true << true << int(Qt::WindowNoState);
    QTest::newRow("a flag written as a word reads true") << QByteArray("[appearance]\nTOOLBAR=yes\nstatusbar=2\nHints=0\n[FormState]\nMaximized=1\nMinimized=0\nNormal=0\n") << true << true << false << int(Qt::WindowMaximized);
    // clang-format on
}

void StartupTest::argumentAppliesSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, toolbar);
    QFETCH(bool, statusLine);
    QFETCH(bool, hints);
    QFETCH(int, state);

    QVERIFY(writeFile(m_settings, settings));
    const QString document = m_folder->filePath("letter.txt");
    QVERIFY(writeFile(document, "Dear reader"));
    auto window = start({document});
    QCOMPARE(!window->Panel1->isHidden(), toolbar);
    QCOMPARE(!window->Panel2->isHidden(), statusLine);
    QCOMPARE(!window->Panel3->isHidden(), hints);
    QCOMPARE(int(window->initialWindowState()), state);
    // The named file is offered by Open, not loaded.
    QCOMPARE(window->documentFiles().openDialogFileName(), document);
    QCOMPARE(window->RichEdit1->textLength(), 0);
}

void StartupTest::missingFileReadsAsDefaults()
{
    // No settings file and an argument that names no file: every read gives its
    // default, so all bars show, the window ends up normal and tiny (kept at
    // its usable minimum), and the Open dialog preselects nothing.
    auto window = start({m_folder->filePath("no such file.txt")});
    QVERIFY(!window->Panel1->isHidden());
    QVERIFY(!window->Panel2->isHidden());
    QVERIFY(!window->Panel3->isHidden());
    QCOMPARE(window->initialWindowState(), Qt::WindowStates(Qt::WindowNoState));
    QVERIFY(window->documentFiles().openDialogFileName().isEmpty());
    QCOMPARE(window->frameGeometry().top(), 1);
    QCOMPARE(window->size(), window->minimumSize());
    QVERIFY(!QFile::exists(m_settings));
}

void StartupTest::storedBoundsStayOnScreen_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<QRect>("kept");  // the outer bounds exactly as stored, or null: anywhere on screen

    // clang-format off
    QTest::newRow("bounds that fit are kept as stored") << QByteArray("Top=50\nWidth=600\nHeight=400\n") << QRect(16, 50, 600, 400);
    QTest::newRow("largest size") << QByteArray("Top=1\nWidth=2147483647\nHeight=2147483647\n") << QRect();
    QTest::newRow("larger than the screen") << QByteArray("Top=0\nWidth=5000\nHeight=3000\n") << QRect();
    QTest::newRow("negative size") << QByteArray("Top=10\nWidth=-500\nHeight=-2147483648\n") << QRect();
    QTest::newRow("top far below the screen") << QByteArray("Top=40000\nWidth=600\nHeight=400\n") << QRect();
    QTest::newRow("bottom edge past the screen") << QByteArray("Top=900\nWidth=600\nHeight=400\n") << QRect();
    QTest::newRow("top far above the screen") << QByteArray("Top=-40000\nWidth=600\nHeight=400\n") << QRect();
    QTest::newRow("lowest top, largest size") << QByteArray("Top=-2147483648\nWidth=2147483647\nHeight=600\n") << QRect();
    QTest::newRow("hexadecimal overflow reads as -1") << QByteArray("Top=$FFFFFFFF\nWidth=$7FFFFFFF\n") << QRect();
    // clang-format on
}

void StartupTest::storedBoundsStayOnScreen()
{
    QFETCH(QByteArray, size);
    QFETCH(QRect, kept);

    QVERIFY(writeFile(m_settings, "[FormState]\nMaximized=0\nMinimized=0\nNormal=1\n[FormSize]\n" + size));
    auto window = start({m_folder->filePath("none")});
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect area = window->screen()->availableGeometry();
    if (kept.isValid()) {
        QTRY_COMPARE(window->frameGeometry(), kept);
    } else {
        QTRY_VERIFY2(area.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                                            .arg(window->frameGeometry().x())
                                                                            .arg(window->frameGeometry().y())
                                                                            .arg(window->frameGeometry().width())
                                                                            .arg(window->frameGeometry().height())
                                                                            .arg(area.width())
                                                                            .arg(area.height())));
    }
    QVERIFY(window->width() >= 200 && window->height() >= 100);
}

void StartupTest::shutdownWritesWindowState()
{
    QVERIFY(writeFile(m_settings, "; kept\n[Viewer]\nText=.TXT\n"));
    {
        auto window = start({m_folder->filePath("none")});
        window->setWindowState(Qt::WindowNoState);
        window->setGeometry(40, 60, 500, 400);
        window->Panel3->hide();
        QTest::qWait(20);
        window->close();
    }
    const QByteArray written = readAll(m_settings);
    QVERIFY2(written.startsWith("; kept\n[Viewer]\nText=.TXT\n[Appearance]\nToolbar=1\nStatusBar=1\nHints=0\n"
                                "[FormState]\nNormal=1\nMinimized=0\nMaximized=0\n[FormSize]\nTop="),
             written.constData());

    // The stored outer size comes back as the outer size: no growth by the frame.
    const int width = IniFile(m_settings).readInteger("FormSize", "Width", 0);
    const int height = IniFile(m_settings).readInteger("FormSize", "Height", 0);
    auto again = start({m_folder->filePath("none")});
    QTRY_COMPARE(again->frameGeometry().size(), QSize(width, height));
}

void StartupTest::cancelledCloseKeepsWindowAndWritesNothing()
{
    auto window = start();
    window->RichEdit1->setText("unsaved");
    window->RichEdit1->setModified(true);
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, QStringLiteral("Save changes to Untitled?"));
    QCOMPARE(m_boxes[0].caption, QStringLiteral("Confirm"));
    QVERIFY(!QFile::exists(m_settings));
    window->RichEdit1->setModified(false);
}

void StartupTest::refusedSettingsWriteIsReportedAndWindowStillGoes()
{
    // A folder that is a regular file refuses every write, even to root.
    const QString blocker = m_folder->filePath("not a folder");
    QVERIFY(writeFile(blocker, "x"));
    const QString path = blocker + "/tessaly.ini";
    setSettingsFilePathForTesting(path);
    {
        auto window = start();
    }
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, Dialogs::Kind::ApplicationError);
    QCOMPARE(m_boxes[0].text, QStringLiteral("Unable to write to %1.").arg(path));
}

void StartupTest::errorsEscapingHandlersAreShown()
{
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, Dialogs::Kind::ApplicationError);
    QCOMPARE(m_boxes[0].caption, QStringLiteral("Tessaly"));
    QCOMPARE(m_boxes[0].text, QStringLiteral("Something went wrong."));
}

void StartupTest::failedCommandIsReportedWhereItRuns_data()
{
    QTest::addColumn<QString>("way");
    // clang-format off
    QTest::newRow("menu item") << "menu";
    QTest::newRow("toolbar button") << "button";
    QTest::newRow("shortcut") << "key";
    // clang-format on
}

void StartupTest::failedCommandIsReportedWhereItRuns()
{
    QFETCH(QString, way);
    auto* application = qobject_cast<TessalyApplication*>(qApp);
    QVERIFY(application);
    const int caughtBefore = application->lastGuardCatches();

    // Open of a file that is not there fails inside the command.
    const QString missing = m_folder->filePath("gone.txt");
    FileDialogs::setResponder([&missing](const FileDialogs::Request&) {
        FileDialogs::Result result;
        result.accepted = true;
        result.path = missing;
        return result;
    });
    auto window = start();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // No window manager hands out the focus here.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    window->RichEdit1->setFocus();
    QTRY_VERIFY(window->RichEdit1->hasFocus());
    if (way == "menu")
        window->menuItem("Open1")->trigger();
    else if (way == "button")
        QTest::mouseClick(window->SpeedButton(2), Qt::LeftButton);
    else
        QTest::keyClick(window->RichEdit1, Qt::Key_O, Qt::ControlModifier);

    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, Dialogs::Kind::ApplicationError);
    QCOMPARE(m_boxes[0].caption, QStringLiteral("Tessaly"));
    QCOMPARE(m_boxes[0].text, QStringLiteral("Cannot open file %1.").arg(missing));
    // Caught where the command ran, not after unwinding through Qt's code.
    QCOMPARE(application->lastGuardCatches(), caughtBefore);

    // The program goes on: typing works, and so does the next command.
    QTest::keyClicks(window->RichEdit1, "after");
    QCOMPARE(window->RichEdit1->text(), QStringLiteral("after"));
    window->menuItem("SelectAll1")->trigger();
    QCOMPARE(window->RichEdit1->selectionEnd(), 5);
    window->RichEdit1->setModified(false);
}

void StartupTest::realProgramClosesWithAltX()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    QVERIFY2(!xdotool.isEmpty(), "xdotool is missing");

    // A copy of the program in a fresh folder keeps its settings there.
    const QString program = m_folder->filePath("tessaly");
    QVERIFY(QFile::copy(qEnvironmentVariable("TESSALY_BINARY_DIR") + "/app/tessaly", program));

    QProcess tessaly;
    tessaly.setProgram(program);
    tessaly.start();
    QVERIFY(tessaly.waitForStarted());

    QProcess search;
    search.start(xdotool, {"search", "--sync", "--onlyvisible", "--name", "^Tessaly$"});
    QVERIFY(search.waitForFinished(30000));
    const QString windowId = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
    QVERIFY2(!windowId.isEmpty(), "the main window did not appear");

    QProcess::execute(xdotool, {"windowfocus", "--sync", windowId});
    QTest::qWait(300);
    QProcess::execute(xdotool, {"key", "--window", windowId, "alt+x"});
    QVERIFY2(tessaly.waitForFinished(20000), "Alt+X did not end the program");
    QCOMPARE(tessaly.exitStatus(), QProcess::NormalExit);

    const QString settings = m_folder->filePath("tessaly.ini");
    QCOMPARE(IniFile(settings).readBool("Appearance", "Toolbar", false), true);
    QCOMPARE(IniFile(settings).readBool("Appearance", "StatusBar", false), true);
    QCOMPARE(IniFile(settings).readBool("Appearance", "Hints", false), true);
    QCOMPARE(IniFile(settings).readBool("FormState", "Maximized", false), true);
    QCOMPARE(IniFile(settings).readBool("FormState", "Minimized", true), false);
    QCOMPARE(IniFile(settings).readBool("FormState", "Normal", true), false);
    QVERIFY(IniFile(settings).readInteger("FormSize", "Width", 0) > 200);
}

void StartupTest::commandLineForms_data()
{
    QTest::addColumn<QStringList>("arguments");  // after the program's path
    QTest::addColumn<QStringList>("window");     // what the window is given after it
    QTest::addColumn<QString>("opened");
    // clang-format off
    QTest::newRow("none") << QStringList{} << QStringList{} << "";
    QTest::newRow("a bare file: preselected only") << QStringList{"/d/a.txt"} << QStringList{"/d/a.txt"} << "";
    QTest::newRow("arguments after the first are ignored") << QStringList{"/d/a.txt", "/d/b.txt"} << QStringList{"/d/a.txt"} << "";
    QTest::newRow("--open FILE opens it") << QStringList{"--open", "/d/a.txt"} << QStringList{"/d/a.txt"} << "/d/a.txt";
    QTest::newRow("--open and more") << QStringList{"--open", "/d/a.txt", "/d/b.txt"} << QStringList{"/d/a.txt"} << "/d/a.txt";
    QTest::newRow("--open alone is a bare argument") << QStringList{"--open"} << QStringList{"--open"} << "";
    // clang-format on
}

void StartupTest::commandLineForms()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, window);
    QFETCH(QString, opened);
    const CommandLine line = parseCommandLine(QStringList{"/opt/tessaly"} + arguments);
    QCOMPARE(line.windowArguments, QStringList{"/opt/tessaly"} + window);
    QCOMPARE(line.fileToOpen, opened);
}

void StartupTest::keptCopiesAreOfferedBack_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("file");  // afterwards
    QTest::addColumn<bool>("kept");        // the copy, for the next start
    // clang-format off
    QTest::newRow("Yes puts the old content back") << int(Dialogs::Answer::Yes) << QByteArray("old content") << false;
    QTest::newRow("No drops the copy") << int(Dialogs::Answer::No) << QByteArray("NEW") << false;
    QTest::newRow("Cancel keeps it") << int(Dialogs::Answer::Cancel) << QByteArray("NEW") << true;
    // clang-format on
}

void StartupTest::keptCopiesAreOfferedBack()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, file);
    QFETCH(bool, kept);
    qputenv("XDG_STATE_HOME", m_folder->filePath("state").toLocal8Bit());
    auto unset = qScopeGuard([] { qunsetenv("XDG_STATE_HOME"); });
    const QString path = m_folder->filePath("letter.txt");
    QVERIFY(writeFile(path, "old content"));
    // A save that fails part of the way, as a full disk (here a file size
    // limit) makes it: the file holds the first 64 KB of the new content,
    // and the copy of the old one is kept.
    {
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 64 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        try {
            InPlaceSave::write(path, QByteArray(200'000, 'N'));
        } catch (const TessalyError& e) {
            error = e.message();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QCOMPARE(error, QStringLiteral("Failed to Save Stream"));
    }
    QCOMPARE(readAll(path), QByteArray(64 * 1024, 'N'));
    if (file == "NEW")
        file = QByteArray(64 * 1024, 'N');

    Dialogs::setResponder([this, answer](const Dialogs::Request& request) {
        m_boxes << request;
        return Dialogs::Answer(answer);
    });
    offerKeptCopies(nullptr);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, Dialogs::Kind::Confirmation);
    QCOMPARE(m_boxes[0].text,
             QStringLiteral("A save into %1 was interrupted, and the file may be incomplete. Put back the content it "
                            "had before that save? (No drops the kept copy; Cancel asks again at the next start.)")
                 .arg(path));
    QCOMPARE(readAll(path), file);
    QCOMPARE(InPlaceSave::leftovers().size(), size_t(kept ? 1 : 0));
}

TESSALY_WIDGET_TEST_MAIN(StartupTest, TessalyApplication)

#include "StartupTest.moc"
