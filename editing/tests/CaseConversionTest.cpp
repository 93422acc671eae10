// The case conversions over the document control: the mapping of each
// character, and each conversion as one undo step that leaves the history
// before it as it was.

#include "editing/EditCommands.h"
#include "platform/document/DocumentControl.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using EditCommands::LetterCase;

namespace {

// The document as a reader sees it: its text, and for each paragraph its
// alignment, whether it is a list item, and its characters' weights.
QString describe(const DocumentControl& control)
{
    QString out;
    for (QTextBlock block = control.document()->begin(); block.isValid(); block = block.next()) {
        out += QStringLiteral("[%1%2]")
                   .arg(int(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask))
                   .arg(block.textList() ? QStringLiteral(" list") : QString());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            out += fragment.charFormat().fontWeight() >= QFont::DemiBold ? QStringLiteral("<b>%1</b>")
                                                                         : QStringLiteral("%1");
            out = out.arg(fragment.text());
        }
    }
    return out;
}

void undo(DocumentControl& control)
{
    QTest::keyClick(&control, Qt::Key_Z, Qt::ControlModifier);
}

}  // namespace

class CaseConversionTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        control = new DocumentControl;
        control->show();
        control->setFocus();
    }
    void cleanup() { delete control; }

    void eachCharacterTakesItsCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        // clang-format off
        QTest::newRow("German, ß has no capital of its length") << QString::fromUtf8("Grüße aus Köln") << QString::fromUtf8("GRÜßE AUS KÖLN") << QString::fromUtf8("grüße aus köln");
        QTest::newRow("accents of Latin-1") << QString::fromUtf8("Éàïõ ÿ") << QString::fromUtf8("ÉÀÏÕ Ÿ") << QString::fromUtf8("éàïõ ÿ");
        QTest::newRow("Greek and Cyrillic") << QString::fromUtf8("Ωμέγα Жук") << QString::fromUtf8("ΩΜΈΓΑ ЖУК") << QString::fromUtf8("ωμέγα жук");
        QTest::newRow("title-case digraph") << QString::fromUtf8("ǅ ǈ") << QString::fromUtf8("Ǆ Ǉ") << QString::fromUtf8("ǆ ǉ");
        QTest::newRow("outside the first plane") << QString::fromUtf8("𐐀𐐨x") << QString::fromUtf8("𐐀𐐀X") << QString::fromUtf8("𐐨𐐨x");
        QTest::newRow("digits, signs and breaks stay") << QStringLiteral("a1-\r\nb\t") << QStringLiteral("A1-\r\nB\t") << QStringLiteral("a1-\r\nb\t");
        // clang-format on
    }

    void eachCharacterTakesItsCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QCOMPARE(EditCommands::withCase(text, LetterCase::Upper), upper);
        QCOMPARE(EditCommands::withCase(text, LetterCase::Lower), lower);
    }

    void wholeDocumentIsOneUndoStep_data()
    {
        QTest::addColumn<int>("letterCase");
        QTest::addColumn<QString>("converted");
        QTest::newRow("All Uppercase") << int(LetterCase::Upper) << QString::fromUtf8("GRÜßE AUS\r\nKÖLN");
        QTest::newRow("All Lowercase") << int(LetterCase::Lower) << QString::fromUtf8("grüße aus\r\nköln");
    }

    void wholeDocumentIsOneUndoStep()
    {
        QFETCH(int, letterCase);
        QFETCH(QString, converted);
        // Typed, then made bold, centred and a list: three steps before the conversion.
        QTest::keyClicks(control, "Gr");
        QTest::sendKeyEvent(QTest::KeyAction::Click, control, Qt::Key_unknown, QString::fromUtf8("üße aus"),
                            Qt::NoModifier);
        QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClicks(control, "K");
        QTest::sendKeyEvent(QTest::KeyAction::Click, control, Qt::Key_unknown, QString::fromUtf8("ö"), Qt::NoModifier);
        QTest::keyClicks(control, "ln");
        control->setSelection(0, 5);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        control->textCursor().mergeCharFormat(bold);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        control->textCursor().mergeBlockFormat(centred);
        QTextCursor last(control->document()->lastBlock());
        last.createList(QTextListFormat::ListDisc);
        const QString formatted = describe(*control);
        QCOMPARE(formatted, QString::fromUtf8("[4]<b>Grüße</b> aus[1 list]Köln"));
        control->setModified(false);
        control->setSelection(7, 9);

        EditCommands::convertDocument(*control, LetterCase(letterCase));
        QCOMPARE(control->text(), converted);
        QCOMPARE(describe(*control),
                 QStringLiteral("[1]%1[1]%2").arg(converted.section("\r\n", 0, 0), converted.section("\r\n", 1)));
        QCOMPARE(control->caretPosition(), 0);
        QVERIFY(control->isModified());

        undo(*control);
        QCOMPARE(describe(*control), formatted);
        // The steps before it are still there: the list goes next.
        undo(*control);
        QCOMPARE(control->text(), QString::fromUtf8("Grüße aus\r\nKöln"));
        QVERIFY(!control->document()->lastBlock().textList());
    }

    void selectionIsOneUndoStep()
    {
        QTest::keyClicks(control, "hello world");
        control->setSelection(6, 11);
        EditCommands::convertSelection(*control, LetterCase::Upper);
        QCOMPARE(control->text(), QStringLiteral("hello WORLD"));
        QCOMPARE(control->caretPosition(), 11);
        QVERIFY(!control->textCursor().hasSelection());

        // Typing just after it is a step of its own.
        QTest::keyClicks(control, "!");
        undo(*control);
        QCOMPARE(control->text(), QStringLiteral("hello WORLD"));
        undo(*control);
        QCOMPARE(control->text(), QStringLiteral("hello world"));
        QCOMPARE(control->selectedText(), QString());
        undo(*control);
        QCOMPARE(control->text(), QString());
    }

    void readOnlyOrEmptySelectionChangesNothing()
    {
        QTest::keyClicks(control, "abc");
        control->setSelection(1, 1);
        EditCommands::convertSelection(*control, LetterCase::Upper);
        control->setReadOnly(true);
        control->setSelection(0, 3);
        EditCommands::convertSelection(*control, LetterCase::Upper);
        EditCommands::convertDocument(*control, LetterCase::Upper);
        QCOMPARE(control->text(), QStringLiteral("abc"));
        control->setReadOnly(false);
        undo(*control);
        QCOMPARE(control->text(), QString());
    }

private:
    DocumentControl* control = nullptr;
};

QTEST_MAIN(CaseConversionTest)
#include "CaseConversionTest.moc"
