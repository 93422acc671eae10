// The open and save dialogs: filter translation, the responder seam, and the
// real dialogs driven from a timer.

#include "platform/dialogs/FileDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Runs `drive` on the file dialog once it is up. A guard closes any box still
// open after a while, so a dialog that waits for an answer fails the test
// instead of hanging it.
FileDialogs::Result runDriven(const FileDialogs::Request& request, std::function<void(QFileDialog&)> drive,
                              QStringList* strayBoxes)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [strayBoxes] {
        while (QWidget* box = QApplication::activeModalWidget()) {
            strayBoxes->append(box->metaObject()->className());
            box->close();
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->reject();
        }
    });
    QTimer::singleShot(0, [&] {
        QWidget* modal = nullptr;
        (void)QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 5000);
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            strayBoxes->append(QStringLiteral("no file dialog"));
            if (modal)
                modal->close();
            return;
        }
        drive(*dialog);
        guard.start(3000);
    });
    return FileDialogs::execute(nullptr, request);
}

// The names the dialog lists in its current folder, once it has read them.
QStringList listedNames(QFileDialog& dialog, int expected)
{
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view)
        return {QStringLiteral("(no list view)")};
    QStringList names;
    (void)QTest::qWaitFor(
        [&] {
            names.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                names << view->model()->index(row, 0, root).data().toString();
            return names.size() == expected;
        },
        30000);  // the model reads the folder in a thread of its own; memcheck slows it a lot
    names.sort();
    return names;
}

QStringList comboItems(QFileDialog& dialog)
{
    QStringList items;
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    return items;
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void filtersTranslateToQtForm_data();
    void filtersTranslateToQtForm();
    void responderAnswersInPlaceOfTheDialog();
    void openDialogListsFilesOfAnyCaseAndReturnsTheReadOnlyBox();
    void saveDialogNeitherAsksNorAddsAnExtension_data();
    void saveDialogNeitherAsksNorAddsAnExtension();
    void dialogsEndTheirListsWithRichTextAndAllFiles_data();
    void dialogsEndTheirListsWithRichTextAndAllFiles();
    void bareNamesTakeTheChosenEntrysExtension_data();
    void bareNamesTakeTheChosenEntrysExtension();
    void entryForAName_data();
    void entryForAName();
};

void FileDialogsTest::filtersTranslateToQtForm_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qt");
    // clang-format off
    QTest::newRow("described pattern") << "Text Files (*.txt)|*.txt" << QStringList{"Text Files (*.txt) (*.txt)"};
    QTest::newRow("bare description") << "Header Files|*.h" << QStringList{"Header Files (*.h)"};
    QTest::newRow("no pattern") << "Me Files (*.me)|*.me|Config" << QStringList{"Me Files (*.me) (*.me)", "Config (*)"};
    QTest::newRow("several patterns") << "Sources|*.c;*.h" << QStringList{"Sources (*.c *.h)"};
    QTest::newRow("empty") << "" << QStringList{};
    // clang-format on
}

void FileDialogsTest::filtersTranslateToQtForm()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, qt);
    QCOMPARE(FileDialogs::toQtFilters(filter), qt);
}

void FileDialogsTest::responderAnswersInPlaceOfTheDialog()
{
    FileDialogs::Request seen;
    FileDialogs::setResponder([&](const FileDialogs::Request& r) {
        seen = r;
        return FileDialogs::Result{true, QStringLiteral("/tmp/chosen.txt"), true};
    });
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Save;
    request.filter = FileDialogs::SaveFilter;
    request.initialFolder = QStringLiteral("/opt/app");
    request.fileName = QStringLiteral("last.txt");
    const FileDialogs::Result result = FileDialogs::execute(nullptr, request);
    FileDialogs::setResponder(nullptr);

    QCOMPARE(seen.mode, FileDialogs::Mode::Save);
    QCOMPARE(seen.initialFolder, QStringLiteral("/opt/app"));
    QCOMPARE(seen.fileName, QStringLiteral("last.txt"));
    QCOMPARE(result.path, QStringLiteral("/tmp/chosen.txt"));
    QVERIFY(result.accepted && result.readOnly);
}

