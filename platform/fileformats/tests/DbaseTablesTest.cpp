// The dBASE reader's own cases: FoxPro and Visual FoxPro field types, null
// flags, language drivers, UTF-8 without a code page mark, memo files of each
// layout, and the spoilt files it refuses (fuzz findings among them).

#include "TableFilesTest.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QtEndian>

namespace TableFilesTest {

void DbaseTablesTest::pythonDbfTableWithMemos()
{
    const std::optional<TableFiles::Table> table = read(fixture("people.dbf"));
    QVERIFY(table);
    QCOMPARE(table->fields.size(), 5);
    QCOMPARE(table->records.size(), 2);  // the deleted record is left out
    QCOMPARE(table->records[0][1], QVariant(QDate(2001, 2, 3)));
    QCOMPARE(table->records[0][2], QVariant(true));
    QCOMPARE(table->records[0][3].toString(), QStringLiteral("12.50"));
    QCOMPARE(table->records[0][4].toString(), QStringLiteral("memo of Anna\nsecond line"));
    QCOMPARE(table->records[1][0].toString(), QStringLiteral("Béla"));
    QCOMPARE(table->records[1][2], QVariant(false));
    QCOMPARE(table->records[1][4].toString(), QStringLiteral("café memo"));
}

// Each value of the FoxPro and Visual FoxPro tables: python3-dbf's, with the
// binary types and nulls, and our script's, with variable fields.
void DbaseTablesTest::fieldTypesOfFoxProAndVisualFoxPro_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariantList>("values");
    const QVariant null;
    const QVariant blob = QStringLiteral("(Blob)");
    // clang-format off
    QTest::newRow("Visual FoxPro: text, currency, double, integer, datetime, date, logical, number, memo")
        << "vfp.dbf" << 0 << QVariantList{"Anna", "12.3456", "3.25", "42", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)), QDate(2001, 2, 3), true, "12.50", "memo of Anna\nsecond line"};
    QTest::newRow("Visual FoxPro: every field null") << "vfp.dbf" << 1 << QVariantList(9, null);
    QTest::newRow("Visual FoxPro: negative values, no memo")
        << "vfp.dbf" << 2 << QVariantList{"Béla", "-0.5000", "-10000000000", "-7", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), null, false, "-3.25", null};
    QTest::newRow("Visual FoxPro 9: short variable fields, text of 300, memo, blob")
        << "vfp9.dbf" << 0 << QVariantList{"Anna", blob, QString(280, u'x') + " end", "memo one\r\nline two", blob, "42"};
    QTest::newRow("Visual FoxPro 9: variable field of its full width, nulls")
        << "vfp9.dbf" << 1 << QVariantList{"ABCDEFGHIJKLMNOPQRST", blob, "short", null, null, null};
    QTest::newRow("Visual FoxPro 9: null text, empty variable binary")
        << "vfp9.dbf" << 2 << QVariantList{null, null, null, null, null, "-7"};
    QTest::newRow("FoxPro 2: memo and picture in the .FPT, text in code page 437")
        << "foxpro.dbf" << 0 << QVariantList{"Anna", "fox memo\nline two", "(Graphic)"};
    QTest::newRow("FoxPro 2: empty memo and picture") << "foxpro.dbf" << 1 << QVariantList{"Béla", null, null};
    QTest::newRow("dBASE IV: memo with its length") << "dbase4.dbf" << 0 << QVariantList{"short", "first memo"};
    QTest::newRow("dBASE IV: no memo") << "dbase4.dbf" << 2 << QVariantList{"none", null};
    // clang-format on
}

void DbaseTablesTest::fieldTypesOfFoxProAndVisualFoxPro()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(QVariantList, values);
    const std::optional<TableFiles::Table> table = read(fixture(name));
    QVERIFY(table);
    QVERIFY(row < table->records.size());
    const TableFiles::Record& record = table->records[row];
    QCOMPARE(record.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& expected = values[i];
        const QVariant& seen = record[i];
        const bool same = expected.isNull() ? seen.isNull() : seen == expected;
        QVERIFY2(same, qPrintable(QStringLiteral("field %1: %2 (%3), expected %4 (%5)")
                                      .arg(table->fields[i].name, seen.toString(), seen.typeName(), expected.toString(),
                                           expected.typeName())));
    }
}

