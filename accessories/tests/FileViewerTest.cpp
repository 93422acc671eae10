// The file viewer: the page chosen by extension, each page's content from real
// files made by their usual producers, each loading branch's error, the hints,
// and the editor started on a double click.

#include "accessories/EditorLauncher.h"
#include "accessories/FileViewer.h"
#include "accessories/TableGridModel.h"
#include "platform/fileformats/Metafiles.h"
#include "platform/media/MediaClips.h"
#include "platform/media/MediaPlayerBar.h"
#include "platform/system/IniFile.h"
#include "testing/FailingHandlers.h"
#include "testing/TestSupport.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QtEndian>

class FileViewerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void eachFileGoesToItsPage_data();
    void eachFileGoesToItsPage();
    void brokenFilesEndInTheError_data();
    void brokenFilesEndInTheError();
    void extensionsInAnyCaseThroughTheirFilter_data();
    void extensionsInAnyCaseThroughTheirFilter();
    void gridShowsEachKindOfValue_data();
    void gridShowsEachKindOfValue();
    void missingMemoFileIsNamedInTheStatusLabel();
    void largeTableIsReadInTheBackgroundUpToItsBound();
    void tableWhoseFirstRecordsAreDeletedShowsAtOnce();
    void selectingAnotherTableStopsReadingTheFirst();
    void closingATableWhileItIsReadDropsWhatWasStillComing();
    void typingAFolderNameFindsIt();
    void pictureOfAnySizeLeavesTheWindowAndStatusInPlace();
    void filesThatWouldHangOrCrashTheLibrariesAreRefused_data();
    void filesThatWouldHangOrCrashTheLibrariesAreRefused();
    void metafileTextInAFontOfHeightZeroIsDrawn();
    void metafilesShowWhatTheyDraw_data();
    void metafilesShowWhatTheyDraw();
    void refillTurnsTheHintOffAndChangesNothingElse();
    void pagesKeepTheLastFileOfEachKind();
    void reopeningStartsOnTheTextPage();
    void doubleClickStartsTheEditorWithThePathAsOneArgument();
    void clipPlaysToItsEndAndIsClosed_data();
    void clipPlaysToItsEndAndIsClosed();
    void playerBarCommands_data();
    void playerBarCommands();
    void aFailingHandlerIsReportedAndTheWindowGoesOn();

private:
    bool select(TForm9& viewer, const QString& name);
    QTemporaryDir m_fixtures;
    QTemporaryDir m_settings;
};

void FileViewerTest::initTestCase()
{
    QVERIFY(m_fixtures.isValid());
    const QString script = qEnvironmentVariable("TESSALY_SOURCE_DIR") + "/accessories/tests/make-viewer-fixtures.sh";
    QProcess maker;
    maker.start(script, {m_fixtures.path(), QStringLiteral(TESSALY_PARADOX_WRITER)});
    QVERIFY(maker.waitForFinished(120000));
    QVERIFY2(maker.exitCode() == 0, maker.readAllStandardError().constData());
    setSettingsFilePathForTesting(m_settings.filePath("tessaly.ini"));
}

void FileViewerTest::init()
{
    QFile::remove(m_settings.filePath("tessaly.ini"));
}

bool FileViewerTest::select(TForm9& viewer, const QString& name)
{
    QList<QListWidgetItem*> items = viewer.FileListBox1->findItems(name, Qt::MatchExactly);
    if (items.isEmpty()) {
        viewer.FilterComboBox1->setCurrentIndex(viewer.FilterComboBox1->count() - 1);  // "All Files"
        items = viewer.FileListBox1->findItems(name, Qt::MatchExactly);
    }
    if (items.size() != 1)
        return false;
    viewer.FileListBox1->clearSelection();
    items.first()->setSelected(true);
    return true;
}

void FileViewerTest::eachFileGoesToItsPage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("content");  // a line of the text, a size, a cell
    // clang-format off
    QTest::newRow("UTF-8 text") << "utf8.txt" << 0 << QString::fromUtf8("second \xc3\xa9 line");
    QTest::newRow("Windows-1252 text") << "cp1252.txt" << 0 << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac line");
    QTest::newRow("bitmap") << "picture.bmp" << 1 << "40x30";
    QTest::newRow("icon") << "icon.ico" << 1 << "32x32";
    QTest::newRow("metafile") << "drawing.wmf" << 1 << "";
    QTest::newRow("dBASE table") << "people.dbf" << 3 << "Anna";
    QTest::newRow("Paradox table") << "people.db" << 3 << "Anna";
    // clang-format on
}

