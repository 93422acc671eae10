// The fixed dialogs under a window manager: they ask for a title and a close
// box only, and the manager offers neither resizing nor a maximise box.

#include "accessories/Calendar.h"
#include "accessories/IconConverter.h"
#include "app/TessalyApplication.h"
#include "calc/CalculatorWindow.h"
#include "platform/dialogs/Dialogs.h"
#include "testing/TestSupport.h"
#include "testing/WindowManager.h"

#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

struct Frame {
    Qt::WindowFlags flags;
    QStringList actions;  // offered by the window manager
};

// Reads the frame of a window once the window manager has it on the screen.
Frame frameOf(QWidget& window)
{
    Frame frame{window.windowFlags(), {}};
    if (QTest::qWaitForWindowExposed(&window, 5000))
        (void)QTest::qWaitFor(
            [&] {
                frame.actions = TestSupport::allowedActions(window);
                return !frame.actions.isEmpty();
            },
            5000);
    return frame;
}

// Opens a message box the way the program does and reads its frame while it
// is up; a guard closes it, so a fault fails the test instead of hanging it.
Frame frameOfMessageBox(const std::function<void()>& open)
{
    Frame frame;
    QTimer::singleShot(0, [&] {
        QWidget* box = nullptr;
        if (QTest::qWaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; }, 5000)) {
            frame = frameOf(*box);
            box->close();
        }
    });
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    guard.start(15000);
    open();
    return frame;
}

}  // namespace

class DialogFramesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fixedDialogsHaveOnlyATitleAndACloseBox_data();
    void fixedDialogsHaveOnlyATitleAndACloseBox();
    void shortBoxesLeaveTheirCaptionRoom_data();
    void shortBoxesLeaveTheirCaptionRoom();

private:
    TestSupport::WindowManager m_manager;
};

void DialogFramesTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_manager.start());
    Dialogs::setResponder(nullptr);
}

void DialogFramesTest::fixedDialogsHaveOnlyATitleAndACloseBox_data()
{
    QTest::addColumn<std::function<Frame()>>("open");
    const auto window = [](auto make) {
        return std::function<Frame()>([make] {
            std::unique_ptr<QWidget> dialog(make());
            dialog->show();
            return frameOf(*dialog);
        });
    };
    // clang-format off
    QTest::newRow("calculator") << window([] { return new TForm5(nullptr); });
    QTest::newRow("calendar") << window([] { return new TForm8(nullptr); });
    QTest::newRow("icon converter") << window([] { return new TForm10(nullptr); });
    QTest::newRow("notice") << std::function<Frame()>([] { return frameOfMessageBox([] { Dialogs::notice(nullptr, QStringLiteral("Done")); }); });
    QTest::newRow("confirmation") << std::function<Frame()>([] { return frameOfMessageBox([] { (void)Dialogs::confirm(nullptr, QStringLiteral("Save the changes?")); }); });
    QTest::newRow("error") << std::function<Frame()>([] { return frameOfMessageBox([] { Dialogs::error(nullptr, QStringLiteral("Unable to read")); }); });
    QTest::newRow("question") << std::function<Frame()>([] { return frameOfMessageBox([] { (void)Dialogs::question(nullptr, QStringLiteral("Print"), QStringLiteral("Go on?")); }); });
    QTest::newRow("application error") << std::function<Frame()>([] { return frameOfMessageBox([] { Dialogs::applicationError(nullptr, QStringLiteral("Something went wrong")); }); });
    // clang-format on
}

void DialogFramesTest::fixedDialogsHaveOnlyATitleAndACloseBox()
{
    QFETCH(std::function<Frame()>, open);
    const Frame frame = open();

    // What the window asks for.
    QVERIFY(frame.flags & Qt::WindowTitleHint);
    QVERIFY(frame.flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(frame.flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(frame.flags & Qt::WindowMaximizeButtonHint));

    // What the window manager offers, and shows as title-bar buttons. Openbox
    // offers minimising to every dialog whatever the window asks for (it
    // disregards the Motif hints on that point), so that one is not checked.
    QVERIFY2(frame.actions.contains(QStringLiteral("CLOSE")), qPrintable(frame.actions.join(u' ')));
    QVERIFY2(frame.actions.contains(QStringLiteral("MOVE")), qPrintable(frame.actions.join(u' ')));
    for (const char* action : {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"})
        QVERIFY2(!frame.actions.contains(QLatin1String(action)), qPrintable(frame.actions.join(u' ')));
}

void DialogFramesTest::shortBoxesLeaveTheirCaptionRoom_data()
{
    QTest::addColumn<std::function<void()>>("open");
    QTest::addColumn<QString>("caption");
    QTest::newRow("My Ip, offline") << std::function<void()>([] {
        Dialogs::notice(nullptr, QStringLiteral("You're not online!"));
    }) << QStringLiteral("Tessaly");
    QTest::newRow("a short error") << std::function<void()>([] { Dialogs::error(nullptr, QStringLiteral("No")); })
                                   << QStringLiteral("Error");
}

void DialogFramesTest::shortBoxesLeaveTheirCaptionRoom()
{
    // The title bar under openbox holds the window's icon and three buttons
    // beside the caption; the box was once so narrow that it read "Te… ly".
    QFETCH(std::function<void()>, open);
    QFETCH(QString, caption);
    int width = 0;
    int titleBar = 0;
    QTimer::singleShot(0, [&] {
        QWidget* box = nullptr;
        if (QTest::qWaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; }, 5000)) {
            (void)frameOf(*box);
            width = box->frameGeometry().width();
            titleBar = box->geometry().top() - box->frameGeometry().top();
            box->close();
        }
    });
    open();
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    QVERIFY(titleBar > 0);
    // The caption, the icon and three buttons (each about as wide as the bar
    // is high) and the gaps between them.
    const int wanted = QFontMetrics(bold).horizontalAdvance(caption) + 4 * titleBar + 48;
    QVERIFY2(width >= wanted, qPrintable(QStringLiteral("%1 pixels wide, %2 wanted").arg(width).arg(wanted)));
}

TESSALY_WIDGET_TEST_MAIN(DialogFramesTest, TessalyApplication)

#include "DialogFramesTest.moc"
