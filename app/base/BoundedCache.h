#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <list>

/// A memory cache that stays small over a long session: at most `maxEntries` entries and `maxBytes`
/// of their estimated size. When either is exceeded, the entries stored longest ago go first; storing
/// a key again counts as new. A value larger than `maxBytes` on its own is not kept at all. Not
/// thread-safe.
template <typename Value>
class BoundedCache
{
public:
    using SizeOf = std::function<qint64(const Value &)>;

    BoundedCache(qsizetype maxEntries, qint64 maxBytes, SizeOf sizeOf)
        : m_maxEntries(maxEntries)
        , m_maxBytes(maxBytes)
        , m_sizeOf(std::move(sizeOf))
    {
    }
    // The index points into the list: a copy would point into the original's.
    BoundedCache(const BoundedCache &) = delete;
    BoundedCache &operator=(const BoundedCache &) = delete;
    BoundedCache(BoundedCache &&) = default;
    BoundedCache &operator=(BoundedCache &&) = default;

    const Value *find(const QString &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &(*it)->value;
    }
    bool contains(const QString &key) const { return m_index.contains(key); }

    void insert(const QString &key, Value value)
    {
        remove(key);
        const qint64 bytes = qint64(key.size()) * qint64(sizeof(QChar)) + m_sizeOf(value);
        if (bytes > m_maxBytes || m_maxEntries <= 0)
            return;
        m_order.push_back(Node{key, std::move(value), bytes});
        m_index.insert(key, std::prev(m_order.end()));
        m_bytes += bytes;
        while (qsizetype(m_order.size()) > m_maxEntries || m_bytes > m_maxBytes)
            erase(m_order.begin());
    }

    void remove(const QString &key)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.cend())
            erase(*it);
    }

    /// Drops every entry for which `drop(key, value)` is true.
    template <typename Predicate>
    void removeIf(Predicate drop)
    {
        for (auto it = m_order.begin(); it != m_order.end();) {
            const auto next = std::next(it);
            if (drop(it->key, it->value))
                erase(it);
            it = next;
        }
    }

    void clear()
    {
        m_order.clear();
        m_index.clear();
        m_bytes = 0;
    }

    qsizetype size() const { return qsizetype(m_order.size()); }
    qint64 bytes() const { return m_bytes; }
    qsizetype maxEntries() const { return m_maxEntries; }
    qint64 maxBytes() const { return m_maxBytes; }

private:
    struct Node
    {
        QString key;
        Value value;
        qint64 bytes = 0;
    };
    using Iterator = typename std::list<Node>::iterator;

    void erase(Iterator it)
    {
        m_bytes -= it->bytes;
        m_index.remove(it->key);
        m_order.erase(it);
    }

    qsizetype m_maxEntries;
    qint64 m_maxBytes;
    SizeOf m_sizeOf;
    std::list<Node> m_order; ///< oldest first
    QHash<QString, Iterator> m_index;
    qint64 m_bytes = 0;
};

/// The estimated memory of a text: its characters and the string's own header.
inline qint64 textBytes(const QString &text)
{
    return qint64(text.size()) * qint64(sizeof(QChar)) + 32;
}