void FileDialogsTest::openDialogListsFilesOfAnyCaseAndReturnsTheReadOnlyBox()
{
    QTemporaryDir dir;
    touch(dir.filePath("notes.txt"));
    touch(dir.filePath("TOOL.EXE"));
    touch(dir.filePath("tool.exe"));
    touch(dir.filePath("image.bin"));

    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Open;
    request.filter = FileDialogs::OpenFilter;
    request.initialFolder = dir.path();
    request.fileName = QStringLiteral("notes.txt");

    QStringList items, textListing, exeListing, stray;
    QString preselected, boxText;
    bool boxStartedTicked = true;
    const auto result = runDriven(
        request,
        [&](QFileDialog& dialog) {
            items = comboItems(dialog);
            preselected = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            textListing = listedNames(dialog, 1);
            auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("readOnlyBox"));
            boxText = box->text();
            boxStartedTicked = box->isChecked();
            box->setChecked(true);
            dialog.selectNameFilter(FileDialogs::toQtFilters(FileDialogs::OpenFilter).at(13));
            exeListing = listedNames(dialog, 2);
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("TOOL.EXE"));
            static_cast<QDialog&>(dialog).accept();  // as the Open or Save button does
        },
        &stray);

    QCOMPARE(stray, QStringList());
    QCOMPARE(items.size(), 19);
    QCOMPARE(items.value(0), QStringLiteral("Text Files (*.txt)"));
    QCOMPARE(items.value(4), QStringLiteral("Header Files"));
    QCOMPARE(items.value(13), QStringLiteral("Exe Files (*.exe)"));
    QCOMPARE(preselected, QStringLiteral("notes.txt"));
    QCOMPARE(textListing, QStringList{"notes.txt"});
    QCOMPARE(exeListing, (QStringList{"TOOL.EXE", "tool.exe"}));
    QCOMPARE(boxText, QStringLiteral("Open as &read-only"));
    QVERIFY(!boxStartedTicked);
    QVERIFY(result.accepted);
    QCOMPARE(result.path, dir.filePath("TOOL.EXE"));
    QVERIFY(result.readOnly);
}

void FileDialogsTest::saveDialogNeitherAsksNorAddsAnExtension_data()
{
    QTest::addColumn<QString>("typed");
    // clang-format off
    QTest::newRow("existing file") << "exists.txt";
    QTest::newRow("name without extension") << "newname";
    // clang-format on
}

void FileDialogsTest::saveDialogNeitherAsksNorAddsAnExtension()
{
    QFETCH(QString, typed);
    QTemporaryDir start, other;
    touch(other.filePath("exists.txt"));
    touch(other.filePath("data.xyz"));

    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Save;
    request.filter = FileDialogs::SaveFilter;
    request.initialFolder = start.path();
    // A preselected full path opens in its own folder.
    request.fileName = other.filePath("exists.txt");
    request.readOnly = true;

    QStringList items, configListing, stray;
    QString folder, boxText;
    bool boxStartedTicked = false;
    const auto result = runDriven(
        request,
        [&](QFileDialog& dialog) {
            items = comboItems(dialog);
            folder = dialog.directory().absolutePath();
            auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("readOnlyBox"));
            boxText = box->text();
            boxStartedTicked = box->isChecked();
            dialog.selectNameFilter(FileDialogs::toQtFilters(FileDialogs::SaveFilter).at(11));
            configListing = listedNames(dialog, 2);
            dialog.selectNameFilter(FileDialogs::toQtFilters(FileDialogs::SaveFilter).constFirst());
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            static_cast<QDialog&>(dialog).accept();  // as the Open or Save button does
        },
        &stray);

    QCOMPARE(stray, QStringList());
    QCOMPARE(items.size(), 14);
    QCOMPARE(items.value(11), QStringLiteral("Config"));
    QCOMPARE(folder, QDir(other.path()).absolutePath());
    QCOMPARE(configListing, (QStringList{"data.xyz", "exists.txt"}));
    QCOMPARE(boxText, QStringLiteral("&Read-only"));
    QVERIFY(boxStartedTicked);
    QVERIFY(result.accepted);
    QCOMPARE(result.path, other.filePath(typed));
    QVERIFY(result.readOnly);
    QCOMPARE(result.filterIndex, 0);
}

void FileDialogsTest::dialogsEndTheirListsWithRichTextAndAllFiles_data()
{
    const QStringList common{"Text Files (*.txt)", "Diz Files (*.diz)", "Nfo Files (*.nfo)", "Log Files (*.log)",
                             "Header Files",       "C Files (*.c)",     "C++ Files (*.cpp)", "Ini Files (*.ini)",
                             "Old Files (*.old)",  "New Files (*.new)", "Me Files (*.me)"};
    const QStringList added{"Rich Text Files (*.rtf)", "All Files (*)"};
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("open") << int(FileDialogs::Mode::Open) << common + QStringList{"Configuration Files (*.cfg)", "Batch Files (*.bat)", "Exe Files (*.exe)",           "Obj Files (*.obj)", "Bin Files (*.bin)",           "Registration Files (*.reg)"} + added;
    QTest::newRow("save") << int(FileDialogs::Mode::Save) << common + QStringList{"Config"} + added;
    // clang-format on
}

