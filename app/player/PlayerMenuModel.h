#pragma once

#include "base/RowListModel.h"
#include "playback/PlayerTrack.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// One entry of a player menu: what it shows and what choosing it selects.
struct PlayerMenuEntry
{
    QString label;
    bool marked = false;  ///< the current choice
    PlayerTrack track;    ///< subtitle and audio menus ("no" for "Desligadas")
    double speed = 0;     ///< speed menu

    bool operator==(const PlayerMenuEntry &) const = default;
};

/// The entries of the player menu that is open: subtitles (with "Desligadas" first), audio tracks or
/// speeds, the current one marked.
class PlayerMenuModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen fills its menu; use it for the Kind values")
    Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged)
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY unavailableChanged)

public:
    enum class Kind { None, Subtitles, Audio, Speed };
    Q_ENUM(Kind)

    enum Roles {
        LabelRole = Qt::UserRole,
        MarkedRole,
    };
    Q_ENUM(Roles)

    /// What the menus are drawn from: the player's tracks and current choices.
    struct Source
    {
        PlayerTrackLists tracks;
        PlayerTrack audioTrack;
        PlayerTrack subtitleTrack;
        double rate = 1.0;
    };

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    Kind kind() const { return m_kind; }
    QString title() const { return titleOf(m_kind); }
    /// A track menu without tracks shows "Indisponível" instead of entries.
    bool unavailable() const { return m_unavailable; }
    const QList<PlayerMenuEntry> &entries() const { return m_entries; }
    std::optional<PlayerMenuEntry> entryAt(int row) const;

    /// Shows menu `kind` drawn from `source`. The same labels as before only update the marks, so an
    /// open list keeps its place when the player reports its choice back.
    void update(Kind kind, const Source &source);

    /// "Legendas", "Áudio", "Velocidade"; empty for None.
    static QString titleOf(Kind kind);
    static QList<PlayerMenuEntry> entriesOf(Kind kind, const Source &source);

Q_SIGNALS:
    void kindChanged();
    void unavailableChanged();

private:
    qsizetype size() const override { return m_entries.size(); }
    QVariant rowData(int row, int role) const override;

    Kind m_kind = Kind::None;
    bool m_unavailable = false;
    QList<PlayerMenuEntry> m_entries;
};
