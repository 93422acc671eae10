// The hex dump conversion on its own: the line format, the reading protocol
// and the progress reports.

#include "shell/hex/HexConversion.h"

#include <QBuffer>
#include <QTest>

#include <vector>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

QByteArray sequence(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 37 + 11);
    return b;
}

QString line(qint64 offset, const QByteArray& data)
{
    char out[128];
    const int n =
        formatHexLine(offset, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), out);
    if (int(std::strlen(out)) != n || n != hexLineLength(offset, int(data.size())))
        return QStringLiteral("(length mismatch)");
    return QString::fromLatin1(out, n);
}

struct Dump {
    QStringList lines;
    std::vector<qint64> progress;
};

Dump dumpOf(const QByteArray& data, int bufferSize = TConversion::MinimumBufferSize)
{
    Dump dump;
    setReadProgressSink([&](qint64 position) { dump.progress.push_back(position); });
    QByteArray copy = data;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    THexConversion conversion;
    std::vector<char> buffer(bufferSize);
    for (int n; (n = conversion.ConvertRead(stream, buffer.data(), bufferSize)) > 0;)
        dump.lines << QString::fromLatin1(buffer.data(), n);
    setReadProgressSink(nullptr);
    return dump;
}

}  // namespace

class HexConversionTest : public QObject {
    Q_OBJECT
private slots:
    void workedExampleGivesTwoLines();
    void fullLineHasItsColumnsInPlace();
    void widerOffsetsShiftTheColumns_data();
    void widerOffsetsShiftTheColumns();
    void onlyPrintableAsciiShowsAsItself();
    void smallBuffersGetNothing();
    void fileSizesGiveLinesAndProgress_data();
    void fileSizesGiveLinesAndProgress();
    void progressTextHasAtLeastFiveUpperCaseDigits_data();
    void progressTextHasAtLeastFiveUpperCaseDigits();
};

void HexConversionTest::workedExampleGivesTwoLines()
{
    const Dump dump = dumpOf(bytes({0x4D, 0x5A, 0x90, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00,
                                    0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xB8, 0x00, 0x00, 0x00}));
    QCOMPARE(dump.lines.size(), 2);
    QCOMPARE(dump.lines[0],
             QStringLiteral(";00000  4D 5A 90 00  03 00 00 00  04 00 00 00  FF FF 00 00    MZ..............\r\n"));
    QCOMPARE(dump.lines[0].size(), 80);
    QCOMPARE(dump.lines[1], QStringLiteral(";00010  B8 00 00 00  ") + QString(41, u' ') + QStringLiteral("....\r\n"));
    QCOMPARE(dump.lines[1].size(), 68);
    QVERIFY(dump.progress.empty());
}

void HexConversionTest::fullLineHasItsColumnsInPlace()
{
    const QString l = line(0xABCDE, sequence(16));
    // Columns counted from 1.
    auto col = [&](int from, int to) { return l.mid(from - 1, to - from + 1); };
    QCOMPARE(l.size(), 80);
    QCOMPARE(col(1, 1), QStringLiteral(";"));
    QCOMPARE(col(2, 6), QStringLiteral("ABCDE"));
    QCOMPARE(col(7, 8), QStringLiteral("  "));
    for (int group = 0; group < 4; ++group) {
        const int start = 9 + 13 * group;
        const QString g = col(start, start + 12);
        QCOMPARE(g.size(), 13);
        QCOMPARE(g.mid(2, 1) + g.mid(5, 1) + g.mid(8, 1) + g.mid(11, 2), QStringLiteral("     "));
        for (int b = 0; b < 4; ++b) {
            const auto value = quint8(sequence(16)[group * 4 + b]);
            QCOMPARE(g.mid(3 * b, 2), QStringLiteral("%1").arg(value, 2, 16, QChar(u'0')).toUpper());
        }
    }
    QCOMPARE(col(61, 62), QStringLiteral("  "));
    QCOMPARE(col(79, 80), QStringLiteral("\r\n"));
    QCOMPARE(col(63, 78).size(), 16);
}

void HexConversionTest::widerOffsetsShiftTheColumns_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("charactersAt");  // 1-based column of the first character
    QTest::addColumn<int>("length");
    // clang-format off
    QTest::newRow("largest 5-digit") << qint64(0xFFFF0) << 16 << ";FFFF0  " << 63 << 80;
    QTest::newRow("6 digits") << qint64(0x100000) << 16 << ";100000  " << 63 << 80;
    QTest::newRow("7 digits") << qint64(0x1000000) << 16 << ";1000000  " << 63 << 80;
    QTest::newRow("8 digits") << qint64(0x10000000) << 16 << ";10000000  " << 64 << 81;
    QTest::newRow("9 digits") << qint64(0x100000000) << 16 << ";100000000  " << 65 << 82;
    QTest::newRow("7 digits, short line") << qint64(0xABCDEF0) << 3 << ";ABCDEF0  " << 63 << 67;
    QTest::newRow("8 digits, short line") << qint64(0xFEDCBA90) << 1 << ";FEDCBA90  " << 63 << 65;
    // clang-format on
}