void FileViewerTest::eachFileGoesToItsPage()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, content);
    TForm9 viewer;
    viewer.setDirectory(m_fixtures.path());
    viewer.TabNB->setCurrentIndex(2);
    QVERIFY(select(viewer, name));
    QCOMPARE(viewer.TabNB->currentIndex(), page);
    const QString upper = m_fixtures.filePath(name).toUpper();
    QLabel* labels[] = {viewer.Label1, viewer.Label2, viewer.Label3, viewer.Label4};
    QCOMPARE(labels[page]->text(), upper);
    if (page == 0) {
        QVERIFY(viewer.Memo1->toPlainText().split('\n').contains(content));
        QCOMPARE(viewer.Memo1->toolTip(), QStringLiteral("Double Click to edit this file with Notepad"));
        QCOMPARE(viewer.FileListBox1->toolTip(), QStringLiteral("Double Click to Edit"));
    } else if (page == 1) {
        QTRY_VERIFY(!viewer.renderingPicture());
        QVERIFY(!viewer.Image1->isHidden());
        const QImage image = viewer.Image1->pixmap().toImage();
        QVERIFY(!image.isNull());
        if (!content.isEmpty())
            QCOMPARE(QString("%1x%2").arg(image.width()).arg(image.height()), content);
        else {
            // The metafile: a drawing of 4 cm by 3 cm (151 x 113 at 96 dpi; the
            // converter's frame trims its white margin a little), blue in its middle.
            QVERIFY2(image.width() > 130 && image.width() <= 155 && image.height() > 95 && image.height() <= 117,
                     qPrintable(QString("%1x%2").arg(image.width()).arg(image.height())));
            QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::blue));
        }
    } else if (page == 3) {
        QCOMPARE(viewer.tableModel()->index(0, 0).data().toString(), content);
    }
}

void FileViewerTest::brokenFilesEndInTheError_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    for (const char* kind : {"cut", "random"}) {
        for (const char* ext : {"bmp", "ico", "wmf"})
            QTest::addRow("%s.%s", kind, ext) << QString("%1.%2").arg(kind, ext) << 1;
        for (const char* ext : {"avi", "wav", "mid"})
            QTest::addRow("%s.%s", kind, ext) << QString("%1.%2").arg(kind, ext) << 2;
        for (const char* ext : {"dbf", "db"})
            QTest::addRow("%s.%s", kind, ext) << QString("%1.%2").arg(kind, ext) << 3;
    }
    // clang-format off
    QTest::newRow("MIDI track going on after its end") << "stray.mid" << 2;
    QTest::newRow("x.w has no picture format") << "x.w" << 1;
    QTest::newRow("x.i goes to the pictures") << "x.i" << 1;
    QTest::newRow("x.m goes to the media") << "x.m" << 2;
    QTest::newRow("x.d goes to the tables") << "x.d" << 3;
    QTest::newRow("text gone after listing") << "gone.txt" << 0;
    // clang-format on
}

void FileViewerTest::brokenFilesEndInTheError()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    const QString gone = m_fixtures.filePath("gone.txt");
    QVERIFY(TestSupport::writeFile(gone, "soon gone"));
    TForm9 viewer;
    viewer.show();
    viewer.setDirectory(m_fixtures.path());
    QFile::remove(gone);
    viewer.Memo1->setPlainText("old");
    QVERIFY(select(viewer, name));
    QCOMPARE(viewer.TabNB->currentIndex(), page);
    QLabel* labels[] = {viewer.Label1, viewer.Label2, viewer.Label3, viewer.Label4};
    // A clip fails once the media framework has looked at it; the window
    // goes on answering meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(labels[page]->text(), TForm9::CannotOpen, 10000);
    if (page == 2) {
        // The clip is closed, as the failed opening left it: the bar cannot play it.
        QVERIFY(!viewer.mediaClip()->isPlaying());
        QVERIFY(!viewer.mediaClip()->isOpen());
        QVERIFY(!viewer.MediaPlayer1->btnPlay->isEnabled());
        QVERIFY(select(viewer, "utf8.txt"));
        QCOMPARE(viewer.TabNB->currentIndex(), 0);
    }
    if (page == 1)
        QVERIFY(viewer.Image1->isHidden());
    if (page == 0)
        QVERIFY(viewer.Memo1->toPlainText().isEmpty());
}

void FileViewerTest::extensionsInAnyCaseThroughTheirFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("page");
    // clang-format off
    QTest::newRow("X.TXT") << "X.TXT" << "Text Files" << 0;
    QTest::newRow("x.Bmp") << "x.Bmp" << "Pictures" << 1;
    QTest::newRow("people.DBF") << "people.DBF" << "DB Files" << 3;
    // clang-format on
}

