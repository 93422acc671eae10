// The real message boxes behind the dialog seam: captions, buttons, icons,
// and the answer each button gives.

#include "platform/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "testing/TestSupport.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

struct Seen {
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next real box by clicking the button with that text.
void answerWith(const QString& buttonText, Seen& seen)
{
    QTimer::singleShot(0, [buttonText, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == buttonText)
                b->click();
        }
    });
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void confirmation_data();
    void confirmation();
    void noticeErrorAndApplicationError();
    void reportingErrorsShowsAndGoesOn();
};

void DialogsTest::confirmation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    // clang-format off
    QTest::newRow("Yes") << "&Yes" << int(Dialogs::Answer::Yes);
    QTest::newRow("No") << "&No" << int(Dialogs::Answer::No);
    QTest::newRow("Cancel") << "Cancel" << int(Dialogs::Answer::Cancel);
    // clang-format on
}

void DialogsTest::confirmation()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    Seen seen;
    answerWith(button, seen);
    QCOMPARE(int(Dialogs::confirm(nullptr, "Save changes to ?")), answer);
    QCOMPARE(seen.title, QStringLiteral("Confirm"));
    QCOMPARE(seen.text, QStringLiteral("Save changes to ?"));
    QCOMPARE(seen.buttons.size(), 3);
    for (const char* expected : {"&Yes", "&No", "Cancel"})
        QVERIFY2(seen.buttons.contains(expected), qPrintable(seen.buttons.join(", ")));
}

void DialogsTest::noticeErrorAndApplicationError()
{
    Seen notice;
    answerWith("OK", notice);
    Dialogs::notice(nullptr, "a notice");
    QCOMPARE(notice.title, QStringLiteral("Tessaly"));
    QCOMPARE(notice.icon, QMessageBox::NoIcon);
    QCOMPARE(notice.buttons, QStringList{"OK"});

    Seen error;
    answerWith("OK", error);
    Dialogs::error(nullptr, "Can't open file x.exe.");
    QCOMPARE(error.title, QStringLiteral("Error"));
    QCOMPARE(error.buttons, QStringList{"OK"});

    Seen failure;
    answerWith("OK", failure);
    Dialogs::applicationError(nullptr, "Cannot open file /x");
    QCOMPARE(failure.title, QStringLiteral("Tessaly"));
    QCOMPARE(failure.text, QStringLiteral("Cannot open file /x."));
    QCOMPARE(failure.icon, QMessageBox::Critical);
}

void DialogsTest::reportingErrorsShowsAndGoesOn()
{
    Seen failure;
    answerWith("OK", failure);
    // The error does not escape: the caller goes on.
    Dialogs::reportingErrors(nullptr, [] { throw TessalyError("Unable to write to /x/tessaly.ini"); });
    QCOMPARE(failure.text, QStringLiteral("Unable to write to /x/tessaly.ini."));
}

TESSALY_WIDGET_TEST_MAIN(DialogsTest, QApplication)

#include "DialogsTest.moc"
