// The find-and-replace panel through real line edits, check boxes and the
// document control, with the message box answered by a responder.

#include "editing/FindReplace.h"
#include "editing/tests/EdgeCases.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/document/DocumentControl.h"

#include <QCheckBox>
#include <QDebug>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <random>
#include <vector>

namespace {

QString qs(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// The panel's controls in a window of their own, as the main window holds them.
struct Panel {
    QWidget window;
    QLineEdit* Fedit = new QLineEdit(&window);
    QLineEdit* Redit = new QLineEdit(&window);
    QCheckBox* wword = new QCheckBox(QStringLiteral("whole word"), &window);
    QCheckBox* mcase = new QCheckBox(QStringLiteral("match case"), &window);
    QCheckBox* searchup = new QCheckBox(QStringLiteral("search up"), &window);
    QCheckBox* starttop = new QCheckBox(QStringLiteral("start at top"), &window);
    DocumentControl* RichEdit1 = new DocumentControl(&window);
    FindReplace panel{{Fedit, Redit, wword, mcase, searchup, starttop, RichEdit1, &window}};

    Panel()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{Fedit, Redit, wword, mcase, searchup, starttop, RichEdit1})
            layout->addWidget(w);
    }

    // flags: c match case, w whole word, u search up, t start at top, r read-only
    void setUp(const QString& text, int start, int length, const QString& flags, const QString& find,
               const QString& replace)
    {
        RichEdit1->setText(text);
        RichEdit1->setSelection(start, start + length);
        mcase->setChecked(flags.contains(u'c'));
        wword->setChecked(flags.contains(u'w'));
        searchup->setChecked(flags.contains(u'u'));
        starttop->setChecked(flags.contains(u't'));
        RichEdit1->setReadOnly(flags.contains(u'r'));
        Fedit->setText(find);
        Redit->setText(replace);
    }
};

// The columns the replacement tables start with: the document, its
// selection, the dialog's direction and match flags, its two texts, and the
// document's text limit.
void addReplacementColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<int>("limit");
}

class FindReplaceTest : public QObject {
    Q_OBJECT

    std::vector<Dialogs::Request> messages;

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Dialogs::Request& r : messages)
            texts << r.text;
        return texts;
    }

    // The loop of steps and the one-pass button on two panels set up alike.
    void compareRemaining(const QString& text, int start, int length, const QString& flags, const QString& find,
                          const QString& replace, int limit = DocumentControl::DefaultTextLimit)
    {
        Panel stepped, fast;
        for (Panel* p : {&stepped, &fast}) {
            p->setUp(text, start, length, flags, find, replace);
            p->RichEdit1->setTextLimit(limit);
            p->RichEdit1->setModified(false);
        }
        const QString before = fast.RichEdit1->text();
        messages.clear();
        stepped.panel.replaceRemainingStepByStep();
        const QStringList steppedMessages = messageTexts();
        messages.clear();
        fast.panel.replaceRemaining();

        QCOMPARE(fast.RichEdit1->text(), stepped.RichEdit1->text());
        QCOMPARE(fast.RichEdit1->selectionStart(), stepped.RichEdit1->selectionStart());
        QCOMPARE(fast.RichEdit1->selectionLength(), stepped.RichEdit1->selectionLength());
        QCOMPARE(messageTexts(), steppedMessages);
        QCOMPARE(steppedMessages.size(), 1);
        QCOMPARE(fast.RichEdit1->isModified(), stepped.RichEdit1->isModified());
        QCOMPARE(fast.starttop->isChecked(), false);
        QVERIFY(!fast.panel.isReplacingRemaining());

        // All its replacements are one undo step, which brings the text back whole.
        if (fast.RichEdit1->text() != before)
            QVERIFY(fast.RichEdit1->canUndo());
        if (fast.RichEdit1->canUndo()) {
            fast.RichEdit1->undo();
            QCOMPARE(fast.RichEdit1->text(), before);
            QVERIFY(!fast.RichEdit1->canUndo());
        }
    }