void FileViewerTest::extensionsInAnyCaseThroughTheirFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(int, page);
    const QString dbf = m_fixtures.filePath("people.DBF");
    if (name == u"people.DBF") {
        QVERIFY(QFile::copy(m_fixtures.filePath("people.dbf"), dbf));
        QVERIFY(QFile::copy(m_fixtures.filePath("people.dbt"), m_fixtures.filePath("people.DBT")));
    }
    TForm9 viewer;
    viewer.setDirectory(m_fixtures.path());
    const int index = viewer.FilterComboBox1->findText(filter);
    QVERIFY(index >= 0);
    viewer.FilterComboBox1->setCurrentIndex(index);
    // The filter's upper-case masks list the file, and its page is chosen alike.
    const QList<QListWidgetItem*> items = viewer.FileListBox1->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    viewer.TabNB->setCurrentIndex(2);
    items.first()->setSelected(true);
    QCOMPARE(viewer.TabNB->currentIndex(), page);
    QLabel* labels[] = {viewer.Label1, viewer.Label2, viewer.Label3, viewer.Label4};
    QCOMPARE(labels[page]->text(), m_fixtures.filePath(name).toUpper());
    if (page == 0)
        QVERIFY(viewer.Memo1->toPlainText().startsWith("first line"));
    if (page == 1)
        QCOMPARE(viewer.Image1->pixmap().size(), QSize(40, 30));
    if (page == 3)
        QCOMPARE(viewer.tableModel()->rowCount(), 2);
    QFile::remove(dbf);
    QFile::remove(m_fixtures.filePath("people.DBT"));
}

void FileViewerTest::typingAFolderNameFindsIt()
{
    QTemporaryDir top;
    QVERIFY(QDir(top.path()).mkpath("alpha/inner"));
    QVERIFY(QDir(top.path()).mkpath("beta"));
    TForm9 viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setDirectory(top.path());
    viewer.DirectoryListBox1->setFocus();
    QTest::keyClicks(viewer.DirectoryListBox1, "be");
    QCOMPARE(viewer.DirectoryListBox1->currentItem()->text(), QStringLiteral("beta"));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(viewer.DirectoryListBox1, "al");
    QTest::keyClick(viewer.DirectoryListBox1, Qt::Key_Return);
    QCOMPARE(viewer.directory(), QDir(top.path()).absoluteFilePath("alpha"));
    // The tree's depth shows as an indent, not as blanks in the names.
    QCOMPARE(viewer.DirectoryListBox1->item(viewer.DirectoryListBox1->count() - 1)->text(), QStringLiteral("inner"));
    QCOMPARE(viewer.DirectoryListBox1->currentItem()->text(), QStringLiteral("alpha"));
}

void FileViewerTest::pictureOfAnySizeLeavesTheWindowAndStatusInPlace()
{
    TForm9 viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setDirectory(m_fixtures.path());
    QVERIFY(select(viewer, "picture.bmp"));
    const QRect shown = viewer.Label2->geometry();
    QCOMPARE(shown.bottom(), viewer.Label2->parentWidget()->rect().bottom());
    viewer.TabNB->setCurrentIndex(0);
    QVERIFY(select(viewer, "cut.bmp"));
    QVERIFY(viewer.Image1->isHidden());
    QCOMPARE(viewer.Label2->text(), TForm9::CannotOpen);
    QCOMPARE(viewer.Label2->geometry(), shown);

    // A picture larger than the screen is shown at its own size, centred and
    // cut by the page: the window and the status line stay as they were.
    const QSize window = viewer.size();
    const QString large = m_settings.filePath("large.bmp");
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(large, "BMP"));
    viewer.TabNB->setCurrentIndex(0);
    viewer.setDirectory(m_settings.path());
    QVERIFY(select(viewer, "large.bmp"));
    QVERIFY(!viewer.Image1->isHidden());
    QCOMPARE(viewer.Image1->pixmap().size(), QSize(4000, 3000));
    QTest::qWait(50);
    QCOMPARE(viewer.size(), window);
    QCOMPARE(viewer.Label2->geometry(), shown);
    QCOMPARE(viewer.Image1->grab().toImage().pixelColor(viewer.Image1->rect().center()), QColor(Qt::darkCyan));
}

namespace {

QString longMemo()
{
    QString text;
    for (int line = 1; line <= 150; ++line)
        text += QString("line %1 of a long memo\r\n").arg(line);
    return text;
}

}  // namespace

