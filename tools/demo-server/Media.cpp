/*
 * Loads two movie files and a set of transport stream segments into memory, then serves the movies
 * by byte range and the segments as an endless live broadcast. load() must succeed first: it joins
 * the segments, notes where each packet keeps its timing fields and starts the clock. Elapsed time
 * then gives a segment number, and liveSegment() turns that number into a lap and a position,
 * copies the packets and shifts their timing by the lap. Playlists and LiveStreamer take their
 * numbers from the same clock, so both kinds of client follow one broadcast.
 */
#include "Media.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Demo {

namespace {

constexpr int kPacket = 188;
// PTS, DTS and the PCR base are 33-bit counters, so shifted values wrap at 2^33, about 26.5 hours
// at 90 kHz.
constexpr quint64 kTimestampMask = (quint64(1) << 33) - 1;

bool readFile(const QString &path, QByteArray *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + path + u": "_s + file.errorString();
        return false;
    }
    *out = file.readAll();
    return true;
}

// Gathers the 33 bits, stored as 3, 15 and 15 with a marker bit after each group. The bytes 21 00
// 05 BF 21 give 65536 + 24448 + 16 = 90000, one second.
quint64 readTimestamp(const uchar *p)
{
    return (quint64(p[0] & 0x0E) << 29) | (quint64(p[1]) << 22) | (quint64(p[2] & 0xFE) << 14)
        | (quint64(p[3]) << 7) | (quint64(p[4]) >> 1);
}

void writeTimestamp(uchar *p, quint64 ts)
{
    // Keeps the 4-bit prefix and the marker bits of the original field.
    p[0] = uchar((p[0] & 0xF1) | ((ts >> 29) & 0x0E));
    p[1] = uchar(ts >> 22);
    p[2] = uchar((p[2] & 0x01) | ((ts >> 14) & 0xFE));
    p[3] = uchar(ts >> 7);
    p[4] = uchar((p[4] & 0x01) | ((ts << 1) & 0xFE));
}

} // namespace

// Call it once on a fresh object, because m_loop and m_ccPerLap are added to without being reset.
// On failure it returns false with the reason in *error.
bool MediaLibrary::load(const QString &directory, QString *error)
{
    const QDir dir(directory);
    if (!readFile(dir.filePath(u"filme.mkv"_s), &m_mkv, error) || !readFile(dir.filePath(u"filme.mp4"_s), &m_mp4, error))
        return false;

    QByteArray playlist;
    if (!readFile(dir.filePath(u"live.m3u8"_s), &playlist, error))
        return false;
    double total = 0;
    QStringList segments;
    double lastDuration = 0;
    for (const QByteArray &rawLine : playlist.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith("#EXTINF:")) {
            // For "#EXTINF:2.000000," the comma is at 16, so 8 characters are read. Without a
            // comma the length is negative and mid() takes the rest of the line.
            lastDuration = line.mid(8, line.indexOf(',') - 8).toDouble();
        } else if (!line.isEmpty() && !line.startsWith('#')) {
            segments.append(QString::fromUtf8(line));
            total += lastDuration;
        }
    }
    if (segments.isEmpty()) {
        *error = u"live.m3u8 lists no segments"_s;
        return false;
    }
    m_segmentSeconds = total / segments.size();
    // The loop is a whole number of 25 fps frames; the playlist rounds to microseconds.
    m_loopTicks = qRound64(total * 25) * 3600;

    m_segmentStart.clear();
    for (const QString &name : std::as_const(segments)) {
        QByteArray data;
        if (!readFile(dir.filePath(name), &data, error))
            return false;
        // Zero also divides evenly by 188, so the empty check has to come before data[0] is read.
        if (data.size() % kPacket != 0 || data.isEmpty() || data[0] != 0x47) {
            *error = name + u" is not an MPEG-TS file"_s;
            return false;
        }
        m_segmentStart.append(m_loop.size() / kPacket);
        m_loop.append(data);
    }
    m_segmentStart.append(m_loop.size() / kPacket);

    const qsizetype count = m_loop.size() / kPacket;
    m_packets.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        const uchar *p = reinterpret_cast<const uchar *>(m_loop.constData()) + i * kPacket;
        PacketInfo &info = m_packets[i];
        info.pid = quint16(((p[1] & 0x1F) << 8) | p[2]);
        const bool unitStart = p[1] & 0x40;
        const int afc = (p[3] >> 4) & 3;
        // The continuity counter advances only on packets that carry a payload, so packets with
        // just an adaptation field add nothing.
        m_ccPerLap[info.pid] += (afc & 1) ? 1 : 0;
        int payload = 4;
        if (afc & 2) {
            const int length = p[4];
            // The PCR needs a flags byte and six bytes of its own, hence at least 7; it then
            // starts after the 4-byte header, the length byte and the flags byte, at offset 6.
            if (length > 0 && (p[5] & 0x10) && length >= 7)
                info.pcr = 6;
            payload = 5 + length;
        }
        // The 19 bytes are a 9-byte PES header followed by 5 bytes each for PTS and DTS, so the
        // reads below stay inside the packet.
        if (!(afc & 1) || !unitStart || payload + 19 > kPacket)
            continue;
        const uchar *pes = p + payload;
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1)
            continue;
        const uchar streamId = pes[3];
        if (!(streamId == 0xBD || (streamId >= 0xC0 && streamId <= 0xEF)))
            continue;
        const int flags = pes[7] >> 6;
        if (flags & 2)
            info.pts = qint16(payload + 9);
        if (flags == 3)
            info.dts = qint16(payload + 14);
    }
    m_clock.start();
    return true;
}

