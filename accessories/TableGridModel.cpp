#include "accessories/TableGridModel.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QTime>

#include <limits>

using TableFiles::Record;
using TableFiles::TableReader;

namespace {

// Records read from the file before openTable() returns (deleted ones
// count), and the time afterwards in each step of the background reading: a
// small table is shown whole at once, and a large one neither holds the
// window nor floods it with steps.
constexpr int FirstRecords = 1000;
constexpr qint64 FirstMilliseconds = 100;
constexpr qint64 StepMilliseconds = 50;

// About what a record's values take in memory: the list, each value, and
// each text's characters.
qint64 footprint(const Record& record)
{
    qint64 bytes = 64 + record.size() * qint64(sizeof(QVariant));
    for (const QVariant& value : record) {
        if (value.typeId() == QMetaType::QString)
            bytes += 48 + 2 * static_cast<const QString*>(value.constData())->size();
    }
    return bytes;
}

struct Totals {
    qint64 rows = 0;
    qint64 bytes = 0;
};

// Reads records into `into` until the time is up or `most` records of the
// file are read, the bounds are reached, the table ends or `stop` is set; the
// progress after.
TableGridModel::Progress readSome(TableReader& reader, QList<Record>& into, Totals& totals,
                                  const TableGridModel::Bounds& bounds, qint64 milliseconds, qint64 most,
                                  const std::atomic<bool>* stop)
{
    QElapsedTimer timer;
    timer.start();
    for (qint64 count = 0; count < most; ++count) {
        if (totals.rows >= bounds.rows || totals.bytes >= bounds.bytes)
            return TableGridModel::Progress::Bounded;
        Record record;
        const TableReader::Step step = reader.step(record);
        if (step == TableReader::Step::End)
            return reader.failed() ? TableGridModel::Progress::Failed : TableGridModel::Progress::Complete;
        if (step == TableReader::Step::Live) {
            ++totals.rows;
            totals.bytes += footprint(record);
            into << std::move(record);
        }
        if ((count % 64 == 63 && timer.hasExpired(milliseconds)) || (stop && stop->load(std::memory_order_relaxed)))
            break;
    }
    return TableGridModel::Progress::Reading;
}

}  // namespace

struct TableGridModel::Batch {
    quint64 generation = 0;
    QList<Record> records;
    qint64 recordsRead = 0;
    Progress progress = Progress::Reading;
};

TableGridModel::TableGridModel(QObject* parent) : QAbstractTableModel(parent) {}

TableGridModel::~TableGridModel()
{
    stopReading();
}

bool TableGridModel::openTable(const QString& path)
{
    closeTable();
    std::unique_ptr<TableReader> reader = TableFiles::openTable(path);
    if (!reader) {
        m_progress = Progress::Failed;
        return false;
    }
    Totals totals;
    QList<Record> first;
    const Progress progress = readSome(*reader, first, totals, m_bounds, FirstMilliseconds, FirstRecords, nullptr);
    if (progress == Progress::Failed) {
        m_progress = Progress::Failed;
        return false;
    }
    beginResetModel();
    m_fields = reader->fields();
    m_records = std::move(first);
    m_recordsInFile = reader->recordsInFile();
    m_recordsRead = reader->recordsRead();
    m_missingMemoFile = reader->missingMemoFile();
    m_progress = progress;
    endResetModel();
    if (progress != Progress::Reading)
        return true;

    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_reader = std::thread([this, reader = std::move(reader), stop = m_stop, generation = m_generation, totals,
                            bounds = m_bounds]() mutable {
        for (;;) {
            auto batch = std::make_shared<Batch>();
            batch->generation = generation;
            batch->progress = readSome(*reader, batch->records, totals, bounds, StepMilliseconds,
                                       std::numeric_limits<qint64>::max(), stop.get());
            batch->recordsRead = reader->recordsRead();
            if (stop->load())
                return;
            QMetaObject::invokeMethod(
                this, [this, batch] { take(batch); }, Qt::QueuedConnection);
            if (batch->progress != Progress::Reading)
                return;
        }
    });
    return true;
}

void TableGridModel::take(const std::shared_ptr<Batch>& batch)
{
    if (batch->generation != m_generation || m_progress != Progress::Reading)
        return;
    if (batch->progress != Progress::Reading && m_reader.joinable())
        m_reader.join();
    if (batch->progress == Progress::Failed) {
        // The rest of the file could not be read after all: the table is
        // not shown half.
        beginResetModel();
        m_fields.clear();
        m_records.clear();
        endResetModel();
    } else if (!batch->records.isEmpty()) {
        beginInsertRows({}, int(m_records.size()), int(m_records.size() + batch->records.size() - 1));
        m_records.append(std::move(batch->records));
        endInsertRows();
    }
    m_recordsRead = batch->recordsRead;
    m_progress = batch->progress;
    emit progressed();
}

void TableGridModel::stopReading()
{
    if (m_reader.joinable()) {
        m_stop->store(true);
        m_reader.join();
    }
    ++m_generation;
}

void TableGridModel::closeTable()
{
    stopReading();
    beginResetModel();
    m_fields.clear();
    m_records.clear();
    m_recordsInFile = 0;
    m_recordsRead = 0;
    m_missingMemoFile.clear();
    m_progress = Progress::Closed;
    endResetModel();
}

QString TableGridModel::displayText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::QDate: return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime: return QLocale().toString(value.toTime(), QLocale::LongFormat);
    case QMetaType::QDateTime: return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    default: return value.toString();
    }
}

int TableGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int TableGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QVariant& value = m_records[index.row()].value(index.column());
    const TableFiles::FieldKind kind = m_fields[index.column()].kind;
    if (role == Qt::DisplayRole) {
        QString text = displayText(value);
        // Memos show their first line, as a grid cell holds one.
        if (kind == TableFiles::FieldKind::Memo)
            text = text.section(u'\n', 0, 0).remove(u'\r');
        return text;
    }
    if (role == Qt::ToolTipRole && kind == TableFiles::FieldKind::Memo)
        return value.toString();
    if (role == Qt::TextAlignmentRole && kind == TableFiles::FieldKind::Number)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? QVariant(m_fields[section].name) : QVariant();
    return QVariant();  // the row indicator carries no number
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
