#pragma once

#include "Http.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Demo {

/// The shipped clips, held in memory: the movie (MKV and MP4) and the live loop, which is replayed
/// forever with its timestamps, clock references and continuity counters shifted by one loop length
/// per lap, so players see one continuous live transport stream.
class MediaLibrary
{
public:
    bool load(const QString &directory, QString *error);

    /// The movie file for a requested container extension ("mkv" gives the Matroska file, anything
    /// else the MP4 file), with the Content-Type to send.
    const QByteArray &movie(QStringView extension, QByteArray *contentType) const;
    /// A file answer honouring a "Range: bytes=a-b" request header (206 / 416).
    static HttpReply fileReply(const QByteArray &data, const QByteArray &contentType, const HttpRequest &request);

    int segmentCount() const { return int(m_segmentStart.size()) - 1; }
    double segmentSeconds() const { return m_segmentSeconds; }
    /// Index of the segment being "broadcast" now (grows by one every segmentSeconds()).
    qint64 liveSegmentNow() const;
    /// Segment k of the endless stream (lap k / segmentCount()).
    QByteArray liveSegment(qint64 k) const;
    /// A live HLS playlist of the last few segments; segment addresses are `segmentPrefix` + k + ".ts".
    QByteArray livePlaylist(const QByteArray &segmentPrefix) const;

    qint64 movieBytes(QStringView extension) const;
    qint64 liveLoopBytes() const { return m_loop.size(); }

private:
    struct PacketInfo
    {
        qint16 pcr = -1; ///< byte offset of the PCR in the packet, or -1
        qint16 pts = -1; ///< byte offset of the PTS, or -1
        qint16 dts = -1; ///< byte offset of the DTS, or -1
        quint16 pid = 0;
    };
    void rewritePacket(char *packet, const PacketInfo &info, qint64 lap) const;

    QByteArray m_mkv;
    QByteArray m_mp4;
    QByteArray m_loop; ///< all segments, 188-byte packets
    QList<PacketInfo> m_packets;
    QList<qsizetype> m_segmentStart; ///< packet index of each segment, plus the end
    QHash<quint16, int> m_ccPerLap;  ///< packets per PID in one lap (continuity counters advance by it)
    qint64 m_loopTicks = 0;          ///< loop length in 90 kHz ticks
    double m_segmentSeconds = 2.0;
    QElapsedTimer m_clock;
};

/// Writes the live loop to one connection as an endless chunked MPEG-TS body, at real-time pace after
/// a burst of one segment. Lives as a child of the socket and ends with it.
class LiveStreamer : public QObject
{
    Q_OBJECT
public:
    LiveStreamer(const MediaLibrary &media, QTcpSocket *socket);

private:
    void pump();

    const MediaLibrary &m_media;
    QTcpSocket *m_socket;
    qint64 m_next = 0;
    QTimer m_timer;
};

} // namespace Demo