const QByteArray &MediaLibrary::movie(QStringView extension, QByteArray *contentType) const
{
    if (extension.compare(u"mkv", Qt::CaseInsensitive) == 0) {
        *contentType = "video/x-matroska";
        return m_mkv;
    }
    *contentType = extension.compare(u"mp4", Qt::CaseInsensitive) == 0 || extension.compare(u"m4v", Qt::CaseInsensitive) == 0
                       ? QByteArray("video/mp4")
                       : QByteArray("application/octet-stream");
    return m_mp4;
}

qint64 MediaLibrary::movieBytes(QStringView extension) const
{
    QByteArray type;
    return movie(extension, &type).size();
}

HttpReply MediaLibrary::fileReply(const QByteArray &data, const QByteArray &contentType, const HttpRequest &request)
{
    HttpReply reply;
    reply.contentType = contentType;
    reply.headers.emplaceBack("Accept-Ranges", "bytes");
    const QByteArray range = request.header("range").trimmed();
    // Only one range is understood; a list of ranges fails the match and gets the whole body.
    static const QRegularExpression pattern(u"^bytes=(\\d*)-(\\d*)$"_s);
    const auto match = pattern.match(QString::fromLatin1(range));
    if (range.isEmpty() || !match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty())) {
        reply.body = data;
        return reply;
    }
    const qint64 size = data.size();
    qint64 first;
    qint64 last;
    if (match.captured(1).isEmpty()) { // suffix: the last N bytes
        const qint64 n = match.captured(2).toLongLong();
        // With 1000 bytes, "bytes=-200" gives 800 to 999, and "bytes=-5000" is cut to the whole
        // file.
        first = qMax<qint64>(0, size - n);
        last = size - 1;
    } else {
        first = match.captured(1).toLongLong();
        last = match.captured(2).isEmpty() ? size - 1 : qMin(match.captured(2).toLongLong(), size - 1);
    }
    if (first >= size || first > last) {
        reply.status = 416;
        reply.headers.emplaceBack("Content-Range", "bytes */" + QByteArray::number(size));
        return reply;
    }
    reply.status = 206;
    reply.headers.emplaceBack("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                               + QByteArray::number(size));
    reply.body = data.mid(first, last - first + 1);
    return reply;
}

qint64 MediaLibrary::liveSegmentNow() const
{
    // The broadcast "started" a minute before the server, so playlists always have history.
    const double seconds = m_clock.elapsed() / 1000.0 + 60.0;
    // With 2-second segments this is 30 right after load() and 32 five seconds later.
    return qint64(seconds / m_segmentSeconds);
}