void HexConversionTest::widerOffsetsShiftTheColumns()
{
    QFETCH(qint64, offset);
    QFETCH(int, count);
    QFETCH(QString, prefix);
    QFETCH(int, charactersAt);
    QFETCH(int, length);
    const QByteArray data(count, 'A');
    const QString l = line(offset, data);
    QVERIFY2(l.startsWith(prefix), qPrintable(l));
    QCOMPARE(l.size(), length);
    QCOMPARE(l.mid(charactersAt - 1, count), QString(count, u'A'));
    QCOMPARE(l.at(charactersAt - 2), QChar(u' '));
}

void HexConversionTest::onlyPrintableAsciiShowsAsItself()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const Dump dump = dumpOf(all);
    QCOMPARE(dump.lines.size(), 16);
    QString shown;
    QString hex;
    for (const QString& l : dump.lines) {
        QCOMPARE(l.size(), 80);
        shown += l.mid(62, 16);
        hex += l.mid(8, 52).simplified() + u' ';
    }
    for (int b = 0; b < 256; ++b) {
        const QChar expected = (b >= 0x20 && b <= 0x7E) ? QChar(b) : QChar(u'.');
        QVERIFY2(shown.at(b) == expected, qPrintable(QStringLiteral("byte %1").arg(b, 2, 16)));
        QCOMPARE(hex.mid(3 * b, 2), QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper());
    }
    QCOMPARE(shown.at(0x20), QChar(u' '));
    QCOMPARE(shown.at(0x7E), QChar(u'~'));
    QCOMPARE(shown.at(0x7F), QChar(u'.'));
    QCOMPARE(dump.lines[0].left(8), QStringLiteral(";00000  "));
    QCOMPARE(dump.lines[15].left(8), QStringLiteral(";000F0  "));
}

void HexConversionTest::smallBuffersGetNothing()
{
    QByteArray data = sequence(40);
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    THexConversion conversion;
    char buffer[83];
    QCOMPARE(conversion.ConvertRead(stream, buffer, 82), 0);
    QCOMPARE(stream.pos(), qint64(0));
    QCOMPARE(conversion.ConvertRead(stream, buffer, 83), 80);
    QCOMPARE(buffer[80], '\0');
    QCOMPARE(stream.pos(), qint64(16));
}

void HexConversionTest::fileSizesGiveLinesAndProgress_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lastLength");
    QTest::addColumn<QList<qint64>>("progress");
    // clang-format off
    QTest::newRow("empty") << 0 << 0 << 0 << QList<qint64>{};
    QTest::newRow("16 bytes") << 16 << 1 << 80 << QList<qint64>{};
    QTest::newRow("4095 bytes") << 4095 << 256 << 79 << QList<qint64>{};
    QTest::newRow("4096 bytes") << 4096 << 256 << 80 << QList<qint64>{0x1000};
    QTest::newRow("8193 bytes") << 8193 << 513 << 65 << QList<qint64>{0x1000, 0x2000};
    // clang-format on
}

void HexConversionTest::fileSizesGiveLinesAndProgress()
{
    QFETCH(int, size);
    QFETCH(int, lines);
    QFETCH(int, lastLength);
    QFETCH(QList<qint64>, progress);
    const Dump dump = dumpOf(sequence(size));
    QCOMPARE(dump.lines.size(), lines);
    if (lines > 0)
        QCOMPARE(dump.lines.constLast().size(), lastLength);
    QCOMPARE(QList<qint64>(dump.progress.begin(), dump.progress.end()), progress);
    // The report comes with the line that reaches the position.
    if (size == 4096)
        QCOMPARE(dump.lines.constLast().left(8), QStringLiteral(";00FF0  "));
}

void HexConversionTest::progressTextHasAtLeastFiveUpperCaseDigits_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("first step") << qint64(0x1000) << "Reading...  $01000";
    QTest::newRow("8192") << qint64(8192) << "Reading...  $02000";
    QTest::newRow("letters") << qint64(0xFF000) << "Reading...  $FF000";
    QTest::newRow("six digits") << qint64(0xABC000) << "Reading...  $ABC000";
    QTest::newRow("beyond 4 GB") << qint64(0x100000000) << "Reading...  $100000000";
    // clang-format on
}

void HexConversionTest::progressTextHasAtLeastFiveUpperCaseDigits()
{
    QFETCH(qint64, position);
    QFETCH(QString, text);
    QCOMPARE(readProgressText(position), text);
}

QTEST_GUILESS_MAIN(HexConversionTest)
#include "HexConversionTest.moc"
