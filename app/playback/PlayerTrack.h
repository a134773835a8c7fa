#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <utility>

/// One video, audio or subtitle track of a player, or one of the two pseudo-tracks every list starts
/// with: "auto" (libmpv chooses) and "no" (no track).
struct PlayerTrack
{
    Q_GADGET
    QML_VALUE_TYPE(playerTrack)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString language MEMBER language)
    Q_PROPERTY(bool isReal READ isReal)

public:
    PlayerTrack() = default;
    PlayerTrack(QString id, QString title, QString language)
        : id(std::move(id)), title(std::move(title)), language(std::move(language))
    {
    }

    QString id;       ///< libmpv's track id as text, or "auto" / "no"
    QString title;    ///< empty when the stream names none
    QString language; ///< empty when the stream names none

    static PlayerTrack autoTrack() { return {QStringLiteral("auto"), {}, {}}; }
    static PlayerTrack noTrack() { return {QStringLiteral("no"), {}, {}}; }
    /// The list a player reports before it knows its media: the two pseudo-tracks.
    static QList<PlayerTrack> pseudoTracks() { return {autoTrack(), noTrack()}; }

    bool isNull() const { return id.isEmpty(); }
    /// A track of the media, not one of the pseudo-tracks and not "none".
    bool isReal() const { return !id.isEmpty() && id != u"auto" && id != u"no"; }

    /// Tracks are the same choice when their ids are equal.
    bool operator==(const PlayerTrack &other) const { return id == other.id; }
};

/// The three lists of a player; each starts with the two pseudo-tracks.
struct PlayerTrackLists
{
    QList<PlayerTrack> video = PlayerTrack::pseudoTracks();
    QList<PlayerTrack> audio = PlayerTrack::pseudoTracks();
    QList<PlayerTrack> subtitle = PlayerTrack::pseudoTracks();

    bool operator==(const PlayerTrackLists &) const = default;
};

/// The text a menu shows for a track: title and language, each only when not blank, joined by " · ";
/// "Faixa " + id when both are blank.
QString trackLabel(const PlayerTrack &track);

Q_DECLARE_METATYPE(PlayerTrack)
