// The Paradox reader's own cases: the field types of tables the Paradox
// library writes, BCD, HP Roman-8, times out of every range, a last block
// ending short, blob pointers and headers spoilt the way fuzzed inputs were.

#include "TableFilesTest.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace TableFilesTest {

namespace {

// The first record of a fixture's first data block, right after the header.
qsizetype firstRecord(const QByteArray& table)
{
    return qFromLittleEndian<quint16>(table.constData() + 0x02) + 6;
}

// A double as a Paradox number field holds it.
QByteArray paradoxDouble(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bits = std::signbit(value) ? ~bits : bits | (quint64(1) << 63);
    QByteArray bytes(8, '\0');
    qToBigEndian(bits, bytes.data());
    return bytes;
}

}  // namespace

void ParadoxTablesTest::peopleTableOfEachFieldType()
{
    const std::optional<TableFiles::Table> table = read(fixture("people.db"));
    QVERIFY(table);
    QCOMPARE(table->fields.size(), 5);
    QCOMPARE(table->records.size(), 2);
    QCOMPARE(table->records[1][0].toString(), QStringLiteral("Béla"));
    QCOMPARE(table->records[1][1].toString(), QStringLiteral("-3"));
    QCOMPARE(table->records[1][2].toString(), QStringLiteral("1000.25"));
    QCOMPARE(table->records[0][3].typeId(), QMetaType::QDate);
    QCOMPARE(table->records[0][4].toBool(), true);
    QCOMPARE(table->records[1][4].toBool(), false);
}

// The fixture's first data block was emptied by deleting its 55 rows; the
// block stays in the chain, before the one with the five rows left.
void ParadoxTablesTest::rowsLeftAfterDeletions()
{
    const std::optional<TableFiles::Table> table = read(fixture("after-deletions.db"));
    QVERIFY(table);
    QCOMPARE(table->records.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(table->records[i][0].toString(), QStringLiteral("row %1").arg(55 + i));
        QCOMPARE(table->records[i][1].toString(), QString::number(55 + i));
        QCOMPARE(table->records[i][4].toBool(), (55 + i) % 2 == 1);
    }
}

void ParadoxTablesTest::bcdNumbers()
{
    const std::optional<TableFiles::Table> table = read(fixture("bcd.db"));
    QVERIFY(table);
    QCOMPARE(table->fields.value(0).kind, TableFiles::FieldKind::Number);
    QCOMPARE(table->records.size(), 3);
    QCOMPARE(table->records[0][0].toString(), QStringLiteral("1234.56"));
    QCOMPARE(table->records[1][0].toString(), QStringLiteral("-0.05"));
    QVERIFY(table->records[2][0].isNull());
}

void ParadoxTablesTest::romanEightText()
{
    const std::optional<TableFiles::Table> table = read(fixture("roman8.db"));
    QVERIFY(table);
    QCOMPARE(table->records.value(0).value(0).toString(), QStringLiteral("café çû"));
}

// times.db holds 13:45:30.250 and 29 February 2024 at that time; its
// timestamp spoilt with what no clock holds is empty, not undefined.
void ParadoxTablesTest::timesAndTimestamps_data()
{
    QTest::addColumn<bool>("rewrite");
    QTest::addColumn<double>("stamp");
    QTest::addColumn<QDateTime>("shown");
    const double infinity = std::numeric_limits<double>::infinity();
    // clang-format off
    QTest::newRow("as written") << false << 0.0 << QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 250));
    QTest::newRow("the first millisecond of year 1") << true << 86'400'000.0 << QDateTime(QDate(1, 1, 1), QTime(0, 0));
    QTest::newRow("NaN") << true << std::nan("") << QDateTime();
    QTest::newRow("NaN with its sign bit set") << true << -std::nan("") << QDateTime();
    QTest::newRow("1e306") << true << 1e306 << QDateTime();
    QTest::newRow("-1e306") << true << -1e306 << QDateTime();
    QTest::newRow("infinity") << true << infinity << QDateTime();
    QTest::newRow("before year 1") << true << 1.0 << QDateTime();
    QTest::newRow("after year 9999") << true << 3'652'060.0 * 86'400'000.0 << QDateTime();
    // clang-format on
}

