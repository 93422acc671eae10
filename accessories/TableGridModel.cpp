#include "accessories/TableGridModel.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

TableGridModel::TableGridModel(QObject* parent) : QAbstractTableModel(parent) {}

bool TableGridModel::openTable(const QString& path)
{
    std::optional<TableFiles::Table> table = TableFiles::readTable(path);
    beginResetModel();
    m_table = table ? std::move(*table) : TableFiles::Table{};
    m_open = table.has_value();
    endResetModel();
    return m_open;
}

void TableGridModel::closeTable()
{
    beginResetModel();
    m_table = {};
    m_open = false;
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
    return parent.isValid() ? 0 : static_cast<int>(m_table.records.size());
}

int TableGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_table.fields.size());
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QVariant& value = m_table.records[index.row()].value(index.column());
    if (role == Qt::DisplayRole) {
        QString text = displayText(value);
        // Memos show their first line, as a grid cell holds one.
        if (m_table.fields[index.column()].kind == TableFiles::FieldKind::Memo)
            text = text.section(u'\n', 0, 0).remove(u'\r');
        return text;
    }
    if (role == Qt::ToolTipRole && m_table.fields[index.column()].kind == TableFiles::FieldKind::Memo)
        return value.toString();
    if (role == Qt::TextAlignmentRole && m_table.fields[index.column()].kind == TableFiles::FieldKind::Number)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? QVariant(m_table.fields[section].name) : QVariant();
    return QVariant();  // the row indicator carries no number
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
