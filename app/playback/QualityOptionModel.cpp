/*
 * Serves quality choices by role and builds them from a channel's variants, the value being the id
 * of the variant's own channel.
 */
#include "playback/QualityOptionModel.h"

QVariant QualityOptionModel::rowData(int row, int role) const
{
    const QualityOption &option = m_options.at(row);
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

QList<QualityOption> QualityOptionModel::optionsOf(const QList<QualityVariant> &variants, bool hasAction)
{
    QList<QualityOption> options;
    // One variant leaves nothing to choose, so the list stays empty; two variants with an action
    // give two options.
    if (variants.size() < 2 || !hasAction)
        return options;
    for (const QualityVariant &variant : variants)
        options.append({variant.label, variant.item.id()});
    return options;
}