void ParadoxTablesTest::timesAndTimestamps()
{
    QFETCH(bool, rewrite);
    QFETCH(double, stamp);
    QFETCH(QDateTime, shown);
    QByteArray table = bytesOf(fixture("times.db"));
    if (rewrite)
        table.replace(firstRecord(table) + 4, 8, paradoxDouble(stamp));  // after AT, a long
    const QString path = m_scratch.filePath(QStringLiteral("times.db"));
    QVERIFY(write(path, table));
    const std::optional<TableFiles::Table> read = TableFiles::readTable(path);
    QVERIFY(read);
    QCOMPARE(read->records.value(0).value(0), QVariant(QTime(13, 45, 30, 250)));
    const QVariant seen = read->records.value(0).value(1);
    if (shown.isValid())
        QCOMPARE(seen, QVariant(shown));
    else
        QVERIFY2(seen.isNull(), qPrintable(seen.toString()));
}

// blocks.db: 975 records of 24 bytes in blocks of 2 KB, the last block's 40
// records in its first kilobyte. Programs leave off such a block's unused
// end; records cut off are another matter.
void ParadoxTablesTest::lastBlockEndingShortOfItsSize_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("records");
    // clang-format off
    QTest::newRow("whole") << 0 << 975;
    QTest::newRow("1,024 bytes short") << 1024 << 975;
    QTest::newRow("short into its records") << 1500 << -1;
    QTest::newRow("a block and more short") << 2048 + 1024 << -1;
    // clang-format on
}

void ParadoxTablesTest::lastBlockEndingShortOfItsSize()
{
    QFETCH(int, cut);
    QFETCH(int, records);
    const QByteArray table = bytesOf(fixture("blocks.db"));
    QCOMPARE(table.size() % 2048, 0);
    const QString path = m_scratch.filePath(QStringLiteral("blocks.db"));
    QVERIFY(write(path, table.left(table.size() - cut)));
    const std::optional<TableFiles::Table> read = TableFiles::readTable(path);
    if (records < 0) {
        QVERIFY(!read);
        return;
    }
    QVERIFY(read);
    QCOMPARE(read->records.size(), records);
    QCOMPARE(read->records.last().value(0).toString(), QStringLiteral("row 974"));
}

// The NOTES field of family.db's first record points into a shared block of
// the .MB; spoilt, each pointer leads nowhere the reader follows.
void ParadoxTablesTest::blobPointersLeadingOutsideAreRefused_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("bytes");
    // clang-format off
    QTest::newRow("as written") << -1 << QByteArray();
    QTest::newRow("index past the 64 of a block") << 10 << QByteArray("\x40", 1);
    QTest::newRow("block past the file's end") << 12 << QByteArray("\x7f", 1);
    QTest::newRow("a block of its own where there is a shared one") << 10 << QByteArray("\xff", 1);
    QTest::newRow("length of 4 GB") << 14 << QByteArray("\xff\xff\xff\xff", 4);
    QTest::newRow("length other than the block's entry") << 14 << QByteArray("\x19\x00\x00\x00", 4);
    QTest::newRow("the header block") << 10 << QByteArray("\x00\x00\x00\x00", 4);
    // clang-format on
}