void DbaseTablesTest::hiddenNullFlagsAndVariableFields()
{
    for (const char* name : {"vfp.dbf", "vfp9.dbf"}) {
        const std::unique_ptr<TableFiles::TableReader> reader = TableFiles::openDbase(fixture(name));
        QVERIFY2(reader, name);
        for (const TableFiles::Field& field : reader->fields())
            QVERIFY2(field.name.compare(QStringLiteral("_NullFlags"), Qt::CaseInsensitive) != 0, name);
    }
    // Version 0x32 and a text field of 300, its width's high byte where
    // others keep the decimal count.
    const QByteArray vfp9 = bytesOf(fixture("vfp9.dbf"));
    QCOMPARE(quint8(vfp9[0]), quint8(0x32));
    const std::optional<TableFiles::Table> table = read(fixture("vfp9.dbf"));
    QVERIFY(table);
    QCOMPARE(table->fields[2].name, QStringLiteral("LONGTEXT"));
    QCOMPARE(table->records[0][2].toString().size(), 284);
    // The dBASE IV memo that spans blocks.
    const std::optional<TableFiles::Table> dbase4 = read(fixture("dbase4.dbf"));
    QVERIFY(dbase4);
    const QString memo = dbase4->records[1][1].toString();
    QVERIFY(memo.startsWith(QStringLiteral("line 1 of a memo longer than a block\r\n")));
    QVERIFY(memo.endsWith(QStringLiteral("line 30 of a memo longer than a block\r\n")));
}

// The one text field of codepage.dbf in the code page of each language
// driver: its bytes, and the text they are.
void DbaseTablesTest::languageDriversNameTheirCodePages_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("0x01 DOS USA, 437") << 0x01 << QByteArray("caf\x82") << "café";
    QTest::newRow("0x02 DOS multilingual, 850") << 0x02 << QByteArray("\x9b\xd5") << "øı";
    QTest::newRow("0x03 Windows ANSI, 1252") << 0x03 << QByteArray("caf\xe9 \x80") << "café €";
    QTest::newRow("0x03 marked 1252: UTF-8 bytes are not UTF-8") << 0x03 << QByteArray("caf\xc3\xa9") << "cafÃ©";
    QTest::newRow("0x13 Japanese, 932") << 0x13 << QByteArray("\x82\xa0") << "あ";
    QTest::newRow("0x26 Russian DOS, 866") << 0x26 << QByteArray("\x8f\xe0\xa8") << "При";
    QTest::newRow("0x4D Chinese GBK, 936") << 0x4D << QByteArray("\xd6\xd0\xce\xc4") << "中文";
    QTest::newRow("0x57 ANSI, 1252") << 0x57 << QByteArray("\x80") << "€";
    QTest::newRow("0x64 Eastern European DOS, 852") << 0x64 << QByteArray("\xa5\x86") << "ąć";
    QTest::newRow("0x68 Kamenicky") << 0x68 << QByteArray("\x80\x87\xa8") << "Ččš";
    QTest::newRow("0x69 Mazovia") << 0x69 << QByteArray("\x86\x8d\x9e\x92\x9c") << "ąćśłŁ";
    QTest::newRow("0x6A Greek DOS, 737") << 0x6A << QByteArray("\x80") << "Α";
    QTest::newRow("0x78 Big 5, 950") << 0x78 << QByteArray("\xa4\xa4") << "中";
    QTest::newRow("0x7A Chinese Windows, 936") << 0x7A << QByteArray("\xd6\xd0") << "中";
    QTest::newRow("0x96 Russian Macintosh") << 0x96 << QByteArray("\x8f") << "П";
    QTest::newRow("0x98 Greek Macintosh") << 0x98 << QByteArray("\xa1\xb0") << "ΓΑ";
    QTest::newRow("0xC8 Eastern European Windows, 1250") << 0xC8 << QByteArray("\xb9\xe6") << "ąć";
    QTest::newRow("0xC9 Russian Windows, 1251") << 0xC9 << QByteArray("\xcf\xf0\xe8") << "При";
    QTest::newRow("0xCC Baltic Windows, 1257") << 0xCC << QByteArray("\xe0") << "ą";
    QTest::newRow("no mark, valid UTF-8") << 0x00 << QByteArray("caf\xc3\xa9") << "café";
    QTest::newRow("no mark, not UTF-8: Windows-1252") << 0x00 << QByteArray("caf\xe9") << "café";
    QTest::newRow("unknown driver: Windows-1252") << 0xEE << QByteArray("caf\xe9") << "café";
    // clang-format on
}

