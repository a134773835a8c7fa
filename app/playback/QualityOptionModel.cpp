#include "playback/QualityOptionModel.h"

QualityOptionModel::QualityOptionModel(QObject *parent) : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::modelReset, this, &QualityOptionModel::countChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &QualityOptionModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &QualityOptionModel::countChanged);
}

int QualityOptionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_options.size());
}

QVariant QualityOptionModel::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const QualityOption &option = m_options.at(index.row());
    switch (role) {
    case LabelRole:
        return option.label;
    case ValueRole:
        return option.channelId;
    default:
        return {};
    }
}

QHash<int, QByteArray> QualityOptionModel::roleNames() const
{
    static const QHash<int, QByteArray> names{{LabelRole, "label"}, {ValueRole, "value"}};
    return names;
}

void QualityOptionModel::setOptions(QList<QualityOption> options)
{
    if (options == m_options)
        return;
    beginResetModel();
    m_options = std::move(options);
    endResetModel();
}

QList<QualityOption> QualityOptionModel::optionsOf(const QList<QualityVariant> &variants, bool hasAction)
{
    QList<QualityOption> options;
    if (variants.size() < 2 || !hasAction)
        return options;
    for (const QualityVariant &variant : variants)
        options.append({variant.label, variant.item.id()});
    return options;
}