private slots:
    void init()
    {
        messages.clear();
        Dialogs::setResponder([this](const Dialogs::Request& r) {
            messages.push_back(r);
            return Dialogs::Answer::Ok;
        });
    }

    void cleanup() { Dialogs::setResponder(nullptr); }

    void edgeCases_data()
    {
        QTest::addColumn<int>("row");
        int row = 0;
        for (const EdgeCases::Case& c : EdgeCases::cases)
            QTest::newRow(c.name) << row++;
    }

    void edgeCases()
    {
        QFETCH(int, row);
        const EdgeCases::Case& c = EdgeCases::cases[row];
        Panel p;
        p.setUp(qs(c.text), int(c.start), int(c.length), QString::fromLatin1(c.flags), qs(c.find), qs(c.replace));
        switch (c.button) {
        case EdgeCases::FindNext: p.panel.findNext(); break;
        case EdgeCases::ReplaceAndFindNext: p.panel.replaceAndFindNext(); break;
        case EdgeCases::ReplaceRemaining: p.panel.replaceRemaining(); break;
        }
        QCOMPARE(p.RichEdit1->text(), qs(c.expectedText));
        QCOMPARE(p.RichEdit1->selectionStart(), int(c.expectedStart));
        QCOMPARE(p.RichEdit1->selectionLength(), int(c.expectedLength));
        QCOMPARE(messageTexts(), c.message.empty() ? QStringList() : QStringList{qs(c.message)});
        for (const Dialogs::Request& r : messages)
            QCOMPARE(r.kind, Dialogs::Kind::Notice);
        QCOMPARE(p.starttop->isChecked(), false);
        QVERIFY(!p.panel.isReplacingRemaining());
    }

    void replaceRemainingEqualsTheLoopOfSteps_data()
    {
        addReplacementColumns();
        const int none = DocumentControl::DefaultTextLimit;
        const QString lines = QStringLiteral("The cat sat.\r\ncat\r\nconcat Cat\r\n\r\nCAT cat");
        // clang-format off
        QTest::newRow("down over lines") << lines << 0 << 0 << "" << "cat" << "Dog" << none;
        QTest::newRow("up over lines") << lines << int(lines.size()) << 0 << "u" << "cat" << "a cat" << none;
        QTest::newRow("whole words, case") << lines << 2 << 0 << "wc" << "cat" << "x" << none;
        QTest::newRow("break in replacement") << lines << 0 << 0 << "" << "cat" << "c\na\r\nt" << none;
        QTest::newRow("break in find text") << lines << 0 << 0 << "" << "\r\ncat" << "-" << none;
        QTest::newRow("half a break in find text") << lines << 0 << 0 << "" << "\ncat" << "-" << none;
        QTest::newRow("start at top") << lines << 20 << 0 << "t" << "cat" << "kitten" << none;
        QTest::newRow("read-only") << lines << 0 << 0 << "r" << "cat" << "dog" << none;
        QTest::newRow("find only") << lines << 0 << 0 << "u" << "cat" << "" << none;
        QTest::newRow("text limit") << lines << 0 << 0 << "" << "cat" << "kitten" << int(lines.size()) + 7;
        // clang-format on
        QString seams;
        for (int i = 0; i < 40; ++i)
            seams += QString(i % 7 + 20, u'x') + QStringLiteral(" a forty character text that crosses all\r\n");
        // clang-format off
        QTest::newRow("long find text, long document") << seams << 0 << 0 << "w" << "a forty character text that crosses all" << "short" << none;
        // clang-format on
    }

    void replaceRemainingEqualsTheLoopOfSteps()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, flags);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(int, limit);
        compareRemaining(text, start, length, flags, find, replace, limit);
    }

    void replaceRemainingEqualsTheLoopOfStepsOnRandomDocuments()
    {
        std::mt19937 rng(7);
        auto pick = [&](const QStringList& units, int count) {
            QString s;
            for (int i = 0; i < count; ++i)
                s += units[std::uniform_int_distribution<int>(0, int(units.size()) - 1)(rng)];
            return s;
        };
        auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
        const QStringList textUnits{"a", "a", "b", "A", " ", "\r\n", ","};
        const QStringList findUnits{"a", "A", "b", " ", "\n", "\r\n"};
        const QStringList flagUnits{"c", "w", "u", "t", "r", "", "", ""};
        for (int i = 0; i < 150; ++i) {
            const QString text = pick(textUnits, upTo(30));
            const QString find = pick(findUnits, 1 + upTo(1));
            const QString replace = upTo(3) == 0 ? QString() : pick({"a", "b", "\r\n", "x"}, upTo(2)) + find;
            const QString flags = pick(flagUnits, 3);
            const int start = upTo(int(text.size()));
            const int length = upTo(int(text.size()) - start) / 4;
            compareRemaining(text, start, length, flags, find, replace);
            if (QTest::currentTestFailed()) {
                qWarning() << "text" << text << "selection" << start << length << "flags" << flags << "find" << find
                           << "replace" << replace;
                return;
            }
        }
    }

    // A replacement that would take the document beyond its limit is not
    // made, and nothing is ever cut: the step or the loop stops there with
    // the occurrence selected and says so, numbers in the locale's form.
    void textLimit_data()
    {
        addReplacementColumns();
        QTest::addColumn<bool>("loop");  // Replace Remaining, else Replace & Find Next
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<int>("expectedStart");
        QTest::addColumn<int>("expectedLength");
        QTest::addColumn<QString>("message");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        const QString big = QString(9994, u'x') + QStringLiteral(" a a a");  // 10,000 positions
        const QString exceeds = QStringLiteral("The document would exceed 10,000 characters; ");
        QString three = big;
        three.replace(u'a', QStringLiteral("bc"));
        QString two = big;
        two.replace(9995, 1, QStringLiteral("bc")).replace(9998, 1, QStringLiteral("bc"));
        QString one = big;
        one.replace(9995, 1, QStringLiteral("bc"));
        // clang-format off
        QTest::newRow("fits exactly") << big << 0 << 0 << "" << "a" << "bc" << 10003 << true << english << three << 10003 << 0 << "\"a\" cannot be found";
        QTest::newRow("one too many") << big << 0 << 0 << "" << "a" << "bc" << 10002 << true << english << two << 10001 << 1 << "The document would exceed 10,002 characters; 2 occurrences were replaced.";
        QTest::newRow("one fits") << big << 0 << 0 << "" << "a" << "bc" << 10001 << true << english << one << 9998 << 1 << "The document would exceed 10,001 characters; 1 occurrence was replaced.";
        QTest::newRow("none fits, German") << big << 9995 << 1 << "" << "a" << "bc" << 10000 << true << german << big << 9995 << 1 << "The document would exceed 10.000 characters; no occurrence was replaced.";
        QTest::newRow("upwards") << QStringLiteral("a a a") << 5 << 0 << "u" << "a" << "bcd" << 10 << true << english << "a bcd bcd" << 0 << 1 << "The document would exceed 10 characters; 2 occurrences were replaced.";
        QTest::newRow("break in replacement") << QStringLiteral("a a") << 0 << 0 << "" << "a" << "b\nc" << 6 << true << english << "b\r\nc a" << 5 << 1 << "The document would exceed 6 characters; 1 occurrence was replaced.";
        QTest::newRow("shorter always fits") << QStringLiteral("aaa aaa") << 0 << 0 << "" << "aaa" << "b" << 7 << true << english << "b b" << 3 << 0 << "\"aaa\" cannot be found";
        QTest::newRow("single step fits") << QStringLiteral("a a") << 0 << 1 << "" << "a" << "bc" << 4 << false << english << "bc a" << 3 << 1 << "";
        QTest::newRow("single step does not fit") << big << 9995 << 1 << "" << "a" << "bc" << 10000 << false << english << big << 9995 << 1 << exceeds + QStringLiteral("the occurrence was not replaced.");
        // clang-format on
    }

    void textLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, flags);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(int, limit);
        QFETCH(bool, loop);
        QFETCH(QLocale, locale);
        QFETCH(QString, expectedText);
        QFETCH(int, expectedStart);
        QFETCH(int, expectedLength);
        QFETCH(QString, message);
        const QLocale before;
        QLocale::setDefault(locale);
        Panel p;
        p.setUp(text, start, length, flags, find, replace);
        p.RichEdit1->setTextLimit(limit);
        if (loop)
            p.panel.replaceRemaining();
        else
            p.panel.replaceAndFindNext();
        QLocale::setDefault(before);
        QCOMPARE(p.RichEdit1->text(), expectedText);
        QCOMPARE(p.RichEdit1->selectionStart(), expectedStart);
        QCOMPARE(p.RichEdit1->selectionLength(), expectedLength);
        QCOMPARE(messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(!p.panel.isReplacingRemaining());

        // The loop of steps stops at the same place with the same words.
        if (loop) {
            messages.clear();
            QLocale::setDefault(locale);
            compareRemaining(text, start, length, flags, find, replace, limit);
            QLocale::setDefault(before);
        }
    }

    void emptyFindBoxDoesNothing()
    {
        Panel p;
        p.setUp(QStringLiteral("foo foo"), 0, 3, QStringLiteral("t"), QString(), QStringLiteral("bar"));
        p.panel.findNext();
        p.panel.replaceAndFindNext();
        p.panel.replaceRemaining();
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("foo foo"));
        QCOMPARE(p.RichEdit1->selectionStart(), 0);
        QCOMPARE(p.RichEdit1->selectionLength(), 3);
        QVERIFY(p.starttop->isChecked());
        QVERIFY(messages.empty());
        QVERIFY(!p.panel.isReplacingRemaining());
    }

    void replaceRemainingKeepsFormats()
    {
        // Paragraphs of one format and of several, each with several hits:
        // every replacement has the format the loop of steps gives it, and
        // Undo brings text and formats back.
        auto formats = [](const DocumentControl* control) {
            QString marks;
            for (QTextBlock block = control->document()->begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat format = it.fragment().charFormat();
                    const QChar mark = format.fontWeight() == QFont::Bold ? u'B' : format.fontItalic() ? u'I' : u'.';
                    marks += QString(it.fragment().length(), mark);
                }
                marks += u'|';
            }
            return marks;
        };
        Panel stepped, fast;
        for (Panel* p : {&stepped, &fast}) {
            p->setUp(QStringLiteral("cat and cat\r\ncat cat cat\r\ncat\r\ncat x cat"), 0, 0, QString(),
                     QStringLiteral("cat"), QStringLiteral("mouse"));
            QTextCursor cursor(p->RichEdit1->document());
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.setPosition(4);
            cursor.setPosition(11, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(bold);
            QTextCharFormat italic;
            italic.setFontItalic(true);
            cursor.setPosition(12);
            cursor.setPosition(23, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(italic);
            p->RichEdit1->setSelection(0, 0);
        }
        const QString before = fast.RichEdit1->text();
        const QString formatsBefore = formats(fast.RichEdit1);
        QCOMPARE(formatsBefore, QStringLiteral("....BBBBBBB|IIIIIIIIIII|...|.........|"));
        stepped.panel.replaceRemainingStepByStep();
        fast.panel.replaceRemaining();
        QCOMPARE(fast.RichEdit1->text(),
                 QStringLiteral("mouse and mouse\r\nmouse mouse mouse\r\nmouse\r\nmouse x mouse"));
        QCOMPARE(fast.RichEdit1->text(), stepped.RichEdit1->text());
        QCOMPARE(formats(fast.RichEdit1), formats(stepped.RichEdit1));
        fast.RichEdit1->undo();
        QCOMPARE(fast.RichEdit1->text(), before);
        QCOMPARE(formats(fast.RichEdit1), formatsBefore);
    }

    void replaceRemainingIsOneUndoStep()
    {
        Panel p;
        p.window.show();
        p.setUp(QStringLiteral("one two one"), 11, 0, QString(), QStringLiteral("one"), QStringLiteral("1"));
        p.RichEdit1->setFocus();
        QTest::keyClicks(p.RichEdit1, " three");
        QVERIFY(p.RichEdit1->canUndo());

        // Nothing to replace: no step is added.
        p.Fedit->setText(QStringLiteral("four"));
        p.panel.replaceRemaining();
        QTest::keyClick(p.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("one two one"));
        QTest::keyClick(p.RichEdit1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);

        p.Fedit->setText(QStringLiteral("one"));
        p.RichEdit1->setSelection(0, 0);
        p.panel.replaceRemaining();
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("1 two 1 three"));
        QVERIFY(p.RichEdit1->isModified());
        QCOMPARE(messageTexts(), (QStringList{"\"four\" cannot be found", "\"one\" cannot be found"}));

        // Typing after it is a step of its own, even just after the last replacement.
        p.RichEdit1->setSelection(1, 1);
        QTest::keyClicks(p.RichEdit1, "!");
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("1! two 1 three"));
        QTest::keyClick(p.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("1 two 1 three"));
        QTest::keyClick(p.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("one two one three"));
        // The typing before it is still there to undo.
        QTest::keyClick(p.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("one two one"));
        QVERIFY(!p.RichEdit1->canUndo());
    }

    void replaceAndFindNextIsOneUndoStep()
    {
        Panel p;
        p.window.show();
        p.setUp(QStringLiteral("one two one"), 11, 0, QString(), QStringLiteral("one"), QStringLiteral("1"));
        p.RichEdit1->setFocus();
        QTest::keyClicks(p.RichEdit1, " three");

        p.RichEdit1->setSelection(0, 3);
        p.panel.replaceAndFindNext();
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("1 two one three"));
        QCOMPARE(p.RichEdit1->selectedText(), QStringLiteral("one"));
        p.panel.replaceAndFindNext();
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("1 two 1 three"));

        // Each replacement comes back on its own, and the typing before them is still there.
        QTest::keyClick(p.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("1 two one three"));
        QTest::keyClick(p.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("one two one three"));
        QTest::keyClick(p.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.RichEdit1->text(), QStringLiteral("one two one"));
        QVERIFY(!p.RichEdit1->canUndo());
    }

    void stepsFocusTheDocumentAndScrollToTheOccurrence()
    {
        Panel p;
        p.window.resize(400, 300);
        p.window.show();
        p.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));

        QString text;
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        p.setUp(text + QStringLiteral("needle"), 0, 0, QString(), QStringLiteral("needle"), QString());
        p.Fedit->setFocus();
        QVERIFY(p.Fedit->hasFocus());
        QCOMPARE(p.RichEdit1->verticalScrollBar()->value(), 0);

        p.panel.findNext();
        QVERIFY(p.RichEdit1->hasFocus());
        QCOMPARE(p.RichEdit1->selectedText(), QStringLiteral("needle"));
        QVERIFY(p.RichEdit1->verticalScrollBar()->value() > 0);

        // The failing step hands the focus back to the document after the message.
        p.Fedit->setFocus();
        p.panel.findNext();
        QCOMPARE(messageTexts(), QStringList{"\"needle\" cannot be found"});
        QVERIFY(p.RichEdit1->hasFocus());

        // Replace Remaining from the top scrolls to its last replacement.
        p.RichEdit1->setSelection(0, 0);
        p.RichEdit1->verticalScrollBar()->setValue(0);
        p.Fedit->setFocus();
        p.Redit->setText(QStringLiteral("pin"));
        p.panel.replaceRemaining();
        QVERIFY(p.RichEdit1->hasFocus());
        QVERIFY(p.RichEdit1->text().endsWith(QStringLiteral("\r\npin")));
        QVERIFY(p.RichEdit1->verticalScrollBar()->value() > 0);
    }
};

}  // namespace

QTEST_MAIN(FindReplaceTest)
#include "FindReplaceTest.moc"
