// The tools commands as the main window's menus run them: every Execute item
// of both menus, the "My Ip" report and the two help links.

#include "platform/dialogs/Dialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/system/IniFile.h"
#include "platform/system/NameService.h"
#include "platform/system/ProgramStarter.h"
#include "shell/MainWindow.h"
#include "shell/tests/MainWindowHarness.h"
#include "testing/TestSupport.h"
#include "tools/LaunchTable.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Every program is installed under /opt/stand-ins unless it is missing.
class RecordingStarter final : public ProgramStarter {
public:
    bool everythingMissing = false;
    QStringList started;  // program and arguments, blank-separated

    QString find(const QString& name) override
    {
        return everythingMissing ? QString() : QStringLiteral("/opt/stand-ins/") + name;
    }
    bool start(const QString& program, const QStringList& arguments) override
    {
        started << (QStringList{program} + arguments).join(u' ');
        return true;
    }
};

class FixedNameService final : public NameService {
public:
    QString hostName() override { return QStringLiteral("workstation"); }
    QStringList ipv4Addresses(const QString&) override { return {"127.0.0.1", "10.0.0.5", "127.0.1.1"}; }
};

}  // namespace

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

class ToolCommandsTest : public MainWindowHarness {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void executeItemsCarryTheTablesCaptions();
    void popupItemsStartWhatMainItemsStart();
    void controlPanelSubmenuStartsNothing();
    void missingProgramToldAndDocumentUntouched();
    void myIpFromBothMenusAndItsKey();
    void helpLinksOpenTheBuiltInAddresses();

private:
    RecordingStarter m_starter;
    QStringList m_messages;
};

void ToolCommandsTest::init()
{
    makeProgramFolder();
    m_starter = RecordingStarter();
    setProgramStarter(&m_starter);
    m_messages.clear();
    Dialogs::setResponder([this](const Dialogs::Request& request) {
        m_messages << request.text;
        return Dialogs::Answer::Ok;
    });
    openWindow();
}

void ToolCommandsTest::cleanup()
{
    closeWindow();
    setProgramStarter(nullptr);
    setNameService(nullptr);
}

void ToolCommandsTest::executeItemsCarryTheTablesCaptions()
{
    for (const LaunchTable::Row& row : LaunchTable::rows()) {
        QAction* main = item(row.item);
        QVERIFY2(main, row.item);
        QCOMPARE(main->text(), QString::fromLatin1(row.caption));
        if (row.popupItem) {
            QAction* popup = item(row.popupItem);
            QVERIFY2(popup, row.popupItem);
            QCOMPARE(popup->text(), QString::fromLatin1(row.caption));
        }
    }
    // The popup's Execute submenu has no character map.
    QAction* execute = item("Execute2");
    QVERIFY(execute && execute->menu());
    for (QAction* action : execute->menu()->actions())
        QVERIFY(action->text() != QLatin1String("Charmap"));
    QVERIFY(!item("Charmap2"));
}

void ToolCommandsTest::popupItemsStartWhatMainItemsStart()
{
    int popupRows = 0;
    for (const LaunchTable::Row& row : LaunchTable::rows()) {
        const LaunchTable::Candidate first =
            LaunchTable::equivalent(QString::fromLatin1(row.commandLine)).candidates.front();
        const QString expected = (QStringList{"/opt/stand-ins/" + first.program} + first.arguments).join(u' ');

        m_starter.started.clear();
        item(row.item)->trigger();
        QCOMPARE(m_starter.started, QStringList{expected});
        if (!row.popupItem)
            continue;
        ++popupRows;
        m_starter.started.clear();
        item(row.popupItem)->trigger();
        QCOMPARE(m_starter.started, QStringList{expected});
    }
    QCOMPARE(popupRows, 24);
    QVERIFY(m_messages.isEmpty());
}

void ToolCommandsTest::controlPanelSubmenuStartsNothing()
{
    for (const char* name : {"ControlPanel1", "ControlPanel2"}) {
        QAction* submenu = item(name);
        QVERIFY2(submenu && submenu->menu(), name);
        submenu->trigger();
        QMetaObject::invokeMethod(submenu->menu(), "aboutToShow");
    }
    QVERIFY(m_starter.started.isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void ToolCommandsTest::missingProgramToldAndDocumentUntouched()
{
    m_starter.everythingMissing = true;
    m_window->RichEdit1->setText(QStringLiteral("draft"));
    m_window->RichEdit1->setModified(false);
    item("Notepad2")->trigger();
    item("Charmap1")->trigger();
    QCOMPARE(m_messages,
             (QStringList{"No text editor found: install gnome-text-editor, gedit, mousepad, kate, kwrite or pluma.",
                          "No character map found: install gucharmap, gnome-characters or kcharselect."}));
    QVERIFY(m_starter.started.isEmpty());
    QCOMPARE(m_window->RichEdit1->text(), QStringLiteral("draft"));
    QVERIFY(!m_window->RichEdit1->isModified());
}

void ToolCommandsTest::myIpFromBothMenusAndItsKey()
{
    FixedNameService service;
    setNameService(&service);
    item("MyIp1")->trigger();
    item("MyIp2")->trigger();
    m_window->RichEdit1->setFocus();
    QTRY_VERIFY(m_window->RichEdit1->hasFocus());
    QTest::keyClick(m_window->RichEdit1, Qt::Key_F1, Qt::AltModifier);
    QCOMPARE(m_messages, QStringList(3, QStringLiteral("Your Ip is:10.0.0.5")));
}

void ToolCommandsTest::helpLinksOpenTheBuiltInAddresses()
{
    UrlRecorder recorder;
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    item("VisitTessalyHomePage1")->trigger();
    item("EmailAuthor1")->trigger();
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    QCOMPARE(recorder.opened, (QStringList{QUrl(QStringLiteral(TESSALY_HOME_PAGE_ADDRESS)).toString(),
                                           QUrl(QStringLiteral(TESSALY_AUTHOR_MAIL_ADDRESS)).toString()}));
}

TESSALY_WIDGET_TEST_MAIN(ToolCommandsTest, QApplication)
#include "ToolCommandsTest.moc"
