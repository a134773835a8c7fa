#pragma once

#include "base/RowListModel.h"
#include "text/TitleDetails.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

/// One "Temporada N" chip of the player's episode panel.
struct SeasonChip
{
    int season = 0;
    bool chosen = false;

    bool operator==(const SeasonChip &) const = default;
};

/// The season chips of the player's episode panel, one per distinct season number in ascending order,
/// with the chosen one marked.
class SeasonChipModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen fills its season chips")

public:
    enum Roles {
        SeasonRole = Qt::UserRole,
        ChosenRole,
    };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    const QList<SeasonChip> &chips() const { return m_chips; }
    /// The seasons of `episodes`; resets the model only when they differ from the ones shown.
    void setEpisodes(const QList<Episode> &episodes);
    /// Marks the chip of `season` (none when no chip has that number); only the two rows concerned change.
    void setChosen(int season);

    /// The distinct season numbers of `episodes`, ascending.
    static QList<int> seasonsOf(const QList<Episode> &episodes);

private:
    qsizetype size() const override { return m_chips.size(); }
    QVariant rowData(int row, int role) const override;

    QList<SeasonChip> m_chips;
    int m_chosen = 0;
};
