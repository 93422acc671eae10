// The in-place save's kept copies: a save that fails part of the way leaves
// one, the next start finds it and tells whether it still matters, and it is
// put back or dropped. Saves that are killed are tried in the loader's test.

#include "platform/Errors.h"
#include "platform/document/docio/InPlaceSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <memory>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TessalyError& e) {
        return e.message();
    }
    return QString();
}

const QByteArray kOld = "the old words\n";
const QByteArray kNew(1'000'000, 'n');

}  // namespace

class InPlaceSaveTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void writesInPlaceAndKeepsNothingAfterwards();
    void interruptedSaveIsFoundAndPutBack_data();
    void interruptedSaveIsFoundAndPutBack();
    void aSaveStillRunningIsLeftAlone();
    void aCopyWithoutItsNoteWasNeverNeeded();
    void noPlaceForTheCopyWritesNothing();

private:
    // Writes kNew over kOld and has the file refuse more than 64 KB, as a
    // full disk would: the save fails part of the way.
    void failPartOfTheWay();
    QString target() const { return m_dir->filePath("notes.txt"); }
    QStringList kept() const { return QDir(InPlaceSave::keptCopiesFolder()).entryList(QDir::Files); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void InPlaceSaveTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_STATE_HOME", m_dir->filePath("state").toLocal8Bit());
    QVERIFY(writeBytes(target(), kOld));
}

void InPlaceSaveTest::cleanup()
{
    qunsetenv("XDG_STATE_HOME");
}

void InPlaceSaveTest::failPartOfTheWay()
{
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = errorOf([&] { InPlaceSave::write(target(), kNew); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QCOMPARE(error, QStringLiteral("Failed to Save Stream"));
    QCOMPARE(readBytes(target()), kNew.left(64 * 1024));
}

void InPlaceSaveTest::writesInPlaceAndKeepsNothingAfterwards()
{
    struct stat old {};
    QCOMPARE(::stat(QFile::encodeName(target()).constData(), &old), 0);
    InPlaceSave::write(target(), "short");
    QCOMPARE(readBytes(target()), QByteArray("short"));
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(target()).constData(), &now), 0);
    QCOMPARE(now.st_ino, old.st_ino);
    QCOMPARE(kept(), QStringList());
    QVERIFY(InPlaceSave::leftovers().empty());
}

void InPlaceSaveTest::interruptedSaveIsFoundAndPutBack_data()
{
    QTest::addColumn<QString>("fileAfterwards");  // what happens to the file before the next start
    QTest::addColumn<bool>("offered");
    // clang-format off
    QTest::newRow("left cut short: offered, put back") << "as left" << true;
    QTest::newRow("gone: offered, made again") << "removed" << true;
    QTest::newRow("the new content whole: nothing to offer") << "new" << false;
    QTest::newRow("the old content again: nothing to offer") << "old" << false;
    // clang-format on
}

void InPlaceSaveTest::interruptedSaveIsFoundAndPutBack()
{
    QFETCH(QString, fileAfterwards);
    QFETCH(bool, offered);
    failPartOfTheWay();
    QCOMPARE(kept().size(), 2);  // the copy and its note
    if (fileAfterwards == "removed")
        QVERIFY(QFile::remove(target()));
    else if (fileAfterwards == "new")
        QVERIFY(writeBytes(target(), kNew));
    else if (fileAfterwards == "old")
        QVERIFY(writeBytes(target(), kOld));

    const std::vector<InPlaceSave::Leftover> found = InPlaceSave::leftovers();
    QCOMPARE(found.size(), size_t(offered ? 1 : 0));
    if (offered) {
        QCOMPARE(found[0].file, target());
        InPlaceSave::restore(found[0]);
        QCOMPARE(readBytes(target()), kOld);
    }
    QCOMPARE(kept(), QStringList());
    QVERIFY(InPlaceSave::leftovers().empty());
}

void InPlaceSaveTest::aSaveStillRunningIsLeftAlone()
{
    failPartOfTheWay();
    const QStringList copies = QDir(InPlaceSave::keptCopiesFolder()).entryList({"*.copy"});
    QCOMPARE(copies.size(), 1);
    // The writer of a running save holds its copy locked.
    const int fd = ::open(QFile::encodeName(InPlaceSave::keptCopiesFolder() + "/" + copies[0]).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    QVERIFY(InPlaceSave::leftovers().empty());
    QCOMPARE(kept().size(), 2);
    ::close(fd);
    QCOMPARE(InPlaceSave::leftovers().size(), size_t(1));
}

void InPlaceSaveTest::aCopyWithoutItsNoteWasNeverNeeded()
{
    // Killed while the copy was made: the file was not touched yet.
    QVERIFY(QDir().mkpath(InPlaceSave::keptCopiesFolder()));
    QVERIFY(writeBytes(InPlaceSave::keptCopiesFolder() + "/00000000000001-0000000000000001.copy", "half"));
    QVERIFY(writeBytes(InPlaceSave::keptCopiesFolder() + "/00000000000001-0000000000000001.note.part", "ha"));
    QVERIFY(InPlaceSave::leftovers().empty());
    QCOMPARE(kept(), QStringList());
    QCOMPARE(readBytes(target()), kOld);
}

void InPlaceSaveTest::noPlaceForTheCopyWritesNothing()
{
    // A state folder that cannot be made, whoever runs the test.
    qputenv("XDG_STATE_HOME", "/dev/null/state");
    const QString error = errorOf([&] { InPlaceSave::write(target(), kNew); });
    QVERIFY2(error.contains(target()) && error.contains("/dev/null/state/tessaly/kept"), qPrintable(error));
    QCOMPARE(readBytes(target()), kOld);
}

QTEST_GUILESS_MAIN(InPlaceSaveTest)
#include "InPlaceSaveTest.moc"
