#pragma once
// The tables page's model: a table shown read-only, its first records at once
// and the rest read in the background, up to a bound on the rows and on the
// memory their values take. Dates in the locale's short date form, logicals
// as T and F, memos as their first line with the whole text as the tooltip.

#include "platform/fileformats/TableFiles.h"

#include <QAbstractTableModel>

#include <atomic>
#include <memory>
#include <thread>

class TableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Where reading a table stops: so many rows, or values that take about
    // so many bytes.
    struct Bounds {
        qint64 rows = 1'000'000;
        qint64 bytes = qint64(256) << 20;
    };
    enum class Progress { Closed, Reading, Complete, Bounded, Failed };

    explicit TableGridModel(QObject* parent = nullptr);
    ~TableGridModel() override;

    // Replaces the table shown; false (and an empty grid) when it cannot be
    // opened. Its first records are read before this returns, the rest
    // afterwards, in the background (progressed() tells of each step).
    bool openTable(const QString& path);
    void closeTable();
    bool isOpen() const { return m_progress != Progress::Closed && m_progress != Progress::Failed; }

    Progress progress() const { return m_progress; }
    const QList<TableFiles::Field>& fields() const { return m_fields; }
    // The records the file holds (deleted ones included), and how many of
    // them have been read.
    qint64 recordsInFile() const { return m_recordsInFile; }
    qint64 recordsRead() const { return m_recordsRead; }
    QString missingMemoFile() const { return m_missingMemoFile; }
    void setBounds(Bounds bounds) { m_bounds = bounds; }

    // A value as the grid shows it.
    static QString displayText(const QVariant& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // More rows came, or the reading ended.
    void progressed();

private:
    struct Batch;
    void stopReading();
    void take(const std::shared_ptr<Batch>& batch);

    QList<TableFiles::Field> m_fields;
    QList<TableFiles::Record> m_records;
    Progress m_progress = Progress::Closed;
    qint64 m_recordsInFile = 0;
    qint64 m_recordsRead = 0;
    QString m_missingMemoFile;
    Bounds m_bounds;

    // The background reading: its thread, the flag that stops it, and the
    // number of the table it reads, so that what it sent for a table closed
    // meanwhile is dropped.
    std::thread m_reader;
    std::shared_ptr<std::atomic<bool>> m_stop;
    quint64 m_generation = 0;
};
