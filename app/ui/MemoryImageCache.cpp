/*
 * Pairs a recency-ordered list of images with a hash of iterators into it, so finding, reordering
 * and removing an entry need no walk along the list. The list, the hash and the byte total change
 * together under one mutex; evict() then trims from the back until both limits hold.
 */
#include "ui/MemoryImageCache.h"

MemoryImageCache &MemoryImageCache::instance()
{
    static MemoryImageCache cache;
    return cache;
}

void MemoryImageCache::setLimits(int maxImages, qint64 maxBytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxImages = maxImages;
    m_maxBytes = maxBytes;
    evict();
}

QImage MemoryImageCache::find(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return {};
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return m_entries.front().image;
}

void MemoryImageCache::insert(const QString &key, const QImage &image)
{
    QMutexLocker lock(&m_mutex);
    if (const auto it = m_index.constFind(key); it != m_index.cend()) {
        m_bytes -= (*it)->image.sizeInBytes();
        m_entries.erase(*it);
        m_index.erase(it);
    }
    // Any earlier entry under this key is already gone, so a null or oversized image leaves the
    // key absent.
    if (image.isNull() || image.sizeInBytes() > m_maxBytes)
        return;
    m_entries.push_front({key, image});
    m_index.insert(key, m_entries.begin());
    m_bytes += image.sizeInBytes();
    evict();
}

void MemoryImageCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

// Callers already hold the mutex, which is not recursive: locking here would deadlock.
void MemoryImageCache::evict()
{
    while (!m_entries.empty() && (int(m_entries.size()) > m_maxImages || m_bytes > m_maxBytes)) {
        const Entry &last = m_entries.back();
        m_bytes -= last.image.sizeInBytes();
        m_index.remove(last.key);
        m_entries.pop_back();
    }
}

bool MemoryImageCache::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_index.contains(key);
}

int MemoryImageCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

qint64 MemoryImageCache::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}
