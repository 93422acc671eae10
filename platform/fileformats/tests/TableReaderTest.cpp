// The behaviour every table reader shares, run against the dBASE and the
// Paradox reader on tables of the same rows made by python3-dbf and the
// Paradox library; then each reader's own tests.

#include "TableFilesTest.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

namespace TableFilesTest {

namespace {

QString longMemo()
{
    QString text;
    for (int line = 1; line <= 150; ++line)
        text += QStringLiteral("line %1 of a long memo\r\n").arg(line);
    return text;
}

}  // namespace

void TableReaderInterfaceTest::readsEachKindOfValueOfTheLiveRecords()
{
    const std::unique_ptr<TableFiles::TableReader> reader = m_open(family());
    QVERIFY(reader);
    const std::optional<TableFiles::Table> table = TableFiles::readAll(*reader);
    QVERIFY(table);
    QStringList names;
    QList<TableFiles::FieldKind> kinds;
    for (const TableFiles::Field& field : table->fields) {
        names << field.name;
        kinds << field.kind;
    }
    using K = TableFiles::FieldKind;
    QCOMPARE(names, QStringList({"NAME", "COUNT", "PRICE", "BORN", "OK", "NOTES"}));
    QCOMPARE(kinds, QList<K>({K::Text, K::Number, K::Number, K::Date, K::Logical, K::Memo}));
    QVERIFY(table->missingMemoFile.isEmpty());

    // The second of five rows was deleted.
    QCOMPARE(table->records.size(), 4);
    for (const TableFiles::Record& record : table->records)
        QCOMPARE(record.size(), 6);
    const TableFiles::Record& anna = table->records[0];
    QCOMPARE(anna[0].toString(), QStringLiteral("Anna"));
    QCOMPARE(anna[1].toString().toDouble(), 7.0);
    QCOMPARE(anna[2].toString().toDouble(), 2.5);
    QCOMPARE(anna[3], QVariant(QDate(2001, 2, 3)));
    QCOMPARE(anna[4], QVariant(true));
    QCOMPARE(anna[5].toString(), QStringLiteral("memo of Anna\nsecond line"));

    // Text in the table's code page (Windows-1252), a negative number, an
    // empty date, a false logical.
    const TableFiles::Record& bela = table->records[1];
    QCOMPARE(bela[0].toString(), QStringLiteral("Béla"));
    QCOMPARE(bela[1].toString().toDouble(), -3.0);
    QCOMPARE(bela[2].toString().toDouble(), 1000.25);
    QVERIFY(bela[3].isNull());
    QCOMPARE(bela[4], QVariant(false));
    QCOMPARE(bela[5].toString(), QStringLiteral("café memo"));

    // A row of empty values: each field empty, not zero or false.
    for (const QVariant& value : table->records[2])
        QVERIFY2(value.isNull(), qPrintable(value.toString()));

    // A memo of thousands of bytes, in blocks of its own.
    const TableFiles::Record& last = table->records[3];
    QCOMPARE(last[0].toString(), QStringLiteral("Long"));
    QCOMPARE(last[2].toString().toDouble(), 0.125);
    QCOMPARE(last[3], QVariant(QDate(1970, 1, 1)));
    QCOMPARE(last[5].toString(), longMemo());
}

void TableReaderInterfaceTest::readsRecordByRecordToTheEnd()
{
    const std::unique_ptr<TableFiles::TableReader> reader = m_open(family());
    QVERIFY(reader);
    QCOMPARE(reader->recordsRead(), 0);
    const qint64 inFile = reader->recordsInFile();
    // dBASE keeps the deleted record in the file, Paradox does not.
    QVERIFY2(inFile == 4 || inFile == 5, qPrintable(QString::number(inFile)));
    TableFiles::Record record;
    QStringList names;
    qint64 lastRead = 0;
    while (reader->next(record)) {
        QVERIFY(reader->recordsRead() > lastRead);
        lastRead = reader->recordsRead();
        names << record[0].toString();
    }
    QCOMPARE(names, QStringList({"Anna", "Béla", "", "Long"}));
    QCOMPARE(reader->recordsRead(), inFile);
    QVERIFY(!reader->failed());
    QVERIFY(!reader->next(record));
    QVERIFY(!reader->failed());
}

void TableReaderInterfaceTest::refusesWhatIsNotASoundTable_data()
{
    QTest::addColumn<QString>("kind");
    // clang-format off
    QTest::newRow("no such file") << "missing";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("cut after its header's first bytes") << "cut header";
    QTest::newRow("cut inside its records") << "cut records";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO, which must not block the reader") << "fifo";
    // clang-format on
}

void TableReaderInterfaceTest::refusesWhatIsNotASoundTable()
{
    QFETCH(QString, kind);
    const QString path = m_scratch.filePath(kind + m_extension);
    const QByteArray good = bytesOf(family());
    QVERIFY(good.size() > 500);
    if (kind == u"empty")
        QVERIFY(write(path, {}));
    else if (kind == u"cut header")
        QVERIFY(write(path, good.left(40)));
    else if (kind == u"cut records") {
        // Into the first record, just past the header (whose size is at 8 in
        // a dBASE table, at 2 in a Paradox one) and a Paradox block's head.
        const auto* data = reinterpret_cast<const uchar*>(good.constData());
        const int header =
            m_extension == u".dbf" ? qFromLittleEndian<quint16>(data + 8) : qFromLittleEndian<quint16>(data + 2) + 6;
        QVERIFY(write(path, good.left(header + 10)));
    } else if (kind == u"random") {
        QByteArray noise(3000, Qt::Uninitialized);
        quint32 state = 12345;
        for (char& c : noise)
            c = char((state = state * 1103515245u + 12345u) >> 24);
        QVERIFY(write(path, noise));
    } else if (kind == u"folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(!m_open(path));
    QVERIFY(!TableFiles::readTable(path));
}

void TableReaderInterfaceTest::tableWithoutItsMemoFileNamesIt()
{
    const QString alone = m_scratch.filePath(QStringLiteral("alone") + m_extension);
    QVERIFY(write(alone, bytesOf(family())));
    const std::unique_ptr<TableFiles::TableReader> reader = m_open(alone);
    QVERIFY(reader);
    QCOMPARE(reader->missingMemoFile(), m_scratch.filePath(QStringLiteral("alone") + m_memoExtension));
    const std::optional<TableFiles::Table> table = TableFiles::readAll(*reader);
    QVERIFY(table);
    QCOMPARE(table->records.size(), 4);
    // The memos that live in the memo file are empty; the rest is read.
    QVERIFY(table->records[0][5].isNull());
    QVERIFY(table->records[3][5].isNull());
    QCOMPARE(table->records[0][0].toString(), QStringLiteral("Anna"));
    QCOMPARE(table->records[3][3], QVariant(QDate(1970, 1, 1)));
}

void TableReaderInterfaceTest::fileCutShortAfterOpeningEndsInAFailure()
{
    const QString path = m_scratch.filePath(QStringLiteral("shrinking") + m_extension);
    const QByteArray good = bytesOf(family());
    QVERIFY(write(path, good));
    const std::unique_ptr<TableFiles::TableReader> reader = m_open(path);
    QVERIFY(reader);
    QVERIFY(QFile::resize(path, good.size() / 2));
    TableFiles::Record record;
    while (reader->next(record)) {
    }
    QVERIFY(reader->failed());
}

}  // namespace TableFilesTest

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    using namespace TableFilesTest;
    TableReaderInterfaceTest dbase(QStringLiteral(".dbf"), QStringLiteral(".dbt"), TableFiles::openDbase);
    TableReaderInterfaceTest paradox(QStringLiteral(".db"), QStringLiteral(".mb"), TableFiles::openParadox);
    DbaseTablesTest dbaseOnly;
    ParadoxTablesTest paradoxOnly;
    int failures = 0;
    for (QObject* test : std::initializer_list<QObject*>{&dbase, &paradox, &dbaseOnly, &paradoxOnly})
        failures += QTest::qExec(test, argc, argv);
    return failures == 0 ? 0 : 1;
}
