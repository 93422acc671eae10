#pragma once
// The tables page's loader and model: a table read whole, shown read-only.
// Dates in the locale's short date form, logicals as T and F.

#include "platform/fileformats/TableFiles.h"

#include <QAbstractTableModel>

class TableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableGridModel(QObject* parent = nullptr);

    // Replaces the table shown; false (and an empty grid) when it cannot be read.
    bool openTable(const QString& path);
    void closeTable();
    bool isOpen() const { return m_open; }

    // A value as the grid shows it.
    static QString displayText(const QVariant& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TableFiles::Table m_table;
    bool m_open = false;
};
