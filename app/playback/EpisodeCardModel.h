#pragma once

#include "library/ProgressStore.h"
#include "text/TitleDetails.h"

#include <QAbstractListModel>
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
class EpisodeCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen fills its episode cards")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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

    explicit EpisodeCardModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    /// The number of rows, for QML bindings.
    int count() const { return rowCount(); }

    const QList<EpisodeCard> &cards() const { return m_cards; }
    /// Shows `cards`. The same episodes in the same order only update the rows that changed, so a
    /// rail keeps its scroll position when a progress bar moves; other episodes reset the model.
    void setCards(QList<EpisodeCard> cards);

    /// The cards of `season` among `episodes`, marking `playingId` and the progress under
    /// "episodio:" + id (position ÷ duration, clamped to 0..1; 0 when the duration is below 1 s).
    static QList<EpisodeCard> cardsOf(const QList<Episode> &episodes, int season, const QString &playingId,
                                      const ProgressMap &progress);

Q_SIGNALS:
    void countChanged();

private:
    QList<EpisodeCard> m_cards;
};
