/*
 * Builds a track's menu text from trimmed copies, so a title of only spaces counts as missing.
 */
#include "playback/PlayerTrack.h"

using namespace Qt::StringLiterals;

QString trackLabel(const PlayerTrack &track)
{
    const QString title = track.title.trimmed();
    const QString language = track.language.trimmed();
    if (title.isEmpty() && language.isEmpty())
        return u"Faixa "_s + track.id;
    if (title.isEmpty())
        return language;
    if (language.isEmpty())
        return title;
    return title + u" · "_s + language;
}
