/*
 * Draws the rows of the open player menu from a snapshot of the player's tracks, choices and rate.
 * update() has entriesOf build the complete list, then either merges it into the rows shown or
 * replaces them, depending on whether the menu is still the same one. The kind and unavailable
 * state are settled after the rows, and each is signalled only on a change.
 */
#include "player/PlayerMenuModel.h"

#include "player/PlayerText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QList<PlayerTrack> realTracks(const QList<PlayerTrack> &tracks)
{
    QList<PlayerTrack> out;
    std::copy_if(tracks.cbegin(), tracks.cend(), std::back_inserter(out),
                 [](const PlayerTrack &track) { return track.isReal(); });
    return out;
}

} // namespace

QVariant PlayerMenuModel::rowData(int row, int role) const
{
    const PlayerMenuEntry &entry = m_entries.at(row);
    switch (role) {
    case LabelRole:
        return entry.label;
    case MarkedRole:
        return entry.marked;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlayerMenuModel::roleNames() const
{
    static const QHash<int, QByteArray> names{{LabelRole, "label"}, {MarkedRole, "marked"}};
    return names;
}

std::optional<PlayerMenuEntry> PlayerMenuModel::entryAt(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return std::nullopt;
    return m_entries.at(row);
}

QString PlayerMenuModel::titleOf(Kind kind)
{
    switch (kind) {
    case Kind::Subtitles:
        return u"Legendas"_s;
    case Kind::Audio:
        return u"Áudio"_s;
    case Kind::Speed:
        return u"Velocidade"_s;
    case Kind::None:
        break;
    }
    return {};
}

QList<PlayerMenuEntry> PlayerMenuModel::entriesOf(Kind kind, const Source &source)
{
    QList<PlayerMenuEntry> entries;
    switch (kind) {
    case Kind::Subtitles: {
        const QList<PlayerTrack> tracks = realTracks(source.tracks.subtitle);
        // Leaving before "Desligadas" is added keeps the list empty, which is what update() takes
        // as unavailable.
        if (tracks.isEmpty())
            break;
        // Without a real current track "Desligadas" gets the mark. A real one that is not in the
        // list leaves every row unmarked.
        const bool subtitlesOn = source.subtitleTrack.isReal();
        entries.append({u"Desligadas"_s, !subtitlesOn, PlayerTrack::noTrack()});
        for (const PlayerTrack &track : tracks)
            entries.append({trackLabel(track), subtitlesOn && track == source.subtitleTrack, track});
        break;
    }
    case Kind::Audio:
        for (const PlayerTrack &track : realTracks(source.tracks.audio))
            entries.append({trackLabel(track), track == source.audioTrack, track});
        break;
    case Kind::Speed:
        // Exact comparison works for a rate that was itself picked from this table, as PlayerMenus
        // does.
        for (double speed : PlayerText::speeds)
            entries.append({PlayerText::speedLabel(speed), speed == source.rate, {}, speed});
        break;
    case Kind::None:
        break;
    }
    return entries;
}

void PlayerMenuModel::update(Kind kind, const Source &source)
{
    QList<PlayerMenuEntry> entries = entriesOf(kind, source);
    // Rows of the same menu are matched by label alone, so a moved mark updates them in place.
    // Another menu has unrelated rows, hence the reset.
    if (kind == m_kind) {
        updateRows(m_entries, std::move(entries),
                   [](const PlayerMenuEntry &a, const PlayerMenuEntry &b) { return a.label == b.label; });
    } else {
        resetRows(m_entries, std::move(entries));
    }
    // Comes after the rows, so a slot on kindChanged already finds the new menu's entries.
    if (kind != m_kind) {
        m_kind = kind;
        Q_EMIT kindChanged();
    }
    // An empty list means unavailable only for track menus; with no menu open it is the normal
    // state.
    const bool unavailable = (kind == Kind::Subtitles || kind == Kind::Audio) && m_entries.isEmpty();
    if (unavailable != m_unavailable) {
        m_unavailable = unavailable;
        Q_EMIT unavailableChanged();
    }
}
