#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

/// Keeps every thread of the global pool busy until release() (or destruction), so work queued
/// meanwhile provably has not run: a test can tell what the calling thread did itself.
class HeldThreadPool
{
public:
    /// Returns once all the pool's threads are held.
    HeldThreadPool()
    {
        m_count = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < m_count; ++i) {
            m_tasks.append(QtConcurrent::run([this] {
                m_started.release();
                m_gate.acquire();
            }));
        }
        m_held = m_started.tryAcquire(m_count, 10000);
    }
    ~HeldThreadPool() { release(); }
    bool isHeld() const { return m_held; }
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.release(m_count);
        for (QFuture<void> &task : m_tasks)
            task.waitForFinished();
    }

private:
    int m_count = 0;
    bool m_held = false;
    bool m_released = false;
    QSemaphore m_started;
    QSemaphore m_gate;
    QList<QFuture<void>> m_tasks;
};
