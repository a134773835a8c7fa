/*
 * Admission control for decodes, built on one mutex and one condition variable. take() blocks
 * until the request fits and books it in the counters; the Share it returns carries the byte count
 * back through give(), which wakes the waiters to test again.
 */
#include "catalog/CatalogLoadBudget.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

CatalogLoadBudget &CatalogLoadBudget::instance()
{
    static CatalogLoadBudget budget;
    return budget;
}

CatalogLoadBudget::CatalogLoadBudget(qint64 bytes)
    : m_capacity(std::max<qint64>(bytes, 1))
{
}

CatalogLoadBudget::Share &CatalogLoadBudget::Share::operator=(Share &&other) noexcept
{
    if (this != &other) {
        // Gives back the bytes already held before the members are overwritten, or they would stay
        // counted for good.
        release();
        m_budget = other.m_budget;
        m_bytes = other.m_bytes;
        other.m_budget = nullptr;
    }
    return *this;
}

void CatalogLoadBudget::Share::release()
{
    if (m_budget)
        m_budget->give(m_bytes);
    // Makes a second release, such as the destructor's after an explicit call, do nothing.
    m_budget = nullptr;
}

CatalogLoadBudget::Share CatalogLoadBudget::take(qint64 bytes)
{
    bytes = std::max<qint64>(bytes, 0);
    std::unique_lock lock(m_mutex);
    // With a capacity of 100, a request for 150 waits while a share of 10 is out and passes once
    // no share is left.
    const auto fits = [&] { return m_shares == 0 || m_held + bytes <= m_capacity; };
    if (!fits()) {
        ++m_waiting;
        // A pool thread asleep here would otherwise keep covers and other loads from running.
        QThreadPool *pool = QThreadPool::globalInstance();
        const bool pooled = pool->contains(QThread::currentThread());
        if (pooled)
            pool->releaseThread();
        m_freed.wait(lock, fits);
        --m_waiting;
        if (pooled) {
            lock.unlock();
            pool->reserveThread();
            lock.lock();
        }
    }
    m_held += bytes;
    ++m_shares;
    m_peak = std::max(m_peak, m_shares);
    return Share(this, bytes);
}

void CatalogLoadBudget::give(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_held -= bytes;
        --m_shares;
    }
    // Wakes all waiters, since their sizes differ and the freed bytes may suit only some.
    m_freed.notify_all();
}

qint64 CatalogLoadBudget::heldBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

int CatalogLoadBudget::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

int CatalogLoadBudget::peakShares() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

void CatalogLoadBudget::setBytesForTests(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_capacity = std::max<qint64>(bytes, 1);
    }
    m_freed.notify_all();
}

void CatalogLoadBudget::resetPeakForTests()
{
    std::lock_guard lock(m_mutex);
    // Restarts from the shares still out, not from zero.
    m_peak = m_shares;
}