void DbaseTablesTest::languageDriversNameTheirCodePages()
{
    QFETCH(int, driver);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QByteArray table = bytesOf(fixture("codepage.dbf"));
    const qsizetype record = table.indexOf(QByteArray(" plain"));
    QVERIFY(record > 0);
    table[29] = char(driver);
    table.replace(record + 1, 12, bytes.leftJustified(12, ' '));
    const QString path = m_scratch.filePath(QStringLiteral("codepage.dbf"));
    QVERIFY(write(path, table));
    const std::optional<TableFiles::Table> read = TableFiles::readTable(path);
    QVERIFY(read);
    QCOMPARE(read->records.value(0).value(0).toString(), text);
}

// LibreOffice writes UTF-8 without naming it, and so do other programs,
// memos included.
void DbaseTablesTest::unmarkedUtf8TextIsReadAsUtf8()
{
    const QByteArray written = bytesOf(fixture("libreoffice.dbf"));
    QCOMPARE(quint8(written.at(29)), quint8(0));
    const std::optional<TableFiles::Table> office = read(fixture("libreoffice.dbf"));
    QVERIFY(office);
    QCOMPARE(office->records.size(), 2);
    QCOMPARE(office->records[0][1].toString(), QStringLiteral("Zürich"));
    QCOMPARE(office->records[1][0].toString(), QStringLiteral("Béla"));
    QCOMPARE(office->records[1][1].toString(), QStringLiteral("Kraków"));
    const std::optional<TableFiles::Table> memos = read(fixture("utf8memo.dbf"));
    QVERIFY(memos);
    QCOMPARE(memos->records[0][0].toString(), QStringLiteral("Zürich"));
    QCOMPARE(memos->records[0][1].toString(), QStringLiteral("Zürich, Kraków\r\nand Łódź"));
}

// A fuzzed table held block 2^54 in a memo field 20 wide: block times block
// size overflowed, and the read went far outside the memo file. Another held
// twenty digits, more than the block number's type holds.
void DbaseTablesTest::memoPointerPastAnyFileIsEmpty()
{
    const std::optional<TableFiles::Table> table = read(fixture("widememo.dbf"));
    QVERIFY(table);
    QCOMPARE(table->records.size(), 2);
    QVERIFY(table->records[0][0].isNull());
    QCOMPARE(table->records[1][0].toString(), QStringLiteral("the memo of block one"));
    QByteArray twenty = bytesOf(fixture("widememo.dbf"));
    const qsizetype pointer = twenty.indexOf(QByteArray::number(qint64(1) << 54));
    QVERIFY(pointer > 0);
    twenty.replace(pointer - 3, 20, QByteArray(20, '5'));
    const QString path = m_scratch.filePath(QStringLiteral("widememo.dbf"));
    QVERIFY(write(path, twenty));
    QVERIFY(QFile::copy(fixture("widememo.dbt"), m_scratch.filePath(QStringLiteral("widememo.dbt"))));
    const std::optional<TableFiles::Table> overflowing = read(path);
    QVERIFY(overflowing);
    QVERIFY(overflowing->records[0][0].isNull());
    QCOMPARE(overflowing->records[1][0].toString(), QStringLiteral("the memo of block one"));
    const QByteArray memos = bytesOf(fixture("widememo.dbt"));
    for (const TableFiles::MemoLayout layout :
         {TableFiles::MemoLayout::DbaseIII, TableFiles::MemoLayout::DbaseIV, TableFiles::MemoLayout::FoxPro}) {
        for (const qint64 block : {qint64(1) << 54, std::numeric_limits<qint64>::max(), qint64(-1)})
            QVERIFY(!TableFiles::memoAt(memos, layout, block));
    }
}

