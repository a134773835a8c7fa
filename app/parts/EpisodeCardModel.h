#pragma once

#include "base/RowListModel.h"
#include "library/ProgressStore.h"
#include "text/TitleDetails.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// One card of the player's episode panel.
struct EpisodeCard
{
    QString id;
    QString number;   ///< "E05"
    QString title;    ///< without a repeated series name or episode number
    QString still;    ///< empty without a real still: the card shows the series cover
    QString duration; ///< as the provider writes it; empty when unknown
    bool playing = false;
    double progress = -1; ///< watched part 0..1; -1 without a progress entry

    bool operator==(const EpisodeCard &) const = default;
};

/// The episode cards of the season shown in the player's episode panel.
class EpisodeCardModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen fills its episode cards")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        NumberRole,
        TitleRole,
        StillRole,
        DurationRole,
        PlayingRole,
        ProgressRole,
    };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    const QList<EpisodeCard> &cards() const { return m_cards; }
    /// Shows `cards`. The same episodes in the same order only update the rows that changed, so a
    /// rail keeps its scroll position when a progress bar moves; other episodes reset the model.
    void setCards(QList<EpisodeCard> cards);

    /// The cards of `season` among `episodes`, marking `playingId` and the progress under
    /// "episodio:" + id (position ÷ duration, clamped to 0..1; 0 when the duration is below 1 s).
    static QList<EpisodeCard> cardsOf(const QList<Episode> &episodes, int season, const QString &playingId,
                                      const ProgressMap &progress);

private:
    qsizetype size() const override { return m_cards.size(); }
    QVariant rowData(int row, int role) const override;

    QList<EpisodeCard> m_cards;
};
