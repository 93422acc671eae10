// The toolbar's font controls over the document control, as the main window
// holds them: the buttons and boxes follow the caret, the name box takes a
// typed name on Enter or when it is left, and lists families, not foundries.

#include "editing/FontDialog.h"
#include "editing/Formatting.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/rtf/Rtf.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Two families of the base set: the name box lists each once, the database
// once per foundry.
const QString serif = QStringLiteral("DejaVu Serif");
const QString mono = QStringLiteral("Nimbus Mono PS");

struct Toolbar {
    QWidget window;
    QComboBox* FontName = new QComboBox(&window);
    QLineEdit* FontSize = new QLineEdit(QStringLiteral("0"), &window);
    QToolButton* bold = new QToolButton(&window);
    QToolButton* italic = new QToolButton(&window);
    QToolButton* underline = new QToolButton(&window);
    QToolButton* strikeOut = new QToolButton(&window);
    QToolButton* bullets = new QToolButton(&window);
    QToolButton* alignLeft = new QToolButton(&window);
    QToolButton* alignCenter = new QToolButton(&window);
    QToolButton* alignRight = new QToolButton(&window);
    DocumentControl* RichEdit1 = new DocumentControl(&window);
    std::unique_ptr<Formatting> formatting;

    Toolbar()
    {
        window.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        FontName->setEditable(true);
        FontName->setInsertPolicy(QComboBox::NoInsert);
        auto* row = new QHBoxLayout;
        for (QWidget* w : std::initializer_list<QWidget*>{FontName, FontSize, bold, italic, underline, strikeOut,
                                                          bullets, alignLeft, alignCenter, alignRight})
            row->addWidget(w);
        auto* column = new QVBoxLayout(&window);
        column->addLayout(row);
        column->addWidget(RichEdit1);
        formatting = std::make_unique<Formatting>(Formatting::Controls{RichEdit1, FontName, FontSize, nullptr, bold,
                                                                       italic, underline, strikeOut, bullets, alignLeft,
                                                                       alignCenter, alignRight});
        const std::pair<QToolButton*, void (Formatting::*)()> toggles[] = {
            {bold, &Formatting::toggleBold},           {italic, &Formatting::toggleItalic},
            {underline, &Formatting::toggleUnderline}, {strikeOut, &Formatting::toggleStrikeOut},
            {bullets, &Formatting::toggleBullets},
        };
        for (const auto& [button, toggle] : toggles) {
            button->setCheckable(true);
            button->setFocusPolicy(Qt::NoFocus);
            QObject::connect(button, &QToolButton::clicked, &window, [this, toggle] { (formatting.get()->*toggle)(); });
        }
        QObject::connect(FontSize, &QLineEdit::textChanged, &window,
                         Dialogs::guarded(&window, [this] { formatting->fontSizeChanged(); }));
        formatting->showSelectionFormat();
        formatting->fillFontNames();
    }

    // "BIUS" with a dash for each style the buttons do not show, the size
    // box and the name box.
    QString shown() const
    {
        QString styles;
        styles += bold->isChecked() ? u'B' : u'-';
        styles += italic->isChecked() ? u'I' : u'-';
        styles += underline->isChecked() ? u'U' : u'-';
        styles += strikeOut->isChecked() ? u'S' : u'-';
        return styles + u' ' + FontSize->text() + u' ' + FontName->currentText();
    }

    QString faceAt(int position) const
    {
        QTextCursor at(RichEdit1->document());
        at.setPosition(RichEdit1->toQtPosition(position) + 1);
        return at.charFormat().fontFamilies().toStringList().value(0);
    }
};

