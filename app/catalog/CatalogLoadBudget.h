#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

/// The working memory of the catalog loads that decode at once (list answers repaired and parsed,
/// cache files read and parsed), counted in input bytes. A decode waits on its worker thread until its
/// bytes fit; one larger than the whole budget runs alone. So a huge provider's three lists are decoded
/// one after another instead of all together, while ordinary ones still decode side by side. The
/// waiting worker hands its place in the thread pool back, so other background work goes on. Any
/// thread.
class CatalogLoadBudget
{
public:
    /// About four times this is in use at the peak of a decode: the input, its repaired copy, the
    /// parser's pieces and the catalog built.
    static constexpr qint64 defaultBytes = qint64(384) * 1024 * 1024;

    /// The budget of every catalog load of the process.
    static CatalogLoadBudget &instance();
    explicit CatalogLoadBudget(qint64 bytes = defaultBytes);

    /// Bytes held while it lives; given back when it is destroyed.
    class Share
    {
    public:
        Share() = default;
        Share(Share &&other) noexcept : m_budget(other.m_budget), m_bytes(other.m_bytes) { other.m_budget = nullptr; }
        Share &operator=(Share &&other) noexcept;
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;
        ~Share() { release(); }
        void release();

    private:
        friend class CatalogLoadBudget;
        Share(CatalogLoadBudget *budget, qint64 bytes) : m_budget(budget), m_bytes(bytes) { }
        CatalogLoadBudget *m_budget = nullptr;
        qint64 m_bytes = 0;
    };

    /// Waits until `bytes` fit in what is free, or nothing at all is held, then holds them.
    Share take(qint64 bytes);

    qint64 heldBytes() const;
    /// Decodes waiting for their share now.
    int waiting() const;
    /// The most shares held at once so far (tests).
    int peakShares() const;
    void setBytesForTests(qint64 bytes);
    void resetPeakForTests();

private:
    void give(qint64 bytes);

    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    qint64 m_capacity;
    qint64 m_held = 0;
    int m_shares = 0;
    int m_peak = 0;
    int m_waiting = 0;
};
