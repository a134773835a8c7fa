#pragma once

#include "text/QualityTags.h"

#include <QAbstractListModel>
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
class QualityOptionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen fills its quality choices")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        LabelRole = Qt::UserRole,
        ValueRole,
    };
    Q_ENUM(Roles)

    explicit QualityOptionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    /// The number of rows, for QML bindings.
    int count() const { return rowCount(); }

    const QList<QualityOption> &options() const { return m_options; }
    void setOptions(QList<QualityOption> options);

    /// The choices shown for `variants`: none unless there are at least two and the opener takes the
    /// choice (`hasAction`).
    static QList<QualityOption> optionsOf(const QList<QualityVariant> &variants, bool hasAction);

Q_SIGNALS:
    void countChanged();

private:
    QList<QualityOption> m_options;
};