// "plain " then bold, bold italic, underline and strikeout, each a word,
// then a 20-point serif word and a bulleted line.
void writeSample(DocumentControl& document)
{
    document.setText(QStringLiteral("plain bold both under strike big\r\nitem"));
    auto format = [&document](int from, int to, auto&& set) {
        QTextCharFormat f;
        set(f);
        document.setSelection(from, to);
        document.textCursor().mergeCharFormat(f);
    };
    format(6, 10, [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    format(11, 15, [](QTextCharFormat& f) {
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
    });
    format(16, 21, [](QTextCharFormat& f) { f.setFontUnderline(true); });
    format(22, 28, [](QTextCharFormat& f) { f.setFontStrikeOut(true); });
    format(29, 32, [](QTextCharFormat& f) {
        f.setFontPointSize(20);
        f.setFontFamilies({serif});
    });
    document.setSelection(35, 35);
    document.textCursor().createList(QTextListFormat::ListDisc);
    document.setSelection(0, 0);
}

}  // namespace

class ToolbarStateTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        messages.clear();
        Dialogs::setResponder([this](const Dialogs::Request& r) {
            messages << r.text;
            return Dialogs::Answer::Ok;
        });
        bar = std::make_unique<Toolbar>();
        bar->window.show();
        bar->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&bar->window));
        control = bar->RichEdit1->font().family();
        writeSample(*bar->RichEdit1);
        bar->RichEdit1->setModified(false);
        bar->RichEdit1->setFocus();
    }

    void cleanup()
    {
        bar.reset();
        Dialogs::setResponder(nullptr);
        FontDialog::setResponder(nullptr);
    }

    void buttonsAndBoxesFollowTheCaret_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("shown");  // <control> is the control font's face
        // clang-format off
        QTest::newRow("in plain text") << 3 << 3 << "---- 8 <control>";
        QTest::newRow("in bold") << 8 << 8 << "B--- 8 <control>";
        QTest::newRow("in bold italic") << 13 << 13 << "BI-- 8 <control>";
        QTest::newRow("in underline") << 18 << 18 << "--U- 8 <control>";
        QTest::newRow("in strikeout") << 25 << 25 << "---S 8 <control>";
        QTest::newRow("in the 20-point serif") << 31 << 31 << "---- 20 DejaVu Serif";
        QTest::newRow("selection from bold into plain") << 7 << 12 << "B--- 8 <control>";
        QTest::newRow("selection from plain into bold") << 2 << 8 << "---- 8 <control>";
        QTest::newRow("selection of the serif word") << 29 << 32 << "---- 20 DejaVu Serif";
        // clang-format on
    }

    void buttonsAndBoxesFollowTheCaret()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, shown);
        bar->RichEdit1->setSelection(start, end);
        QCOMPARE(bar->shown(), QString(shown).replace(QLatin1String("<control>"), control));
        // Back where it started, by the keyboard: plain again.
        QTest::keyClick(bar->RichEdit1, Qt::Key_Home);
        QCOMPARE(bar->shown(), QStringLiteral("---- 8 ") + control);
        QVERIFY(!bar->RichEdit1->isModified());
    }

    void aLongFaceNameShowsItsBeginning()
    {
        // A face of a file that no installed family has, named longer than
        // the box is wide.
        const QString face = QStringLiteral("Liberation Sans Unicode MS Extra Long");
        QTextCharFormat format;
        format.setFontFamilies({face});
        bar->RichEdit1->setSelection(0, 5);
        bar->RichEdit1->textCursor().mergeCharFormat(format);
        bar->RichEdit1->setSelection(2, 2);
        QCOMPARE(bar->FontName->currentText(), face);
        QCOMPARE(bar->FontName->lineEdit()->cursorPosition(), 0);
    }

    void keysNewTextAndFormatChangesAreFollowed()
    {
        // Arrow keys into the bold word and the bullets' line.
        bar->RichEdit1->setSelection(5, 5);
        QTest::keyClick(bar->RichEdit1, Qt::Key_Right);
        QTest::keyClick(bar->RichEdit1, Qt::Key_Right);
        QCOMPARE(bar->shown(), QStringLiteral("B--- 8 ") + control);
        QVERIFY(!bar->bullets->isChecked());
        QTest::keyClick(bar->RichEdit1, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(bar->bullets->isChecked());

        // A click takes away the bold the button shows; the text typed there is plain.
        bar->RichEdit1->setSelection(8, 8);
        QTest::mouseClick(bar->bold, Qt::LeftButton);
        QCOMPARE(bar->shown(), QStringLiteral("---- 8 ") + control);
        QTest::keyClicks(bar->RichEdit1, "x");
        QVERIFY(bar->RichEdit1->currentCharFormat().fontWeight() < QFont::DemiBold);
        // And on a selection: the bold word becomes plain.
        bar->RichEdit1->setSelection(6, 8);
        QVERIFY(bar->bold->isChecked());
        QTest::mouseClick(bar->bold, Qt::LeftButton);
        QVERIFY(!bar->bold->isChecked());
        bar->RichEdit1->setSelection(7, 7);
        QVERIFY(!bar->bold->isChecked());
        // Undo brings the format back, and the button with it.
        bar->RichEdit1->undo();
        QVERIFY(bar->bold->isChecked());

        // New text (New, Open) has no format of its own.
        bar->RichEdit1->setSelection(31, 31);
        QCOMPARE(bar->shown(), QStringLiteral("---- 20 ") + serif);
        bar->RichEdit1->setText(QStringLiteral("opened"));
        QCOMPARE(bar->shown(), QStringLiteral("---- 8 ") + control);
        QVERIFY(!bar->bullets->isChecked());

        // The size box shows what the font dialog set.
        FontDialog::setResponder([](const FontDialog::Choice& initial) {
            FontDialog::Choice choice = initial;
            choice.font = QFont(serif, 14);
            choice.font.setItalic(true);
            return std::optional<FontDialog::Choice>(choice);
        });
        bar->RichEdit1->setSelection(0, 6);
        bar->formatting->chooseFont();
        QCOMPARE(bar->shown(), QStringLiteral("-I-- 14 ") + serif);
    }

    void typedFaceNameAppliesWhenFinished_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaving");  // else Enter
        QTest::addColumn<QString>("face");  // of the selection afterwards; empty: none of its own
        QTest::addColumn<QString>("message");
        const QString none;
        // clang-format off
        QTest::newRow("Enter") << "DejaVu Sans Mono" << false << "DejaVu Sans Mono" << none;
        QTest::newRow("Enter, other case") << "dejavu serif" << false << serif << none;
        QTest::newRow("Enter, foundry named") << "Nimbus Mono PS [urw]" << false << mono << none;
        QTest::newRow("leaving the box") << "Nimbus Mono PS" << true << mono << none;
        QTest::newRow("Enter, no such family") << "Nowhere Sans" << false << none << "No installed font is named \"Nowhere Sans\".";
        QTest::newRow("leaving, no such family") << "Nowhere Sans" << true << none << "No installed font is named \"Nowhere Sans\".";
        // clang-format on
    }

    void typedFaceNameAppliesWhenFinished()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leaving);
        QFETCH(QString, face);
        QFETCH(QString, message);
        QComboBox* names = bar->FontName;
        bar->RichEdit1->setSelection(0, 5);
        names->setFocus();
        QVERIFY(names->hasFocus());
        names->lineEdit()->selectAll();
        QTest::keyClicks(names, typed);
        QCOMPARE(names->currentText(), typed);
        // Typing alone changes nothing.
        QCOMPARE(bar->faceAt(1), QString());
        QVERIFY(!bar->RichEdit1->isModified());

        if (leaving) {
            // A click at the end of the document: the face goes to the selection
            // the box was typed for.
            QWidget* page = bar->RichEdit1->viewport();
            QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() - 4, page->height() - 4));
            QCOMPARE(bar->RichEdit1->caretPosition(), bar->RichEdit1->textLength());
            QVERIFY(bar->RichEdit1->hasFocus());
            QTRY_COMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        } else {
            QTest::keyClick(names, Qt::Key_Return);
        }
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(bar->faceAt(1), face);
        QCOMPARE(bar->faceAt(4), face);
        QCOMPARE(bar->faceAt(6), QString());
        QCOMPARE(bar->RichEdit1->isModified(), !face.isEmpty());
        // The box shows the caret's face again, or keeps a name Enter could
        // not apply, to be mended.
        QCOMPARE(names->currentText(), leaving ? control : face.isEmpty() ? typed : face);
    }

    void choosingTheShownEntryAppliesItToANewSelection()
    {
        QComboBox* names = bar->FontName;
        // From the serif word into the plain one after it: the box shows the serif.
        bar->RichEdit1->setText(QStringLiteral("big small"));
        QTextCharFormat f;
        f.setFontFamilies({serif});
        bar->RichEdit1->setSelection(0, 3);
        bar->RichEdit1->textCursor().mergeCharFormat(f);
        bar->RichEdit1->setModified(false);
        bar->RichEdit1->setSelection(0, 9);
        QCOMPARE(names->currentText(), serif);

        names->showPopup();
        QAbstractItemView* list = names->view();
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(list->model()->index(names->findText(serif), 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(bar->faceAt(8), serif);
        QVERIFY(bar->RichEdit1->isModified());

        // Choosing what every character already has is no change of the document.
        bar->RichEdit1->setModified(false);
        emit names->textActivated(serif);
        QVERIFY(!bar->RichEdit1->isModified());
        QVERIFY(messages.isEmpty());
    }

    void familiesWithoutFoundries()
    {
        QComboBox* names = bar->FontName;
        QStringList listed;
        for (int i = 0; i < names->count(); ++i)
            listed << names->itemText(i);
        QStringList families;
        for (const QString& face : QFontDatabase::families())
            families << familyOfFaceName(face);
        families.removeDuplicates();
        families.sort(Qt::CaseInsensitive);
        QCOMPARE(listed, families);
        QVERIFY(listed.contains(mono));
        QVERIFY(QFontDatabase::families().contains(mono + QStringLiteral(" [urw]")));
        for (const QString& name : listed)
            QVERIFY2(!name.contains(u'['), qPrintable(name));

        // The font dialog lists foundries: the text, and the file, get the family.
        FontDialog::setResponder([](const FontDialog::Choice& initial) {
            FontDialog::Choice choice = initial;
            choice.font = QFont(mono + QStringLiteral(" [urw]"), 12);
            return std::optional<FontDialog::Choice>(choice);
        });
        bar->RichEdit1->setSelection(0, 5);
        bar->formatting->chooseFont();
        QCOMPARE(bar->faceAt(1), mono);
        QCOMPARE(names->currentText(), mono);
        const QByteArray rtf = Rtf::write(*bar->RichEdit1->document());
        QVERIFY(rtf.contains(" " + mono.toLatin1() + ";"));
        QVERIFY(!rtf.contains('['));
    }

private:
    std::unique_ptr<Toolbar> bar;
    QString control;  // the control font's face
    QStringList messages;
};

QTEST_MAIN(ToolbarStateTest)
#include "ToolbarStateTest.moc"
