// The options dialog through its own check boxes, lines and buttons.

#include "shell/OptionsDialog.h"
#include "testing/FailingHandlers.h"
#include "testing/TestSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class OptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void okHandsBackWhatWasSet();
    void aFailingHandlerIsReportedAndTheDialogGoesOn();

private:
    static QPushButton* button(OptionsDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        return dialog.findChild<QDialogButtonBox*>()->button(which);
    }
};

void OptionsDialogTest::okHandsBackWhatWasSet()
{
    OptionsDialog dialog(ProgramOptions{});
    dialog.show();
    QTest::keyClick(dialog.findChild<QCheckBox*>(QStringLiteral("ShowHints")), Qt::Key_Space);
    QLineEdit* filter = dialog.findChild<QLineEdit*>(QStringLiteral("Filter"));
    filter->setText(QStringLiteral("Text files (*.txt)|*.txt"));
    QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    ProgramOptions expected;
    expected.hints = false;
    expected.viewer.filter = QStringLiteral("Text files (*.txt)|*.txt");
    expected.viewer = expected.viewer.normalised();
    QCOMPARE(dialog.options(), expected);
}

void OptionsDialogTest::aFailingHandlerIsReportedAndTheDialogGoesOn()
{
    OptionsDialog dialog(ProgramOptions{});
    dialog.show();
    {
        const TestSupport::FailingHandlers failing(&dialog, QStringLiteral("Out of paper"));
        QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(failing.boxes().size(), 1);
        QCOMPARE(failing.boxes()[0].kind, Dialogs::Kind::ApplicationError);
        QCOMPARE(failing.boxes()[0].text, QStringLiteral("Out of paper."));
    }
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

TESSALY_WIDGET_TEST_MAIN(OptionsDialogTest, QApplication)
#include "OptionsDialogTest.moc"
