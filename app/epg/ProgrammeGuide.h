#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

/// One programme of an account's whole guide. Times are seconds since 1970-01-01 UTC.
struct GuideProgramme
{
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    QString description; ///< empty when the source has none

    bool operator==(const GuideProgramme &) const = default;
};

/// What every live channel of the signed-in account shows over the days its source covers. Readers ask
/// only for the channels and hours in view: the whole guide stays on disk. UI thread only.
class ProgrammeGuide : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// The programmes of live channel `streamId` that overlap [from, to), in time order, none
    /// overlapping another.
    virtual QList<GuideProgramme> programmes(const QString &streamId, qint64 from, qint64 to) const = 0;
    /// Whether the guide lists the channel at all.
    virtual bool hasChannel(const QString &streamId) const = 0;
    /// The first start and the last stop over all channels; {0, 0} when the guide is empty.
    virtual std::pair<qint64, qint64> span() const = 0;

Q_SIGNALS:
    /// Another guide was read (a refresh, another source): what is shown must be asked for again.
    void changed();
};