// A memo file's first block, spoilt: each declared length or size that leads
// outside the file, for each layout.
void DbaseTablesTest::memoLayoutsRefuseLengthsOutsideTheFile_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("readWhenItFits");
    const QByteArray noHeader(512, '\0');
    QByteArray foxHeader(512, '\0');
    qToBigEndian<quint16>(64, foxHeader.data() + 6);
    QByteArray foxZeroBlocks = foxHeader;
    qToBigEndian<quint16>(0, foxZeroBlocks.data() + 6);
    // clang-format off
    QTest::newRow("dBASE IV length past the end") << 1 << noHeader << QByteArray("\xff\xff\x08\x00\xff\xff\x00\x00text", 12) << true;
    QTest::newRow("dBASE IV length below its head") << 1 << noHeader << QByteArray("\xff\xff\x08\x00\x04\x00\x00\x00text", 12) << true;
    QTest::newRow("FoxPro length past the end") << 2 << foxHeader << QByteArray("\x00\x00\x00\x01\x7f\xff\xff\xfftext", 12) << true;
    QTest::newRow("FoxPro length of 4 GB") << 2 << foxHeader << QByteArray("\x00\x00\x00\x01\xff\xff\xff\xfftext", 12) << true;
    QTest::newRow("FoxPro blocks of size 0") << 2 << foxZeroBlocks << QByteArray("\x00\x00\x00\x01\x00\x00\x00\x04text", 12) << false;
    // clang-format on
}

void DbaseTablesTest::memoLayoutsRefuseLengthsOutsideTheFile()
{
    QFETCH(int, layout);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, block);
    QFETCH(bool, readWhenItFits);
    const auto kind = static_cast<TableFiles::MemoLayout>(layout);
    const qint64 blockNumber = kind == TableFiles::MemoLayout::FoxPro ? 512 / 64 : 1;
    QVERIFY(!TableFiles::memoAt(header + block, kind, blockNumber));
    if (!readWhenItFits)
        return;
    // The same block with a length that fits is read.
    QByteArray fitting = block;
    if (kind == TableFiles::MemoLayout::FoxPro)
        qToBigEndian<quint32>(4, fitting.data() + 4);
    else
        qToLittleEndian<quint32>(12, fitting.data() + 4);
    QCOMPARE(TableFiles::memoAt(header + fitting, kind, blockNumber), std::optional<QByteArray>("text"));
}

void DbaseTablesTest::longMemoIsCut()
{
    QByteArray memos(512, '\0');
    qToBigEndian<quint16>(512, memos.data() + 6);
    QByteArray head(8, '\0');
    qToBigEndian<quint32>(1, head.data());
    qToBigEndian<quint32>(quint32(TableFiles::MaxMemoBytes + 100), head.data() + 4);
    memos += head + QByteArray(TableFiles::MaxMemoBytes + 100, 'm');
    const std::optional<QByteArray> memo = TableFiles::memoAt(memos, TableFiles::MemoLayout::FoxPro, 1);
    QVERIFY(memo);
    QCOMPARE(memo->size(), TableFiles::MaxMemoBytes);
}

// people.dbf spoilt in one place: the reader refuses it at once.
void DbaseTablesTest::spoiltHeadersAreRefused_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("bytes");
    // clang-format off
    QTest::newRow("a version byte no program writes") << 0 << QByteArray("\x99", 1);
    QTest::newRow("one record more than the file holds") << 4 << QByteArray("\x04", 1);
    QTest::newRow("four billion records") << 4 << QByteArray("\xff\xff\xff\xff", 4);
    QTest::newRow("a header of 0 bytes") << 8 << QByteArray("\x00\x00", 2);
    QTest::newRow("a header longer than the file") << 8 << QByteArray("\xff\xff", 2);
    QTest::newRow("records a byte longer than their fields") << 10 << QByteArray("\x60\x00", 2);
    QTest::newRow("records of 0 bytes") << 10 << QByteArray("\x00\x00", 2);
    QTest::newRow("a field of width 0") << 32 + 16 << QByteArray("\x00", 1);
    // clang-format on
}

void DbaseTablesTest::spoiltHeadersAreRefused()
{
    QFETCH(int, at);
    QFETCH(QByteArray, bytes);
    QByteArray table = bytesOf(fixture("people.dbf"));
    QVERIFY(TableFiles::readTable(fixture("people.dbf")));
    table.replace(at, bytes.size(), bytes);
    const QString path = m_scratch.filePath(QStringLiteral("spoilt.dbf"));
    QVERIFY(write(path, table));
    QVERIFY(!TableFiles::openDbase(path));
}

}  // namespace TableFilesTest
