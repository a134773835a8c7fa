/*
 * Turns an account's addresses into rows of a label and an in-use mark, rebuilt as a whole and
 * handed to resetRows.
 */
#include "account/ServerAddressModel.h"

void ServerAddressModel::setCredentials(const ServerCredentials &credentials)
{
    QList<Row> rows;
    const qsizetype count = credentials.addresses().size();
    const int current = credentials.currentIndex();
    rows.reserve(count);
    // Labels come from the position alone, and row i stands for address i, so the order of the
    // addresses must be kept.
    for (qsizetype i = 0; i < count; ++i)
        rows.append(Row{ServerCredentials::labelOf(i), i == current});
    resetRows(m_rows, std::move(rows));
}

QVariant ServerAddressModel::rowData(int row, int role) const
{
    const Row &address = m_rows.at(row);
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return address.label;
    case InUseRole:
        return address.inUse;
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