// The grid's cells: dates in the locale's short form, logicals as T and F,
// memos of each memo file kind as their first line, their whole text as the
// cell's tooltip.
void FileViewerTest::gridShowsEachKindOfValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("tooltip");
    const QString date = QLocale().toString(QDate(2001, 2, 3), QLocale::ShortFormat);
    const QString stamp = QLocale().toString(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)), QLocale::ShortFormat);
    QString blockMemo;
    for (int line = 1; line <= 30; ++line)
        blockMemo += QString("line %1 of a memo longer than a block\r\n").arg(line);
    // clang-format off
    QTest::newRow("date") << "people.dbf" << 0 << 1 << date << "";
    QTest::newRow("true") << "people.dbf" << 0 << 2 << "T" << "";
    QTest::newRow("false") << "people.dbf" << 1 << 2 << "F" << "";
    QTest::newRow("dBASE III memo (.DBT)") << "people.dbf" << 0 << 4 << "memo of Anna" << "memo of Anna\nsecond line";
    QTest::newRow("dBASE IV memo (.DBT)") << "dbase4.dbf" << 1 << 1 << "line 1 of a memo longer than a block" << blockMemo;
    QTest::newRow("FoxPro memo (.FPT)") << "foxpro.dbf" << 0 << 1 << "fox memo" << "fox memo\nline two";
    QTest::newRow("Visual FoxPro memo (.FPT)") << "vfp.dbf" << 0 << 8 << "memo of Anna" << "memo of Anna\nsecond line";
    QTest::newRow("Visual FoxPro datetime") << "vfp.dbf" << 0 << 4 << stamp << "";
    QTest::newRow("Visual FoxPro currency") << "vfp.dbf" << 0 << 1 << "12.3456" << "";
    QTest::newRow("Paradox memo (.MB)") << "family.db" << 0 << 5 << "memo of Anna" << "memo of Anna\nsecond line";
    QTest::newRow("Paradox memo in a block of its own") << "family.db" << 3 << 5 << "line 1 of a long memo" << longMemo();
    QTest::newRow("Paradox empty long integer") << "family.db" << 2 << 1 << "" << "";
    // clang-format on
}

void FileViewerTest::gridShowsEachKindOfValue()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(QString, tooltip);
    TForm9 viewer;
    viewer.setDirectory(m_fixtures.path());
    QVERIFY(select(viewer, name));
    QCOMPARE(viewer.Label4->text(), m_fixtures.filePath(name).toUpper());
    const QModelIndex cell = viewer.tableModel()->index(row, column);
    QVERIFY(cell.isValid());
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), tooltip);
}

void FileViewerTest::missingMemoFileIsNamedInTheStatusLabel()
{
    QTemporaryDir folder;
    const QString table = folder.filePath("people.dbf");
    QVERIFY(QFile::copy(m_fixtures.filePath("people.dbf"), table));
    TForm9 viewer;
    viewer.setDirectory(folder.path());
    QVERIFY(select(viewer, "people.dbf"));
    QCOMPARE(viewer.Label4->text(), table.toUpper() + " (memo file PEOPLE.DBT missing)");
    QCOMPARE(viewer.tableModel()->rowCount(), 2);
    QCOMPARE(viewer.tableModel()->index(0, 0).data().toString(), QStringLiteral("Anna"));
    QCOMPARE(viewer.tableModel()->index(0, 4).data().toString(), QString());
}

