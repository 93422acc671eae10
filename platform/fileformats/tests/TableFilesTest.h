#pragma once
// What the table reader tests share: the fixtures made at build time by their
// usual producers, and files spoilt from them in a folder of the test's own.

#include "platform/fileformats/TableFiles.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace TableFilesTest {

inline QString fixture(const QString& name)
{
    return QStringLiteral(TESSALY_TABLE_FIXTURES "/") + name;
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// All of a table's records, through its reader; nothing when it cannot be
// opened or read to its end.
inline std::optional<TableFiles::Table> read(const QString& path)
{
    return TableFiles::readTable(path);
}

using Opener = std::function<std::unique_ptr<TableFiles::TableReader>(const QString&)>;

// The same behaviour of every table reader, run once for each: the fixtures
// of the family of tables ("family.dbf", "family.db") hold the same rows.
class TableReaderInterfaceTest : public QObject {
    Q_OBJECT
public:
    TableReaderInterfaceTest(QString extension, QString memoExtension, Opener open)
        : m_extension(std::move(extension)), m_memoExtension(std::move(memoExtension)), m_open(std::move(open))
    {
    }

private slots:
    void readsEachKindOfValueOfTheLiveRecords();
    void readsRecordByRecordToTheEnd();
    void refusesWhatIsNotASoundTable_data();
    void refusesWhatIsNotASoundTable();
    void tableWithoutItsMemoFileNamesIt();
    void fileCutShortAfterOpeningEndsInAFailure();

private:
    QString family() const { return fixture(QStringLiteral("family") + m_extension); }
    QString m_extension;
    QString m_memoExtension;
    Opener m_open;
    QTemporaryDir m_scratch;
};

class DbaseTablesTest : public QObject {
    Q_OBJECT
private slots:
    void pythonDbfTableWithMemos();
    void fieldTypesOfFoxProAndVisualFoxPro_data();
    void fieldTypesOfFoxProAndVisualFoxPro();
    void hiddenNullFlagsAndVariableFields();
    void languageDriversNameTheirCodePages_data();
    void languageDriversNameTheirCodePages();
    void unmarkedUtf8TextIsReadAsUtf8();
    void memoPointerPastAnyFileIsEmpty();
    void memoLayoutsRefuseLengthsOutsideTheFile_data();
    void memoLayoutsRefuseLengthsOutsideTheFile();
    void longMemoIsCut();
    void spoiltHeadersAreRefused_data();
    void spoiltHeadersAreRefused();

private:
    QTemporaryDir m_scratch;
};

class ParadoxTablesTest : public QObject {
    Q_OBJECT
private slots:
    void peopleTableOfEachFieldType();
    void rowsLeftAfterDeletions();
    void bcdNumbers();
    void romanEightText();
    void timesAndTimestamps_data();
    void timesAndTimestamps();
    void lastBlockEndingShortOfItsSize_data();
    void lastBlockEndingShortOfItsSize();
    void blobPointersLeadingOutsideAreRefused_data();
    void blobPointersLeadingOutsideAreRefused();
    void headersThatWouldHangOrCrashTheLibraryAreRefused_data();
    void headersThatWouldHangOrCrashTheLibraryAreRefused();

private:
    QTemporaryDir m_scratch;
};

}  // namespace TableFilesTest
