// The file viewer's browser and text page on folders and files that used to
// freeze it or stay out of reach: a listing that takes long, names whose bytes
// are not UTF-8, UTF-16 text, a text file larger than the page shows; and the
// program's current folder, which browsing leaves alone.

#include "accessories/FileViewer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/IniFile.h"
#include "platform/system/ProgramStarter.h"
#include "testing/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <future>

#include <fcntl.h>
#include <unistd.h>

class FileViewerBrowsingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void largeFolderIsListedOnAWorker();
    void namesOfAnyBytesAreListedAndRead();
    void utf16TextIsShown_data();
    void utf16TextIsShown();
    void largeTextFileShowsItsFirstPart();
    void browsingLeavesTheCurrentFolderAlone();
    void startsInTheFolderItLastShowed();

private:
    static bool select(TForm9& viewer, const QString& name);
    QTemporaryDir m_settings;
    QStringList m_notices;
};

namespace {

bool writeRaw(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

class RecordingStarter final : public ProgramStarter {
public:
    QStringList started;
    QString find(const QString& name) override { return "/usr/bin/" + name; }
    bool start(const QString& program, const QStringList& arguments) override
    {
        started << program + u' ' + arguments.join(u' ');
        return true;
    }
};

}  // namespace

void FileViewerBrowsingTest::init()
{
    setSettingsFilePathForTesting(m_settings.filePath("tessaly.ini"));
    QFile::remove(m_settings.filePath("tessaly.ini"));
    m_notices.clear();
    Dialogs::setResponder([this](const Dialogs::Request& request) {
        m_notices << request.text;
        return Dialogs::Answer::Ok;
    });
}

void FileViewerBrowsingTest::cleanup()
{
    setFolderListerForTesting({});
    setProgramStarter(nullptr);
    Dialogs::setResponder(nullptr);
}

bool FileViewerBrowsingTest::select(TForm9& viewer, const QString& name)
{
    const QList<QListWidgetItem*> items = viewer.FileListBox1->findItems(name, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    viewer.FileListBox1->clearSelection();
    items.first()->setSelected(true);
    return true;
}

void FileViewerBrowsingTest::largeFolderIsListedOnAWorker()
{
    QTemporaryDir folder;
    for (const char* name : {"one.txt", "two.txt", "three.bmp"})
        QVERIFY(TestSupport::writeFile(folder.filePath(name), "x"));
    // A listing that takes until the test lets it end, as a huge or slow folder does.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> listings = 0;
    std::atomic<bool> onGuiThread = false;
    QThread* const gui = QThread::currentThread();
    setFolderListerForTesting([&, released](const QByteArray& native) {
        ++listings;
        onGuiThread = QThread::currentThread() == gui;
        released.wait();
        return listFolder(native);
    });

    TForm9 viewer;  // lists "/" on its way up, and is not held up by it
    QTRY_VERIFY(viewer.isListing());
    viewer.setDirectory(folder.path());
    QVERIFY(viewer.isListing());
    QCOMPARE(viewer.directory(), folder.path());
    QCOMPARE(viewer.DirectoryListBox1->currentItem()->text(), QFileInfo(folder.path()).fileName());
    QCOMPARE(viewer.FileListBox1->count(), 0);
    // The window goes on meanwhile: its timers fire, a filter can be chosen.
    bool ticked = false;
    QTimer::singleShot(10, &viewer, [&] { ticked = true; });
    QTRY_VERIFY(ticked);
    viewer.FilterComboBox1->setCurrentIndex(viewer.FilterComboBox1->count() - 1);  // "All Files"

    release.set_value();
    QTRY_VERIFY(!viewer.isListing());
    QVERIFY(!onGuiThread);
    QCOMPARE(itemTexts(viewer.FileListBox1), (QStringList{"one.txt", "three.bmp", "two.txt"}));
    // Choosing another filter filters what was listed: the folder is not read again.
    const int read = listings;
    viewer.FilterComboBox1->setCurrentIndex(0);  // "Text Files"
    QCOMPARE(itemTexts(viewer.FileListBox1), (QStringList{"one.txt", "two.txt"}));
    QCOMPARE(int(listings), read);
}

void FileViewerBrowsingTest::namesOfAnyBytesAreListedAndRead()
{
    QTemporaryDir folder;
    const QByteArray native = QFile::encodeName(folder.path()) + "/caf\xE9.txt";  // Windows-1252 bytes
    QVERIFY(writeRaw(native, "written under a Windows-1252 name\n"));
    QVERIFY(TestSupport::writeFile(folder.filePath("plain.txt"), "plain\n"));
    RecordingStarter starter;
    setProgramStarter(&starter);

    TForm9 viewer;
    viewer.setDirectory(folder.path());
    QTRY_VERIFY(!viewer.isListing());
    const QString shown = QString::fromUtf8("caf\xef\xbf\xbd.txt");
    QCOMPARE(itemTexts(viewer.FileListBox1), (QStringList{shown, "plain.txt"}));
    QVERIFY(select(viewer, shown));
    QCOMPARE(viewer.selectedNativePath(), native);
    QTRY_VERIFY(!viewer.isReadingText());
    QCOMPARE(viewer.Memo1->toPlainText(), QStringLiteral("written under a Windows-1252 name\n"));
    QCOMPARE(viewer.Label1->text(), (folder.path() + u'/' + shown).toUpper());

    // The editor takes its file's name as UTF-8 text: this one it cannot be given.
    viewer.FileListBox1DblClick();
    QCOMPARE(starter.started, QStringList());
    QCOMPARE(m_notices, QStringList{"The name of " + folder.path() + u'/' + shown +
                                    " is not valid UTF-8: the editor cannot be given it."});
    QVERIFY(select(viewer, "plain.txt"));
    viewer.FileListBox1DblClick();
    QCOMPARE(starter.started.size(), 1);
    QVERIFY(starter.started.first().endsWith(u' ' + folder.filePath("plain.txt")));
}

void FileViewerBrowsingTest::utf16TextIsShown_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("mark");  // iconv writes none for an encoding that names its byte order
    // clang-format off
    QTest::newRow("UTF-16 as iconv writes it") << "UTF-16" << QByteArray();
    QTest::newRow("UTF-16 little-endian") << "UTF-16LE" << QByteArray("\xFF\xFE");
    QTest::newRow("UTF-16 big-endian") << "UTF-16BE" << QByteArray("\xFE\xFF");
    // clang-format on
}

void FileViewerBrowsingTest::utf16TextIsShown()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, mark);
    QTemporaryDir folder;
    const QString text = QString::fromUtf8(
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x82\xac\r\nsecond line \xf0\x9f\x8e\xb5\r\n");
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), encoding});
    QVERIFY(iconv.waitForStarted());
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    QVERIFY(iconv.waitForFinished());
    const QByteArray bytes = mark + iconv.readAllStandardOutput();
    QVERIFY(bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"));
    QVERIFY(TestSupport::writeFile(folder.filePath("wide.txt"), bytes));

    TForm9 viewer;
    viewer.setDirectory(folder.path());
    QTRY_VERIFY(!viewer.isListing());
    QVERIFY(select(viewer, "wide.txt"));
    QTRY_VERIFY(!viewer.isReadingText());
    QCOMPARE(viewer.Memo1->toPlainText(), QString(text).replace("\r\n", "\n"));
}

