#pragma once
// Database tables read whole, for showing read-only: dBASE III/IV (.DBF, with
// memo fields from the .DBT file beside it) and Paradox (.DB). No widget.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace TableFiles {

enum class FieldKind { Text, Number, Date, Logical, Memo, Time, Timestamp, Binary };

struct Field {
    QString name;
    FieldKind kind = FieldKind::Text;
};

// Values: QString for text, numbers and memos (as the table holds them, blanks
// trimmed); QDate for dates; bool for logicals; QTime and QDateTime for times; a
// null QVariant for an empty value. Deleted records are left out.
struct Table {
    QList<Field> fields;
    QList<QVariantList> records;
};

// Tables larger than this many cells are refused instead of read.
inline constexpr qint64 MaxCells = 50'000'000;

// Reads the table the extension names (.DBF dBASE, .DB Paradox); nothing when
// the file cannot be opened or is not a table of that kind.
std::optional<Table> readTable(const QString& path);

std::optional<Table> readDbase(const QString& path);
std::optional<Table> readParadox(const QString& path);

// The text of the memo that starts at block number `block` of a .DBT file's
// bytes: dBASE III memos end at a 0x1A byte, dBASE IV memos carry their length.
// Nothing when the block lies outside the file.
std::optional<QByteArray> dbtMemo(const QByteArray& dbt, qint64 block, bool dBaseIV);

// Text in one of the tables' code pages, named as the system's converter knows
// them ("CP437", "CP1252"); Windows-1252 when the name is empty or unknown.
QString decode(const QByteArray& bytes, const QByteArray& codePage);

// The code page a dBASE language driver byte stands for, or empty for none.
QByteArray dbaseCodePage(unsigned char languageDriver);

}  // namespace TableFiles
