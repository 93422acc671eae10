// Binary files through the document loader once the hex conversion is in the
// registry: what lands in the editor, the progress reports, the text limit.

#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "shell/hex/HexConversion.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

QByteArray binary(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131) ^ (i >> 8));
    return b;
}

// The dump as the conversion makes it, line by line.
QString expectedDump(const QByteArray& data)
{
    QString dump;
    char out[128];
    for (qsizetype at = 0; at < data.size(); at += 16) {
        const int count = int(std::min<qsizetype>(16, data.size() - at));
        const int n = formatHexLine(at, reinterpret_cast<const unsigned char*>(data.constData() + at), count, out);
        dump += QString::fromLatin1(out, n);
    }
    return dump;
}

}  // namespace

class HexLoadingTest : public QObject {
    Q_OBJECT
private slots:
    void binaryFilesReadAsTextUntilTheEntriesAreAdded();
    void dumpIsSavedAsTextWhateverTheExtension();
    void discardedReadReportsProgressAsTheLoadDoes();
    void dumpBeyondTheTextLimitIsRefused();

private:
    QTemporaryDir m_dir;
};

void HexLoadingTest::binaryFilesReadAsTextUntilTheEntriesAreAdded()
{
    // The registry is process-wide: this test runs first and sees it empty.
    const QByteArray data = QByteArray("MZ\x90") + binary(5000);
    const QString exe = m_dir.filePath("tool.exe");
    writeBytes(exe, data);

    DocumentControl control;
    DocumentIO::loadFromFile(control, exe);
    QVERIFY(!control.text().startsWith(u';'));

    AddHexConversions();
    for (const QString name : {"tool.exe", "TOOL.EXE", "lib.obj", "image.Bin"}) {
        writeBytes(m_dir.filePath(name), data);
        std::vector<qint64> progress;
        setReadProgressSink([&](qint64 p) { progress.push_back(p); });
        control.setModified(true);
        DocumentIO::loadFromFile(control, m_dir.filePath(name));
        setReadProgressSink(nullptr);

        QCOMPARE(control.text(), expectedDump(data));
        // The dump's own CR LF become the control's breaks, one line each.
        QCOMPARE(control.document()->blockCount(), int((data.size() + 15) / 16) + 1);
        QVERIFY(!control.isModified());
        QCOMPARE(progress, (std::vector<qint64>{0x1000}));
    }
    writeBytes(m_dir.filePath("plain.dat"), "just text");
    DocumentIO::loadFromFile(control, m_dir.filePath("plain.dat"));
    QCOMPARE(control.text(), QStringLiteral("just text"));
}

void HexLoadingTest::dumpIsSavedAsTextWhateverTheExtension()
{
    const QByteArray data = binary(100);
    writeBytes(m_dir.filePath("in.bin"), data);
    DocumentControl control;
    DocumentIO::loadFromFile(control, m_dir.filePath("in.bin"));
    const QByteArray dump = expectedDump(data).toLatin1();

    DocumentIO::saveToFile(control, m_dir.filePath("out.txt"));
    QCOMPARE(readBytes(m_dir.filePath("out.txt")), dump);
    DocumentIO::saveToFile(control, m_dir.filePath("out.bin"));
    QCOMPARE(readBytes(m_dir.filePath("out.bin")), dump);
}

void HexLoadingTest::discardedReadReportsProgressAsTheLoadDoes()
{
    const QString path = m_dir.filePath("scratch.exe");
    writeBytes(path, binary(3 * 4096 + 5));
    std::vector<qint64> progress;
    std::vector<QString> texts;
    setReadProgressSink([&](qint64 p) {
        progress.push_back(p);
        texts.push_back(readProgressText(p));
    });
    DocumentIO::readDiscarded(path);
    setReadProgressSink(nullptr);
    QCOMPARE(progress, (std::vector<qint64>{0x1000, 0x2000, 0x3000}));
    QCOMPARE(texts.back(), QStringLiteral("Reading...  $03000"));
}

void HexLoadingTest::dumpBeyondTheTextLimitIsRefused()
{
    // 1,600,000 bytes make 100,000 lines of 80 characters: exactly the limit.
    // One byte more adds a line.
    const QString fits = m_dir.filePath("fits.bin");
    const QString tooBig = m_dir.filePath("toobig.bin");
    writeBytes(fits, binary(1'600'000));
    writeBytes(tooBig, binary(1'600'001));

    DocumentControl control;
    DocumentIO::loadFromFile(control, fits);
    QCOMPARE(control.textLength(), 8'000'000);

    control.setText(QStringLiteral("previous"));
    control.setModified(true);
    QString error;
    try {
        DocumentIO::loadFromFile(control, tooBig);
    } catch (const TextLimitError& e) {
        error = e.message();
    }
    QVERIFY2(error.contains(tooBig), qPrintable(error));
    QCOMPARE(control.text(), QStringLiteral("previous"));
    QVERIFY(control.isModified());
}

QTEST_MAIN(HexLoadingTest)
#include "HexLoadingTest.moc"
