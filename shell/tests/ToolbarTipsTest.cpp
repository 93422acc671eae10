// The toolbar's picture buttons carry tool tips with their menu caption and
// shortcut, and the hint area stays empty over them.

#include "shell/MainWindow.h"
#include "shell/tests/MainWindowHarness.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

class ToolbarTipsTest : public MainWindowHarness {
    Q_OBJECT

private slots:
    void init()
    {
        makeProgramFolder();
        answerMessageBoxes(Dialogs::Answer::Ok);
        openWindow();
    }
    void cleanup()
    {
        QToolTip::hideText();
        closeWindow();
    }

    void everyPictureButtonHasItsTip_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("tip");
        // clang-format off
        QTest::newRow("New") << 1 << "New (Ctrl+N)";
        QTest::newRow("Open") << 2 << "Open (Ctrl+O)";
        QTest::newRow("Save") << 3 << "Save (Ctrl+S)";
        QTest::newRow("Print") << 4 << "Print (Ctrl+P)";
        QTest::newRow("Font") << 5 << "Font (Ctrl+F)";
        QTest::newRow("Cut") << 7 << "Cut (Ctrl+X)";
        QTest::newRow("Copy") << 8 << "Copy (Ctrl+C)";
        QTest::newRow("Paste") << 9 << "Paste (Ctrl+V)";
        QTest::newRow("Undo") << 10 << "Undo (Ctrl+Z)";
        QTest::newRow("Delete") << 11 << "Delete (Del)";
        QTest::newRow("Align Left") << 12 << "Align Left";
        QTest::newRow("Align Center") << 13 << "Align Center";
        QTest::newRow("Align Right") << 14 << "Align Right";
        QTest::newRow("Find") << 20 << "Find";
        QTest::newRow("Bold") << 15 << "Bold";
        QTest::newRow("Italic") << 16 << "Italic";
        QTest::newRow("Underline") << 17 << "Underline";
        QTest::newRow("Strike Out") << 18 << "Strike Out";
        QTest::newRow("Bullets") << 19 << "Bullets";
        QTest::newRow("Larger Font") << 21 << "Larger Font (F9)";
        QTest::newRow("Smaller Font") << 22 << "Smaller Font (F10)";
        QTest::newRow("About: its F12 reaches Save As") << 24 << "About Tessaly";
        // clang-format on
    }

    void everyPictureButtonHasItsTip()
    {
        QFETCH(int, number);
        QFETCH(QString, tip);
        QToolButton* button = m_window->SpeedButton(number);
        QVERIFY(button);
        QVERIFY(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly);
        const QPoint at = button->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
        // The tip is no hint: a control's hint is its tool tip text.
        QVERIFY(button->toolTip().isEmpty());
    }

    void hoveringShowsTheTipAndNoHint()
    {
        QToolButton* bold = m_window->SpeedButton(15);
        QTest::mouseMove(m_window->Panel1, QPoint(2, 2));
        QTest::mouseMove(bold, bold->rect().center());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Bold"));
        QCOMPARE(m_window->Panel3->text(), QString());
    }
};

TESSALY_WIDGET_TEST_MAIN(ToolbarTipsTest, QApplication)
#include "ToolbarTipsTest.moc"
