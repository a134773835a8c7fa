#pragma once

#include "base/RowListModel.h"
#include "text/QualityTags.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// One quality choice of a live channel in the player: its label ("FHD", "HD", ...) and the channel
/// that plays it.
struct QualityOption
{
    QString label;
    QString channelId;

    bool operator==(const QualityOption &) const = default;
};

/// The quality choices of the live channel in the player's bottom bar. The roles are the "label" and
/// "value" that the segmented pill shows and hands back.
class QualityOptionModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen fills its quality choices")

public:
    enum Roles {
        LabelRole = Qt::UserRole,
        ValueRole,
    };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    const QList<QualityOption> &options() const { return m_options; }
    void setOptions(QList<QualityOption> options) { resetRows(m_options, std::move(options)); }

    /// The choices shown for `variants`: none unless there are at least two and the opener takes the
    /// choice (`hasAction`).
    static QList<QualityOption> optionsOf(const QList<QualityVariant> &variants, bool hasAction);

private:
    qsizetype size() const override { return m_options.size(); }
    QVariant rowData(int row, int role) const override;

    QList<QualityOption> m_options;
};