void FileDialogsTest::dialogsEndTheirListsWithRichTextAndAllFiles()
{
    QFETCH(int, mode);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    for (const char* name : {"letter.rtf", "REPORT.RTF", "notes.txt", "README"})
        touch(dir.filePath(QString::fromLatin1(name)));

    FileDialogs::Request request;
    request.mode = FileDialogs::Mode(mode);
    request.filter = request.mode == FileDialogs::Mode::Open ? FileDialogs::OpenFilter : FileDialogs::SaveFilter;
    request.initialFolder = dir.path();

    QStringList items, firstListing, richListing, allListing, stray;
    QString selectedFirst;
    runDriven(
        request,
        [&](QFileDialog& dialog) {
            items = comboItems(dialog);
            selectedFirst = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
            firstListing = listedNames(dialog, 1);
            const QStringList filters = FileDialogs::toQtFilters(request.filter);
            dialog.selectNameFilter(filters.value(filters.size() - 2));
            richListing = listedNames(dialog, 2);
            dialog.selectNameFilter(filters.constLast());
            allListing = listedNames(dialog, 4);
            static_cast<QDialog&>(dialog).reject();
        },
        &stray);

    QCOMPARE(stray, QStringList());
    QCOMPARE(items, expected);
    QCOMPARE(selectedFirst, QStringLiteral("Text Files (*.txt)"));
    QCOMPARE(firstListing, QStringList{"notes.txt"});
    QCOMPARE(richListing, (QStringList{"REPORT.RTF", "letter.rtf"}));
    QCOMPARE(allListing, (QStringList{"README", "REPORT.RTF", "letter.rtf", "notes.txt"}));
}

void FileDialogsTest::bareNamesTakeTheChosenEntrysExtension_data()
{
    QTest::addColumn<int>("entry");  // of the save list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // clang-format off
    QTest::newRow("rich text, bare name") << 12 << "letter" << "letter.rtf";
    QTest::newRow("text, bare name") << 0 << "letter" << "letter.txt";
    QTest::newRow("headers, bare name") << 4 << "letter" << "letter.h";
    QTest::newRow("rich text, a name with its own extension") << 12 << "letter.txt" << "letter.txt";
    QTest::newRow("Config has no extension") << 11 << "letter" << "letter";
    QTest::newRow("all files add none") << 13 << "letter" << "letter";
    // clang-format on
}

void FileDialogsTest::bareNamesTakeTheChosenEntrysExtension()
{
    // The real dialog: the entry chosen, the name typed, Save.
    QFETCH(int, entry);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Save;
    request.filter = FileDialogs::SaveFilter;
    request.initialFolder = dir.path();
    QStringList stray;
    const auto result = runDriven(
        request,
        [&](QFileDialog& dialog) {
            dialog.selectNameFilter(FileDialogs::toQtFilters(FileDialogs::SaveFilter).at(entry));
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            static_cast<QDialog&>(dialog).accept();
        },
        &stray);
    QCOMPARE(stray, QStringList());
    QCOMPARE(result.path, dir.filePath(typed));
    QCOMPARE(result.filterIndex, entry);
    QCOMPARE(FileDialogs::withFilterExtension(result.path, FileDialogs::SaveFilter, result.filterIndex),
             dir.filePath(saved));
    // A folder's dot is not the name's.
    QCOMPARE(FileDialogs::withFilterExtension("/some.folder/" + typed, FileDialogs::SaveFilter, entry),
             "/some.folder/" + saved);
    QCOMPARE(FileDialogs::withFilterExtension(dir.filePath(typed), FileDialogs::SaveFilter, -1), dir.filePath(typed));
}

void FileDialogsTest::entryForAName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("entry");
    // clang-format off
    QTest::newRow("rich text in capitals") << "/a/LETTER.RTF" << 12;
    QTest::newRow("C++ source") << "/a/main.cpp" << 6;
    QTest::newRow("no extension") << "/a/README" << 0;
    QTest::newRow("an extension of no entry") << "/a/data.xyz" << 0;
    QTest::newRow("a name that is only the extension") << "/a/.txt" << 0;
    // clang-format on
}

void FileDialogsTest::entryForAName()
{
    QFETCH(QString, path);
    QFETCH(int, entry);
    QCOMPARE(FileDialogs::filterIndexFor(FileDialogs::SaveFilter, path), entry);
}

QTEST_MAIN(FileDialogsTest)
#include "FileDialogsTest.moc"
