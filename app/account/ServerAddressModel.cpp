#include "account/ServerAddressModel.h"

ServerAddressModel::ServerAddressModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ServerAddressModel::setCredentials(const ServerCredentials &credentials)
{
    QList<Row> rows;
    const qsizetype count = credentials.addresses().size();
    const int current = credentials.currentIndex();
    rows.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        rows.append(Row{ServerCredentials::labelOf(i), i == current});
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ServerAddressModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServerAddressModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case InUseRole:
        return row.inUse;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerAddressModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
        {LabelRole, "label"},
        {InUseRole, "inUse"},
    };
    return names;
}
