#pragma once

#include "text/TitleDetails.h"

#include <QAbstractListModel>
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
class SeasonChipModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen fills its season chips")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        SeasonRole = Qt::UserRole,
        ChosenRole,
    };
    Q_ENUM(Roles)

    explicit SeasonChipModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    /// The number of rows, for QML bindings.
    int count() const { return rowCount(); }

    const QList<SeasonChip> &chips() const { return m_chips; }
    /// The seasons of `episodes`; resets the model only when they differ from the ones shown.
    void setEpisodes(const QList<Episode> &episodes);
    /// Marks the chip of `season` (none when no chip has that number); only the two rows concerned change.
    void setChosen(int season);

    /// The distinct season numbers of `episodes`, ascending.
    static QList<int> seasonsOf(const QList<Episode> &episodes);

Q_SIGNALS:
    void countChanged();

private:
    QList<SeasonChip> m_chips;
    int m_chosen = 0;
};
