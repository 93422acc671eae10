// The main window's parts where the window's font or size presses on them:
// the status line's numbers, the smallest window, the find panel's labels.

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/system/IniFile.h"
#include "shell/MainWindow.h"
#include "shell/tests/MainWindowHarness.h"
#include "testing/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

namespace {

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The label's text in its own font fits the room inside its frame.
bool textFits(const QLabel* label)
{
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
}

}  // namespace

class MainWindowLayoutTest : public MainWindowHarness {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caretPanelFitsItsNumbers_data();
    void caretPanelFitsItsNumbers();
    void smallestWindowShowsEveryPart();
    void findPanelLabelsStandClearOfTheirBoxes();

private:
    QString m_chosenFile;
};

void MainWindowLayoutTest::init()
{
    makeProgramFolder();
    m_chosenFile.clear();
    Dialogs::setResponder([](const Dialogs::Request&) { return Dialogs::Answer::No; });
    FileDialogs::setResponder([this](const FileDialogs::Request&) {
        FileDialogs::Result result;
        result.accepted = !m_chosenFile.isEmpty();
        result.path = m_chosenFile;
        return result;
    });
}

void MainWindowLayoutTest::cleanup()
{
    closeWindow();
}

void MainWindowLayoutTest::caretPanelFitsItsNumbers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    // 1.5 MB of binary bytes open as a hex dump of 98304 lines of 78
    // characters, and an empty line after them.
    QByteArray binary(1536 * 1024, '\0');
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7) & 0xff);
    // clang-format off
    QTest::newRow("1.5 MB binary, caret at the end") << binary << "image.bin" << "98305 : 1 : 7864320";
    QTest::newRow("one short line") << QByteArray("abc") << "short.txt" << "1 : 4 : 3";
    // clang-format on
}

void MainWindowLayoutTest::caretPanelFitsItsNumbers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, shown);

    m_window = startWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_chosenFile = m_folder->filePath(name);
    QVERIFY(TestSupport::writeFile(m_chosenFile, bytes));
    item("Open1")->trigger();
    m_window->RichEdit1->setFocus();
    QTest::keyClick(m_window->RichEdit1, Qt::Key_End, Qt::ControlModifier);

    auto* panel = part<QLabel>("Panel5");
    QTRY_COMPARE(panel->text(), shown);
    QVERIFY(panel->width() >= 100);
    QTRY_VERIFY2(textFits(panel), qPrintable(QStringLiteral("\"%1\" needs %2 pixels, the panel holds %3")
                                                 .arg(panel->text())
                                                 .arg(panel->fontMetrics().horizontalAdvance(panel->text()))
                                                 .arg(panel->contentsRect().width())));
    // The panels to its right stand after it, in their order, none over another.
    const QWidget* row[] = {panel, m_window->Panel3, part("Panel6"), part("Panel7")};
    for (int i = 1; i < 4; ++i)
        QTRY_VERIFY2(row[i]->geometry().left() > row[i - 1]->geometry().right(),
                     qPrintable(row[i]->objectName() + " at " + describe(row[i]->geometry()) + " over " +
                                row[i - 1]->objectName() + " at " + describe(row[i - 1]->geometry())));
    QCOMPARE(m_window->Panel3->width(), 260);

    // Short numbers again: the designed width.
    item("New1")->trigger();
    QTRY_COMPARE(panel->text(), QStringLiteral("1 : 1 : 0"));
    QTRY_COMPARE(panel->width(), 100);
}

void MainWindowLayoutTest::smallestWindowShowsEveryPart()
{
    // No settings file and one argument: every size reads as 1, so the window
    // is as small as it goes.
    m_window = startWindow({m_folder->filePath("none")});
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_window->size(), m_window->minimumSize());
    m_window->RichEdit1->setText("one\r\ntwo\r\nthree\r\nfour\r\nfive");
    m_window->RichEdit1->setSelection(0, 0);

    struct Part {
        const char* what;
        QWidget* widget;
    };
    const Part parts[] = {{"menu bar", m_window->menuBar()},
                          {"toolbar", m_window->Panel1},
                          {"find panel", part("Panel4")},
                          {"document", m_window->RichEdit1},
                          {"status line", m_window->Panel2}};
    auto inWindow = [this](const QWidget* w) { return QRect(w->mapTo(m_window.get(), QPoint(0, 0)), w->size()); };
    const QRect window = m_window->rect();
    for (const Part& one : parts) {
        QVERIFY2(one.widget->isVisible(), one.what);
        QTRY_VERIFY2(window.contains(inWindow(one.widget)),
                     qPrintable(QStringLiteral("%1 at %2 outside the window's %3")
                                    .arg(one.what, describe(inWindow(one.widget)), describe(window))));
        for (const Part& other : parts)
            if (&other != &one)
                QVERIFY2(!inWindow(one.widget).intersects(inWindow(other.widget)),
                         qPrintable(QStringLiteral("%1 at %2 over %3 at %4")
                                        .arg(one.what, describe(inWindow(one.widget)), other.what,
                                             describe(inWindow(other.widget)))));
    }
    // The bars' own controls show whole.
    for (QWidget* bar : {static_cast<QWidget*>(m_window->Panel1), static_cast<QWidget*>(part("Panel4")),
                         static_cast<QWidget*>(m_window->Panel2)})
        for (const QWidget* control : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->objectName() != QLatin1String("Bevel1") && control->isVisible())
                QVERIFY2(bar->rect().contains(control->geometry()),
                         qPrintable(control->objectName() + " at " + describe(control->geometry()) + " outside " +
                                    bar->objectName() + "'s " + describe(bar->rect())));

    // Three lines of the document, whole.
    const QTextBlock third = m_window->RichEdit1->document()->findBlockByNumber(2);
    QTextCursor at(third);
    const QRect line = m_window->RichEdit1->cursorRect(at);
    QVERIFY2(line.bottom() < m_window->RichEdit1->viewport()->height(),
             qPrintable(QStringLiteral("third line at %1, the document shows %2 pixels")
                            .arg(describe(line))
                            .arg(m_window->RichEdit1->viewport()->height())));
}

void MainWindowLayoutTest::findPanelLabelsStandClearOfTheirBoxes()
{
    m_window = startWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    struct Label {
        const char* label;
        const char* box;
    };
    for (const Label& pair : {Label{"Label4", "Fedit"}, Label{"Label3", "Redit"}}) {
        const auto* label = part<QLabel>(pair.label);
        const QRect box = part<QLineEdit>(pair.box)->geometry();
        QVERIFY2(textFits(label), pair.label);
        QVERIFY2(label->geometry().right() < box.left(),
                 qPrintable(
                     QStringLiteral("%1 at %2 runs under %3").arg(pair.label, describe(label->geometry()), pair.box)));
    }
    // The find box's label stands where it was designed, clear of the frame.
    QCOMPARE(part<QLabel>("Label4")->pos(), QPoint(7, 9));
}

TESSALY_WIDGET_TEST_MAIN(MainWindowLayoutTest, QApplication)

#include "MainWindowLayoutTest.moc"
