#include "ui/MemoryImageCache.h"

MemoryImageCache &MemoryImageCache::instance()
{
    static MemoryImageCache cache;
    return cache;
}

void MemoryImageCache::setLimits(int maxImages, qint64 maxBytes)
{
    m_maxImages = maxImages;
    m_maxBytes = maxBytes;
    evict();
}

QImage MemoryImageCache::find(const QString &key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return {};
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return m_entries.front().image;
}

void MemoryImageCache::insert(const QString &key, const QImage &image)
{
    if (const auto it = m_index.constFind(key); it != m_index.cend()) {
        m_bytes -= (*it)->image.sizeInBytes();
        m_entries.erase(*it);
        m_index.erase(it);
    }
    if (image.isNull() || image.sizeInBytes() > m_maxBytes)
        return;
    m_entries.push_front({key, image});
    m_index.insert(key, m_entries.begin());
    m_bytes += image.sizeInBytes();
    evict();
}

void MemoryImageCache::clear()
{
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

void MemoryImageCache::evict()
{
    while (!m_entries.empty() && (int(m_entries.size()) > m_maxImages || m_bytes > m_maxBytes)) {
        const Entry &last = m_entries.back();
        m_bytes -= last.image.sizeInBytes();
        m_index.remove(last.key);
        m_entries.pop_back();
    }
}
