#pragma once
// Database tables for showing read-only: dBASE III to V and FoxPro or Visual
// FoxPro (.DBF, memos from the .DBT or .FPT beside it) and Paradox (.DB,
// memos from the .MB beside it). A table is read record by record, so that a
// large one can be read a part at a time, in the background. No widget.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace TableFiles {

enum class FieldKind { Text, Number, Date, Logical, Memo, Time, Timestamp, Binary };

struct Field {
    QString name;
    FieldKind kind = FieldKind::Text;
    // The characters the field holds as the table declares it, for text and
    // numbers; 0 where its values' length is theirs (memos, dates, ...).
    int width = 0;
};

// One value per field: QString for text, numbers (as the table writes them)
// and memos; QDate for dates; bool for logicals; QTime and QDateTime for times;
// a text in parentheses for binary values ("(Blob)"); a null QVariant for an
// empty or null value.
using Record = QVariantList;

// Memos are read up to this many bytes; a longer one ends in "…".
inline constexpr qint64 MaxMemoBytes = 64 * 1024;

// A table opened for reading its live records in order; deleted records are
// left out. Single-threaded, but it may move to another thread between calls.
class TableReader {
public:
    virtual ~TableReader() = default;
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    const QList<Field>& fields() const { return m_fields; }
    // The records the file holds, deleted ones included, and how many of them
    // have been read so far.
    qint64 recordsInFile() const { return m_recordsInFile; }
    qint64 recordsRead() const { return m_recordsRead; }
    // The memo file the table's memo fields need when it cannot be opened
    // (those fields are then empty); else empty.
    const QString& missingMemoFile() const { return m_missingMemoFile; }

    // One step through the file: a live record into `record`, or Skipped
    // past a deleted one (or a block emptied of them); End at the end of the
    // table, or when the rest cannot be read (then failed()). Many deleted
    // records are gone through this way a step at a time.
    enum class Step { Live, Skipped, End };
    virtual Step step(Record& record) = 0;
    // The next live record; false at the end (or on a failure).
    bool next(Record& record);
    bool failed() const { return m_failed; }

protected:
    TableReader() = default;
    QList<Field> m_fields;
    qint64 m_recordsInFile = 0;
    qint64 m_recordsRead = 0;
    QString m_missingMemoFile;
    bool m_failed = false;
};

// The reader for the table at `path`, of the kind its extension names (.DBF,
// .DB), or of that kind alone; nothing when the file cannot be opened or is
// not a sound table of that kind.
std::unique_ptr<TableReader> openTable(const QString& path);
std::unique_ptr<TableReader> openDbase(const QString& path);
std::unique_ptr<TableReader> openParadox(const QString& path);

// A table read whole, for small ones.
struct Table {
    QList<Field> fields;
    QList<Record> records;
    QString missingMemoFile;
};
std::optional<Table> readAll(TableReader& reader);
std::optional<Table> readTable(const QString& path);

// The memo file layouts of the dBASE family: dBASE III's text ended by 0x1A
// in 512-byte blocks, dBASE IV's with a length, FoxPro's with a type and a
// length in blocks of the size its header names.
enum class MemoLayout { DbaseIII, DbaseIV, FoxPro };

// The memo that starts at block `block` of a memo file's bytes; nothing when
// it does not lie inside them.
std::optional<QByteArray> memoAt(const QByteArray& memoFile, MemoLayout layout, qint64 block);

// The value of a Paradox memo or blob field (its leader and its 10-byte
// pointer, `field`) from the .MB file's bytes; nothing when the pointer leads
// outside them.
std::optional<QByteArray> paradoxBlobAt(const QByteArray& blobFile, const QByteArray& field);

// Text in one of the tables' code pages, by iconv's name ("CP437") or one the
// readers know of their own ("MAZOVIA"); empty for a table that names none,
// whose text is UTF-8 where that is valid, else Windows-1252.
QString decode(const QByteArray& bytes, const QByteArray& codePage);

// The code page a dBASE language driver byte stands for, empty for none.
QByteArray dbaseCodePage(unsigned char languageDriver);
// The code page named by its number in a Paradox header, empty for none.
QByteArray paradoxCodePage(int codePage);

}  // namespace TableFiles