void MediaLibrary::rewritePacket(char *packet, const PacketInfo &info, qint64 lap) const
{
    if (lap == 0)
        return;
    uchar *p = reinterpret_cast<uchar *>(packet);
    const quint64 offset = quint64(lap) * quint64(m_loopTicks);
    const int cc = p[3] & 0x0F;
    // The counter has 4 bits: a value of 5 on lap 3 with 100 payload packets per lap becomes 305,
    // stored as 1.
    p[3] = uchar((p[3] & 0xF0) | ((cc + lap * m_ccPerLap.value(info.pid)) & 0x0F));
    if (info.pcr >= 0) {
        uchar *q = p + info.pcr;
        quint64 base = (quint64(q[0]) << 25) | (quint64(q[1]) << 17) | (quint64(q[2]) << 9) | (quint64(q[3]) << 1)
            | (quint64(q[4]) >> 7);
        base = (base + offset) & kTimestampMask;
        q[0] = uchar(base >> 25);
        q[1] = uchar(base >> 17);
        q[2] = uchar(base >> 9);
        q[3] = uchar(base >> 1);
        q[4] = uchar((q[4] & 0x7F) | ((base & 1) << 7));
    }
    if (info.pts >= 0)
        writeTimestamp(p + info.pts, (readTimestamp(p + info.pts) + offset) & kTimestampMask);
    if (info.dts >= 0)
        writeTimestamp(p + info.dts, (readTimestamp(p + info.dts) + offset) & kTimestampMask);
}

QByteArray MediaLibrary::liveSegment(qint64 k) const
{
    const int n = segmentCount();
    if (k < 0 || n <= 0)
        return {};
    // With 15 segments, k = 37 is lap 2, segment 7.
    const qint64 lap = k / n;
    const int seg = int(k % n);
    const qsizetype from = m_segmentStart[seg];
    const qsizetype to = m_segmentStart[seg + 1];
    QByteArray out = m_loop.mid(from * kPacket, (to - from) * kPacket);
    for (qsizetype i = from; i < to; ++i)
        rewritePacket(out.data() + (i - from) * kPacket, m_packets[i], lap);
    return out;
}

QByteArray MediaLibrary::livePlaylist(const QByteArray &segmentPrefix) const
{
    const qint64 now = liveSegmentNow();
    // At most four segments are listed; at now = 30 they are 27 to 30, and the media sequence
    // number 27 tells the player how far the window has moved.
    const qint64 first = qMax<qint64>(0, now - 3);
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(qCeil(m_segmentSeconds))
        + "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + '\n';
    for (qint64 k = first; k <= now; ++k)
        out += "#EXTINF:" + QByteArray::number(m_segmentSeconds, 'f', 6) + ",\n" + segmentPrefix + QByteArray::number(k) + ".ts\n";
    return out;
}

LiveStreamer::LiveStreamer(const MediaLibrary &media, QTcpSocket *socket)
    : QObject(socket)
    , m_media(media)
    , m_socket(socket)
{
    socket->write(Exchange::statusLine(200)
                  + "Content-Type: video/mp2t\r\nTransfer-Encoding: chunked\r\nCache-Control: no-cache\r\n"
                    "Connection: close\r\n\r\n");
    // One segment of history first, so the player can start at once.
    m_next = qMax<qint64>(0, m_media.liveSegmentNow() - 1);
    connect(&m_timer, &QTimer::timeout, this, &LiveStreamer::pump);
    m_timer.start(250);
    pump();
}

void LiveStreamer::pump()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        m_timer.stop();
        return;
    }
    // A client that stopped reading does not make the server buffer without end.
    if (m_socket->bytesToWrite() > 4 * 1024 * 1024)
        return;
    const qint64 now = m_media.liveSegmentNow();
    // m_next moves only when a segment is queued, so what a skipped tick left out follows later in
    // order.
    while (m_next <= now) {
        const QByteArray segment = m_media.liveSegment(m_next++);
        // The size line is hexadecimal. A size of 0 would end the body, which cannot happen here
        // since load() refuses empty segments.
        m_socket->write(QByteArray::number(segment.size(), 16) + "\r\n");
        m_socket->write(segment);
        m_socket->write("\r\n");
    }
}

} // namespace Demo
