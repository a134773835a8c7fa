#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <list>

/// Decoded pictures kept in memory, least recently used first out, bounded both by a number of
/// images and by their bytes. One per process; safe to use from any thread (image providers may run on
/// Qt Quick's loader thread).
class MemoryImageCache
{
public:
    static MemoryImageCache &instance();

    void setLimits(int maxImages, qint64 maxBytes);
    int maxImages() const { return m_maxImages; }
    qint64 maxBytes() const { return m_maxBytes; }

    /// The picture under `key` (marking it recently used), or a null image.
    QImage find(const QString &key);
    void insert(const QString &key, const QImage &image);
    void clear();

    bool contains(const QString &key) const;
    int count() const;
    qint64 bytes() const;

private:
    struct Entry
    {
        QString key;
        QImage image;
    };
    void evict();

    mutable QMutex m_mutex;
    std::list<Entry> m_entries; // most recently used at the front
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
    int m_maxImages = 1000;
    qint64 m_maxBytes = 100 * 1024 * 1024;
};
