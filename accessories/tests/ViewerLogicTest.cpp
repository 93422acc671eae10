// The file viewer's logic without its window: the filter's masks, the text
// page's decoding and bound, and the folder listing with names of any bytes.

#include "accessories/FolderListing.h"
#include "accessories/TextFileLoader.h"
#include "accessories/ViewerFileKinds.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class ViewerLogicTest : public QObject {
    Q_OBJECT

private slots:
    void masks_data();
    void masks();
    void byteOrderMarks_data();
    void byteOrderMarks();
    void largeFileGivesItsFirstPart_data();
    void largeFileGivesItsFirstPart();
    void onlyRegularFilesAreRead();
    void listingKeepsEveryName();
};

namespace {

QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    return QStringEncoder(encoding, QStringConverter::Flag::WriteBom)(text);
}

bool writeRaw(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QStringList names(const QList<FolderEntry>& entries)
{
    QStringList list;
    for (const FolderEntry& entry : entries)
        list << entry.name;
    return list;
}

}  // namespace

void ViewerLogicTest::masks_data()
{
    QTest::addColumn<QStringList>("masks");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    // clang-format off
    QTest::newRow("ending, any case") << QStringList{"*.TXT"} << "notes.txt" << true;
    QTest::newRow("ending, other") << QStringList{"*.TXT"} << "notes.txt.bak" << false;
    QTest::newRow("second mask") << QStringList{"*.BAT", "*.Ini"} << "SYSTEM.INI" << true;
    QTest::newRow("all files take names without a dot") << QStringList{"*.*"} << "README" << true;
    QTest::newRow("star alone") << QStringList{"*"} << ".hidden" << true;
    QTest::newRow("no masks: everything") << QStringList{} << "x" << true;
    QTest::newRow("question mark") << QStringList{"?.DB"} << "a.db" << true;
    QTest::newRow("question mark, two letters") << QStringList{"?.DB"} << "ab.db" << false;
    QTest::newRow("star inside") << QStringList{"RE*ME"} << "readme" << true;
    QTest::newRow("star inside, whole name") << QStringList{"RE*ME"} << "readme.txt" << false;
    QTest::newRow("name without star") << QStringList{"CONFIG.SYS"} << "config.sys" << true;
    QTest::newRow("dot is no wildcard") << QStringList{"*.TXT"} << "notesxtxt" << false;
    QTest::newRow("non-ASCII ending") << QStringList{"*.ÄB"} << "x.äb" << true;
    // clang-format on
}

void ViewerLogicTest::masks()
{
    QFETCH(QStringList, masks);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    const ViewerMasks compiled(masks);
    QCOMPARE(compiled.matches(name), matches);
    QCOMPARE(compiled.matches(name), matches);  // the same object, any number of names
    QCOMPARE(matchesViewerMasks(name, masks), matches);
}

void ViewerLogicTest::byteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString sample = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\r\nline two\rthree");
    const QString shown = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\nline two\nthree");
    // clang-format off
    QTest::newRow("UTF-16 little-endian") << utf16(sample, QStringConverter::Utf16LE) << shown;
    QTest::newRow("UTF-16 big-endian") << utf16(sample, QStringConverter::Utf16BE) << shown;
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + sample.toUtf8() << shown;
    QTest::newRow("UTF-8 without") << sample.toUtf8() << shown;
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80") << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac");
    QTest::newRow("UTF-8 mark on other bytes") << QByteArray("\xEF\xBB\xBF\xE9t\xE9") << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
    QTest::newRow("UTF-16 mark alone") << QByteArray("\xFF\xFE") << QString();
    // clang-format on
}

void ViewerLogicTest::byteOrderMarks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeTextFileBytes(bytes), text);
}

void ViewerLogicTest::largeFileGivesItsFirstPart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytesShown");
    const QByteArray le = utf16(QStringLiteral("ab\ncd\nef"), QStringConverter::Utf16LE);
    const QByteArray be = utf16(QString::fromUtf8("ab\xf0\x9f\x8e\xb5"), QStringConverter::Utf16BE);
    // clang-format off
    QTest::newRow("whole: exactly the bound") << QByteArray("one\ntwo\n") << 8 << "one\ntwo\n" << 8;
    QTest::newRow("cut after the last whole line") << QByteArray("one\ntwo\nthree\n") << 10 << "one\ntwo\n" << 8;
    QTest::newRow("no line end: cut between characters") << QByteArray("ab\xE2\x82\xAC\xE2\x82\xAC") << 6 << QString::fromUtf8("ab\xe2\x82\xac") << 5;
    QTest::newRow("no line end: a four-byte character cut") << QByteArray("a\xF0\x9F\x8E\xB5") << 4 << "a" << 1;
    QTest::newRow("UTF-16 cut after a line") << le << 15 << "ab\ncd\n" << 2 + 6 * 2;
    QTest::newRow("UTF-16 never splits a pair") << be << 8 << "ab" << 6;
    // clang-format on
}