void FileViewerBrowsingTest::largeTextFileShowsItsFirstPart()
{
    QTemporaryDir folder;
    const QByteArray line = "a line of the large file, numbered as it goes: ";
    QByteArray bytes;
    for (int i = 0; bytes.size() < 20 * 1024 * 1024; ++i)
        bytes += line + QByteArray::number(i) + '\n';
    QVERIFY(TestSupport::writeFile(folder.filePath("large.txt"), bytes));

    TForm9 viewer;
    viewer.setDirectory(folder.path());
    QTRY_VERIFY(!viewer.isListing());
    QVERIFY(select(viewer, "large.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.isReadingText(), 20000);
    const QString shown = viewer.Memo1->toPlainText();
    QVERIFY(shown.size() <= TextFileShownBytes);
    QVERIFY(shown.size() > TextFileShownBytes - 100);
    QVERIFY(shown.endsWith(u'\n'));  // whole lines only
    QVERIFY(QString::fromLatin1(bytes).startsWith(shown));
    QCOMPARE(viewer.Label1->text(), folder.filePath("large.txt").toUpper() + " - first 16 MB of 20 MB shown");
}

void FileViewerBrowsingTest::browsingLeavesTheCurrentFolderAlone()
{
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath("inner")));
    const QString before = QDir::currentPath();
    {
        TForm9 viewer;
        viewer.show();
        viewer.setDirectory(folder.path());
        viewer.setDirectory(folder.filePath("inner"));
        QCOMPARE(QDir::currentPath(), before);
        viewer.close();
    }
    QCOMPARE(QDir::currentPath(), before);
}

void FileViewerBrowsingTest::startsInTheFolderItLastShowed()
{
    QTemporaryDir folder;
    const QString last = folder.filePath("last seen");
    QVERIFY(QDir().mkpath(last));
    {
        TForm9 viewer;
        QCOMPARE(viewer.directory(), QStringLiteral("/"));  // nothing kept yet
        viewer.show();
        viewer.setDirectory(last);
        viewer.close();
    }
    QCOMPARE(IniFile(settingsFilePath()).readString("Viewer", "Folder", QString()), last);
    {
        TForm9 viewer;
        QCOMPARE(viewer.directory(), last);
    }
    QVERIFY(QDir(last).removeRecursively());
    TForm9 viewer;
    QCOMPARE(viewer.directory(), QStringLiteral("/"));
}

TESSALY_WIDGET_TEST_MAIN(FileViewerBrowsingTest, QApplication)
#include "FileViewerBrowsingTest.moc"