void ParadoxTablesTest::blobPointersLeadingOutsideAreRefused()
{
    QFETCH(int, at);
    QFETCH(QByteArray, bytes);
    const QByteArray table = bytesOf(fixture("family.db"));
    const QByteArray blobs = bytesOf(fixture("family.mb"));
    // NAME 20, COUNT 4, PRICE 8, BORN 4, OK 1, then NOTES: 10 bytes of
    // leader and the pointer.
    QByteArray field = table.mid(firstRecord(table) + 37, 20);
    QCOMPARE(field.left(10), QByteArray("memo of An"));
    if (at < 0) {
        QCOMPARE(TableFiles::paradoxBlobAt(blobs, field), std::optional<QByteArray>("memo of Anna\nsecond line"));
        return;
    }
    field.replace(at, bytes.size(), bytes);
    QVERIFY(!TableFiles::paradoxBlobAt(blobs, field));
}

// Each row spoils people.db in one place the way a fuzzed input did: pxlib,
// handed such a file, spins for minutes (the test then times out), or reads
// wild memory (the test crashes). The reader refuses them at once.
void ParadoxTablesTest::headersThatWouldHangOrCrashTheLibraryAreRefused_data()
{
    QTest::addColumn<int>("spoil");
    // clang-format off
    QTest::newRow("data block chain loops") << 0;
    QTest::newRow("table marked encrypted") << 1;
    QTest::newRow("table with the key in the first part of the header") << 4;
    // The library reads every block the header counts, far past the file's end.
    QTest::newRow("header counting more blocks than the file holds") << 6;
    // The library reads 65,535 field names byte by byte past the end of the
    // file, for about ten seconds.
    QTest::newRow("header counting more fields than it holds") << 9;
    // The library leaves the key of these unread and decrypts with garbage.
    QTest::newRow("file version no program writes") << 10;
    QTest::newRow("Paradox 3 header pointing to a second part it lacks") << 11;
    // The library reads such records from past the block's end.
    QTest::newRow("block claiming more records than it holds") << 12;
    // The library copies the name as a C string, past the end of its buffer.
    QTest::newRow("table name without its ending zero") << 13;
    // clang-format on
}

void ParadoxTablesTest::headersThatWouldHangOrCrashTheLibraryAreRefused()
{
    QFETCH(int, spoil);
    QByteArray bytes = bytesOf(fixture("people.db"));
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    // The fixture's data begins with block 1 right after the header.
    const quint16 headerSize = qFromLittleEndian<quint16>(data + 0x02);
    QCOMPARE(qFromLittleEndian<quint16>(data + 0x0E), quint16(1));
    QVERIFY(bytes.size() > headerSize + 6);
    if (spoil == 0)
        qToLittleEndian<quint16>(1, data + headerSize);  // block 1 goes on to block 1
    else if (spoil == 1)
        qToLittleEndian<quint32>(0xA7A7A7A7u, data + 0x5C);
    else if (spoil == 6)
        qToLittleEndian<quint16>(0xF000, data + 0x0C);
    else if (spoil == 9)
        qToLittleEndian<quint16>(0xFFFF, data + 0x21);
    else if (spoil == 10 || spoil == 11) {
        QCOMPARE(int(data[0x39]), 12);  // the file version, with the key in the second part
        QCOMPARE(qFromLittleEndian<quint32>(data + 0x25), 0xFF00FF00u);
        data[0x39] = spoil == 10 ? 15 : 4;
    } else if (spoil == 12)
        qToLittleEndian<quint16>(0x8000, data + headerSize + 4);
    else if (spoil == 13) {
        // Five fields: their types and the pointers to the name and the
        // field names come before the 261 bytes of the name.
        QCOMPARE(qFromLittleEndian<quint16>(data + 0x21), quint16(5));
        QCOMPARE(QByteArray(bytes.constData() + 0x9A), QByteArray("fixture"));
        bytes.replace(0x9A, 261, QByteArray(261, 'x'));
    } else
        bytes.replace(0x25, 9, QByteArray("\x01\x14\x04\x04\x06\x08\x02\x04\x09", 9));
    const QString spoilt = m_scratch.filePath(QStringLiteral("spoilt.db"));
    QVERIFY(write(spoilt, bytes));
    QVERIFY(!TableFiles::openParadox(spoilt));
}

}  // namespace TableFilesTest