// many.dbf holds 200,000 records: the first are shown at once, the rest come
// while the window goes on, up to the bound, which the label names.
void FileViewerTest::largeTableIsReadInTheBackgroundUpToItsBound()
{
    const QString path = m_fixtures.filePath("many.dbf");
    const QLocale locale;
    TForm9 viewer;
    viewer.setDirectory(m_fixtures.path());
    TableGridModel* model = viewer.tableModel();
    model->setBounds({50'000, qint64(256) << 20});
    QVERIFY(select(viewer, "many.dbf"));
    QCOMPARE(model->progress(), TableGridModel::Progress::Reading);
    QVERIFY(model->rowCount() > 0 && model->rowCount() < 50'000);
    QVERIFY2(viewer.Label4->text().startsWith(path.toUpper() + " (reading: "), qPrintable(viewer.Label4->text()));
    QVERIFY(viewer.Label4->text().endsWith(" of " + locale.toString(200'000) + " records)"));
    QTRY_COMPARE_WITH_TIMEOUT(model->progress(), TableGridModel::Progress::Bounded, 20000);
    QCOMPARE(model->rowCount(), 50'000);
    QCOMPARE(model->index(49'999, 0).data().toString(), QStringLiteral("49999"));
    // The ID column fits the eight digits its field holds, not only the one
    // of the first rows.
    QVERIFY(viewer.DBGrid1->columnWidth(0) >= viewer.DBGrid1->fontMetrics().horizontalAdvance("99999999"));
    QCOMPARE(viewer.Label4->text(), path.toUpper() + " (first " + locale.toString(50'000) + " of " +
                                        locale.toString(200'000) + " records shown)");

    // Within the bound, the table is read to its end.
    model->setBounds({});
    QVERIFY(select(viewer, "people.dbf"));
    QVERIFY(select(viewer, "many.dbf"));
    QTRY_COMPARE_WITH_TIMEOUT(model->progress(), TableGridModel::Progress::Complete, 20000);
    QCOMPARE(model->rowCount(), 200'000);
    QCOMPARE(model->index(199'999, 1).data().toString(), QStringLiteral("name 199999"));
    QCOMPARE(viewer.Label4->text(), path.toUpper());
}

// many.dbf with its first 150,000 records deleted: the window does not wait
// until the reader has passed them.
void FileViewerTest::tableWhoseFirstRecordsAreDeletedShowsAtOnce()
{
    QByteArray table = TestSupport::readAll(m_fixtures.filePath("many.dbf"));
    const int header = qFromLittleEndian<quint16>(table.constData() + 8);
    const int record = qFromLittleEndian<quint16>(table.constData() + 10);
    for (int i = 0; i < 150'000; ++i)
        table[header + i * record] = '*';
    QTemporaryDir folder;
    QVERIFY(TestSupport::writeFile(folder.filePath("deleted.dbf"), table));
    TForm9 viewer;
    viewer.setDirectory(folder.path());
    QVERIFY(select(viewer, "deleted.dbf"));
    TableGridModel* model = viewer.tableModel();
    QCOMPARE(model->progress(), TableGridModel::Progress::Reading);
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(model->recordsRead() <= 1000);
    QTRY_COMPARE_WITH_TIMEOUT(model->progress(), TableGridModel::Progress::Complete, 20000);
    QCOMPARE(model->rowCount(), 50'000);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("150000"));
}

void FileViewerTest::selectingAnotherTableStopsReadingTheFirst()
{
    TForm9 viewer;
    viewer.setDirectory(m_fixtures.path());
    QVERIFY(select(viewer, "many.dbf"));
    QCOMPARE(viewer.tableModel()->progress(), TableGridModel::Progress::Reading);
    QVERIFY(select(viewer, "people.db"));
    QTest::qWait(300);
    QCOMPARE(viewer.tableModel()->progress(), TableGridModel::Progress::Complete);
    QCOMPARE(viewer.tableModel()->rowCount(), 2);
    QCOMPARE(viewer.tableModel()->columnCount(), 5);
    QCOMPARE(viewer.Label4->text(), m_fixtures.filePath("people.db").toUpper());
}

void FileViewerTest::closingATableWhileItIsReadDropsWhatWasStillComing()
{
    {
        TForm9 viewer;
        viewer.setDirectory(m_fixtures.path());
        QVERIFY(select(viewer, "many.dbf"));
        // Steps sent while the window was busy are dropped too.
        QThread::msleep(150);
        viewer.tableModel()->closeTable();
        QTest::qWait(300);
        QCOMPARE(viewer.tableModel()->rowCount(), 0);
        QCOMPARE(viewer.tableModel()->progress(), TableGridModel::Progress::Closed);
        // A viewer closed while it reads stops the reading first.
        QVERIFY(select(viewer, "many.dbf"));
        QCOMPARE(viewer.tableModel()->progress(), TableGridModel::Progress::Reading);
    }
    QTest::qWait(100);
}

namespace {

// Where the records of a metafile begin, after its headers.
qsizetype firstMetafileRecord(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype header = qFromLittleEndian<quint32>(data) == 0x9AC6CDD7u ? 22 : 0;
    return header + 2 * qFromLittleEndian<quint16>(data + header + 2);
}

// Where the font record the first text of a metafile is drawn in begins, or -1.
qsizetype textFontRecord(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    qsizetype font = -1;
    for (qsizetype at = firstMetafileRecord(bytes); at + 6 <= bytes.size();) {
        const quint16 kind = qFromLittleEndian<quint16>(data + at + 4);
        if (kind == 0x0521 || kind == 0x0A32)  // TextOut, ExtTextOut
            return font;
        if (kind == 0x0000)
            break;
        if (kind == 0x02FB)  // CreateFontIndirect
            font = at;
        at += 2 * qsizetype(qFromLittleEndian<quint32>(data + at));
    }
    return -1;
}

}  // namespace

// Each row spoils a good fixture in one place the way a fuzzed input did:
// libwmf, handed such a file, spins for minutes (the test then times out),
// allocates gigabytes or reads wild memory (the test crashes). The reader
// refuses them at once.
void FileViewerTest::filesThatWouldHangOrCrashTheLibrariesAreRefused_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("spoil");

    // clang-format off
    QTest::newRow("metafile record of no known kind") << "drawing.wmf" << 2;
    QTest::newRow("metafile record of no known kind after a false end") << "drawing.wmf" << 5;
    // libwmf would allocate 3 GB for it.
    QTest::newRow("metafile declares a record larger than itself") << "drawing.wmf" << 3;
    // The brush made before the first polygon is left out: its selection names
    // a slot emptied before; without that selection too, the polygon is filled
    // with a "brush" whose slot holds a pen.
    QTest::newRow("metafile selects an emptied slot") << "shapes.wmf" << 7;
    QTest::newRow("metafile fills with a pen as its brush") << "shapes.wmf" << 8;
    // clang-format on
}

void FileViewerTest::filesThatWouldHangOrCrashTheLibrariesAreRefused()
{
    QFETCH(QString, fixture);
    QFETCH(int, spoil);

    QFile good(m_fixtures.filePath(fixture));
    QVERIFY(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    if (spoil == 7 || spoil == 8) {
        qsizetype brush = -1;
        qsizetype at = firstMetafileRecord(bytes);
        while (at + 6 <= bytes.size() && qFromLittleEndian<quint16>(data + at + 4) != 0x0324) {  // Polygon
            if (qFromLittleEndian<quint16>(data + at + 4) == 0x02FC)                             // CreateBrushIndirect
                brush = at;
            at += 2 * qsizetype(qFromLittleEndian<quint32>(data + at));
        }
        QVERIFY(brush > 0 && at + 6 <= bytes.size());
        qsizetype end = brush + 2 * qsizetype(qFromLittleEndian<quint32>(data + brush));
        if (spoil == 8) {
            QCOMPARE(qFromLittleEndian<quint16>(data + end + 4), quint16(0x012D));  // SelectObject
            end += 2 * qsizetype(qFromLittleEndian<quint32>(data + end));
        }
        bytes.remove(brush, end - brush);
    } else if (spoil == 3) {
        const qsizetype header = qFromLittleEndian<quint32>(data) == 0x9AC6CDD7u ? 22 : 0;
        qToLittleEndian<quint32>(0x64646464u, data + header + 12);
    } else {
        // The font record of the text becomes a record of a number no metafile
        // uses; for row 4 the first record also turns into an end record of the
        // wrong length, which must not hide what follows.
        const qsizetype first = firstMetafileRecord(bytes);
        const qsizetype font = textFontRecord(bytes);
        QVERIFY(font > first);
        qToLittleEndian<quint16>(0x02D6, data + font + 4);
        if (spoil == 5)
            qToLittleEndian<quint16>(0x0000, data + first + 4);
    }
    const QString spoilt = m_settings.filePath("spoilt." + QFileInfo(fixture).suffix());
    QFile out(spoilt);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
    out.close();

    QVERIFY(!Metafiles::render(spoilt));
}

// Height 0 asks for the font's default size. libwmf, drawing text in such a
// font, never returns (a fuzzed input found it); the text is drawn at 12 points.
void FileViewerTest::metafileTextInAFontOfHeightZeroIsDrawn()
{
    QFile good(m_fixtures.filePath("drawing.wmf"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    const qsizetype font = textFontRecord(bytes);
    QVERIFY(font > 0);
    QVERIFY(qFromLittleEndian<qint16>(bytes.constData() + font + 6) != 0);
    qToLittleEndian<qint16>(0, bytes.data() + font + 6);
    const QString spoilt = m_settings.filePath("default-font.wmf");
    QFile out(spoilt);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
    out.close();

    const auto image = Metafiles::render(spoilt);
    QVERIFY(image);
    // The text ("Viewer") is black, on white over the blue rectangle.
    int black = 0;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const QRgb pixel = image->pixel(x, y);
            black += qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
        }
    }
    QVERIFY2(black > 20, qPrintable(QString::number(black)));
}

void FileViewerTest::metafilesShowWhatTheyDraw_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPointF>("at");  // a fraction of the picture's width and height
    QTest::addColumn<QColor>("colour");
    // clang-format off
    QTest::newRow("page around the drawing") << "shapes.wmf" << QPointF(0.01, 0.01) << QColor(Qt::white);
    QTest::newRow("filled ellipse") << "shapes.wmf" << QPointF(0.25, 0.375) << QColor(0, 255, 0);
    // The bitmap: a gradient from red at its top to yellow at its bottom.
    QTest::newRow("bitmap, halfway down") << "shapes.wmf" << QPointF(0.856, 0.776) << QColor(255, 134, 0);
    QTest::newRow("rectangle") << "drawing.wmf" << QPointF(0.5, 0.5) << QColor(Qt::blue);
    // clang-format on
}

// Pictures of a metafile come out opaque, in the colours drawn (within a few
// steps, for the converter's rounding of the bitmap and the renderer's scaling).
void FileViewerTest::metafilesShowWhatTheyDraw()
{
    QFETCH(QString, name);
    QFETCH(QPointF, at);
    QFETCH(QColor, colour);
    const auto image = Metafiles::render(m_fixtures.filePath(name));
    QVERIFY(image);
    const QColor seen = image->pixelColor(int(at.x() * image->width()), int(at.y() * image->height()));
    QVERIFY2(std::abs(seen.red() - colour.red()) <= 12 && std::abs(seen.green() - colour.green()) <= 12 &&
                 std::abs(seen.blue() - colour.blue()) <= 12 && seen.alpha() == 255,
             qPrintable(seen.name(QColor::HexArgb)));
}

void FileViewerTest::refillTurnsTheHintOffAndChangesNothingElse()
{
    TForm9 viewer;
    viewer.setDirectory(m_fixtures.path());
    QVERIFY(select(viewer, "utf8.txt"));
    QVERIFY(select(viewer, "picture.bmp"));
    QVERIFY(select(viewer, "utf8.txt"));
    const QString text = viewer.Memo1->toPlainText();
    QCOMPARE(viewer.FileListBox1->toolTip(), QStringLiteral("Double Click to Edit"));
    viewer.FilterComboBox1->setCurrentIndex(1);  // "DB Files": a refill
    QCOMPARE(viewer.FileListBox1->toolTip(), QString());
    QCOMPARE(viewer.Memo1->toPlainText(), text);
    QCOMPARE(viewer.TabNB->currentIndex(), 0);
    QCOMPARE(viewer.Label1->text(), m_fixtures.filePath("utf8.txt").toUpper());
    QCOMPARE(viewer.Label2->text(), m_fixtures.filePath("picture.bmp").toUpper());
    QVERIFY(viewer.FileListBox1->findItems("people.DBF", Qt::MatchFixedString).size() == 1);
    QVERIFY(viewer.FileListBox1->findItems("utf8.txt", Qt::MatchExactly).isEmpty());
    QVERIFY(select(viewer, "people.dbf"));
    QVERIFY(select(viewer, "people.db"));
    viewer.FilterComboBox1->setCurrentIndex(4);
    QVERIFY(select(viewer, "noextension"));  // no extension: the hint off, nothing else
    QCOMPARE(viewer.TabNB->currentIndex(), 3);
    QCOMPARE(viewer.FileListBox1->toolTip(), QString());
}

void FileViewerTest::pagesKeepTheLastFileOfEachKind()
{
    TForm9 viewer;
    viewer.setDirectory(m_fixtures.path());
    QVERIFY(select(viewer, "icon.ico"));
    QVERIFY(select(viewer, "people.dbf"));
    QVERIFY(select(viewer, "utf8.txt"));
    QCOMPARE(viewer.Label2->text(), m_fixtures.filePath("icon.ico").toUpper());
    QCOMPARE(viewer.Image1->pixmap().size(), QSize(32, 32));
    QCOMPARE(viewer.Label4->text(), m_fixtures.filePath("people.dbf").toUpper());
    QCOMPARE(viewer.tableModel()->rowCount(), 2);
}

void FileViewerTest::reopeningStartsOnTheTextPage()
{
    for (int round = 0; round < 2; ++round) {
        TForm9 viewer;
        viewer.show();
        QCOMPARE(viewer.TabNB->currentIndex(), 0);
        viewer.setDirectory(m_fixtures.path());
        QVERIFY(select(viewer, "people.db"));
        QCOMPARE(viewer.TabNB->currentIndex(), 3);
        viewer.close();
    }
}

void FileViewerTest::doubleClickStartsTheEditorWithThePathAsOneArgument()
{
    // A fake editor on a fake PATH writes its arguments, one a line.
    QTemporaryDir bin;
    const QString record = bin.filePath("arguments");
    const QString editor = bin.filePath("mousepad");
    QVERIFY(TestSupport::writeFile(editor,
                                   QString("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(record).toUtf8()));
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));

    QTemporaryDir folder;
    const QString spaced = folder.filePath(QString("a folder with blanks ") + QString(120, 'x'));
    QVERIFY(QDir().mkpath(spaced));
    const QString file = spaced + "/my notes.txt";
    QVERIFY(TestSupport::writeFile(file, "hello"));
    {
        TForm9 viewer;
        viewer.setDirectory(spaced);
        QVERIFY(select(viewer, "my notes.txt"));
        viewer.FileListBox1DblClick();
        QTRY_VERIFY(QFile::exists(record));
        QTRY_COMPARE(TestSupport::readAll(record), QByteArray("1\n") + file.toUtf8() + "\n");
        QFile::remove(record);
        viewer.FilterComboBox1->setCurrentIndex(1);  // nothing selected: an empty document
        viewer.FileListBox1DblClick();
        QTRY_COMPARE(TestSupport::readAll(record), QByteArray("0\n"));
    }
    qputenv("PATH", oldPath);
}

void FileViewerTest::clipPlaysToItsEndAndIsClosed_data()
{
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("sound") << "sound.wav";
    QTest::newRow("video") << "clip.avi";
    QTest::newRow("MIDI") << "tune.mid";
    // clang-format on
}

void FileViewerTest::clipPlaysToItsEndAndIsClosed()
{
    QFETCH(QString, name);
    TForm9 viewer;
    viewer.show();
    viewer.setDirectory(m_fixtures.path());
    QVERIFY(select(viewer, name));
    QCOMPARE(viewer.TabNB->currentIndex(), 2);
    QCOMPARE(viewer.Label3->text(), m_fixtures.filePath(name).toUpper());
    QVERIFY(viewer.mediaClip() && viewer.mediaClip()->isOpen());
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.mediaClip()->isOpen(), 15000);
    QCOMPARE(viewer.Label3->text(), m_fixtures.filePath(name).toUpper());
}

void FileViewerTest::playerBarCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closes");
    // A command that completes closes the clip; a play pressed again during
    // play only supersedes the first.
    // clang-format off
    QTest::newRow("pause") << "btnPause" << true;
    QTest::newRow("stop") << "btnStop" << true;
    QTest::newRow("next") << "btnNext" << true;
    QTest::newRow("previous") << "btnPrev" << true;
    QTest::newRow("step") << "btnStep" << true;
    QTest::newRow("back") << "btnBack" << true;
    QTest::newRow("play again") << "btnPlay" << false;
    // clang-format on
}

void FileViewerTest::playerBarCommands()
{
    QFETCH(QString, button);
    QFETCH(bool, closes);
    TForm9 viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setDirectory(m_fixtures.path());
    QVERIFY(select(viewer, "long.wav"));
    MediaClip* clip = viewer.mediaClip();
    QTRY_VERIFY_WITH_TIMEOUT(clip->isPlaying(), 10000);
    auto* pressed = viewer.MediaPlayer1->findChild<QToolButton*>(button);
    QVERIFY(pressed);
    QVERIFY(pressed->isEnabled());
    // Clips in files neither record nor eject.
    QVERIFY(!viewer.MediaPlayer1->btnRecord->isEnabled());
    QVERIFY(!viewer.MediaPlayer1->btnEject->isEnabled());
    QSignalSpy reports(clip, &MediaClip::completed);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(clip->isOpen(), !closes);
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.first().first().value<MediaClip::Completion>(), MediaClip::Completion::Superseded);
    if (closes) {
        // Closed: the bar can no longer resume it...
        QCOMPARE(reports.last().first().value<MediaClip::Completion>(), MediaClip::Completion::Successful);
        QVERIFY(!viewer.MediaPlayer1->btnPlay->isEnabled());
        QTest::mouseClick(viewer.MediaPlayer1->btnPlay, Qt::LeftButton);
        QVERIFY(!clip->isOpen());
        // ...and selecting it again plays it again.
        viewer.TabNB->setCurrentIndex(0);
        QVERIFY(select(viewer, "sound.wav"));
        QTRY_VERIFY_WITH_TIMEOUT(clip->isPlaying() || !clip->isOpen(), 10000);
        QCOMPARE(viewer.Label3->text(), m_fixtures.filePath("sound.wav").toUpper());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(clip->isPlaying(), 10000);
    }
    clip->close();
}

void FileViewerTest::aFailingHandlerIsReportedAndTheWindowGoesOn()
{
    TForm9 viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    {
        const TestSupport::FailingHandlers failing(&viewer, QStringLiteral("Out of paper"));
        QTest::mouseClick(viewer.bbClose, Qt::LeftButton);
        QCOMPARE(failing.boxes().size(), 1);
        QCOMPARE(failing.boxes()[0].kind, Dialogs::Kind::ApplicationError);
        QCOMPARE(failing.boxes()[0].text, QStringLiteral("Out of paper."));
    }
    QVERIFY(viewer.isVisible());
    QTest::mouseClick(viewer.bbClose, Qt::LeftButton);
    QVERIFY(!viewer.isVisible());
}

TESSALY_WIDGET_TEST_MAIN(FileViewerTest, QApplication)

#include "FileViewerTest.moc"