void ViewerLogicTest::largeFileGivesItsFirstPart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bound);
    QFETCH(QString, text);
    QFETCH(int, bytesShown);
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath("big.txt"));
    QVERIFY(writeRaw(path, bytes));
    const std::optional<TextFileContents> contents = loadTextFile(path, bound);
    QVERIFY(contents);
    QCOMPARE(contents->text, text);
    QCOMPARE(contents->bytesShown, bytesShown);
    QCOMPARE(contents->fileSize, bytes.size());
    QCOMPARE(contents->isPart(), bytesShown < bytes.size());
}

void ViewerLogicTest::onlyRegularFilesAreRead()
{
    QTemporaryDir folder;
    const QByteArray fifo = QFile::encodeName(folder.filePath("pipe.txt"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // Opening a FIFO for reading would wait for a writer.
    QVERIFY(!loadTextFile(fifo));
    QVERIFY(!loadTextFile("/dev/zero"));
    QVERIFY(!loadTextFile(QFile::encodeName(folder.path())));
    QVERIFY(!loadTextFile(QFile::encodeName(folder.filePath("missing.txt"))));

    // 300 MB that take no disk: only the bound's worth is read.
    const QString sparse = folder.filePath("sparse.txt");
    QFile file(sparse);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("first line\n") > 0);
    QVERIFY(file.resize(300 * 1024 * 1024));
    file.close();
    const std::optional<TextFileContents> part = loadTextFile(QFile::encodeName(sparse));
    QVERIFY(part);
    QVERIFY(part->isPart());
    QCOMPARE(part->fileSize, 300 * 1024 * 1024);
    // The first line lies far before the bound: the rest of the part is one long line, kept.
    QCOMPARE(part->bytesShown, TextFileShownBytes);
    QVERIFY(part->text.startsWith(QStringLiteral("first line\n")));
    QCOMPARE(partNote(*part), QStringLiteral("first 16 MB of 300 MB shown"));
}

void ViewerLogicTest::listingKeepsEveryName()
{
    QTemporaryDir folder;
    const QByteArray root = QFile::encodeName(folder.path());
    const QByteArray latin1Name = "caf\xE9.txt";  // Windows-1252 bytes: no UTF-8
    for (const QByteArray& name : {latin1Name, QByteArray("b.TXT"), QByteArray("A.txt"), QByteArray(".hidden"),
                                   QByteArray("\xC3\xA9t\xC3\xA9.txt")})
        QVERIFY(writeRaw(nativeChild(root, name), "x"));
    QVERIFY(QDir().mkpath(folder.filePath("Sub")));
    QVERIFY(QDir().mkpath(folder.filePath("a sub")));
    QVERIFY(::mkdir(nativeChild(root, "bad\xFF").constData(), 0755) == 0);
    QCOMPARE(::mkfifo(nativeChild(root, "pipe").constData(), 0600), 0);
    QVERIFY(QFile::link(folder.filePath("Sub"), folder.filePath("link to sub")));
    QVERIFY(QFile::link(folder.filePath("A.txt"), folder.filePath("link.txt")));
    QVERIFY(QFile::link(folder.filePath("nowhere"), folder.filePath("dangling.txt")));

    const FolderListing listing = listFolder(root);
    QVERIFY(listing.readable);
    QCOMPARE(names(listing.files), (QStringList{"A.txt", "b.TXT", QString::fromUtf8("caf\xef\xbf\xbd.txt"), "link.txt",
                                                QString::fromUtf8("\xc3\xa9t\xc3\xa9.txt")}));
    QCOMPARE(names(listing.folders),
             (QStringList{"a sub", QString::fromUtf8("bad\xef\xbf\xbd"), "link to sub", "Sub"}));
    const FolderEntry& latin1 = listing.files.at(2);
    QCOMPARE(latin1.nativeName, latin1Name);
    QVERIFY(!latin1.decodes());
    QVERIFY(listing.files.at(4).decodes());
    // The bytes kept open the file that Qt's names cannot reach.
    const std::optional<TextFileContents> contents = loadTextFile(nativeChild(root, latin1.nativeName));
    QVERIFY(contents);
    QCOMPARE(contents->text, QStringLiteral("x"));
    QVERIFY(!QFile::exists(folder.path() + u'/' + latin1.name));

    QVERIFY(!listFolder(nativeChild(root, "missing")).readable);
}

QTEST_GUILESS_MAIN(ViewerLogicTest)
#include "ViewerLogicTest.moc"
