/*
 * Turns a signal exchange with a screen into one awaitable answer. ask connects a PendingAnswer
 * first and then emits requested; the first answer, or the prompt's destruction, settles the
 * result and wakes it.
 */
#include "settings/PinPrompt.h"

#include <QCoroSignal>
#include <QMetaMethod>

namespace {

/// One waiting ask, kept in the coroutine's frame so that it outlives the prompt.
class PendingAnswer : public QObject
{
    Q_OBJECT
public:
    bool correct = false;

    void take(bool answer)
    {
        if (m_taken)
            return;
        m_taken = true;
        correct = answer;
        // Queued because an answer given while requested is still being emitted arrives before the
        // co_await listens for done.
        QMetaObject::invokeMethod(this, &PendingAnswer::done, Qt::QueuedConnection);
    }

Q_SIGNALS:
    void done();

private:
    bool m_taken = false;
};

} // namespace

PinPrompt::PinPrompt(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<bool> PinPrompt::ask()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&PinPrompt::requested)))
        co_return false;
    PendingAnswer pending;
    connect(this, &PinPrompt::answered, &pending, &PendingAnswer::take);
    connect(this, &QObject::destroyed, &pending, [&pending] { pending.take(false); });
    Q_EMIT requested();
    co_await qCoro(&pending, &PendingAnswer::done);
    co_return pending.correct;
}

void PinPrompt::answer(bool correct)
{
    Q_EMIT answered(correct);
}

#include "PinPrompt.moc"
