/*
 * Supplies the guide strip with the current and next programme of one channel. load() stores a
 * channel's entries, and the getters work out their answers from those entries and the clock on
 * each call, so nothing derived is kept. guideChanged() tells the view to read them again, after
 * an answer, a channel change or a timer tick. m_generation ties each answer to the channel
 * selection that asked for it.
 */
#include "guide/GuideStripController.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The arguments are copies, since the coroutine may still be waiting after the caller has
// returned. Without a scope the answer is an empty list, and nothing is requested or cached.
QCoro::Task<QList<GuideEntry>> guideOf(QPointer<AppScope> scope, QString streamId)
{
    if (!scope)
        co_return QList<GuideEntry>();
    co_return co_await fetchShortGuide(scope->client(), streamId);
}

} // namespace

GuideStripController::GuideStripController(QObject *parent) : QObject(parent)
{
    m_now = [] { return QDateTime::currentDateTime(); };
    m_fetch = [this](QString streamId) { return guideOf(m_scope, std::move(streamId)); };
    // The clock moves the bar and the current programme; no new request is made.
    m_redraw.setInterval(30'000);
    connect(&m_redraw, &QTimer::timeout, this, &GuideStripController::guideChanged);
}

void GuideStripController::setStreamId(const QString &streamId)
{
    if (m_streamId == streamId)
        return;
    m_streamId = streamId;
    // The previous channel's programmes never show under the new one, not even until its answer.
    const bool hadEntries = !m_entries.isEmpty();
    m_entries.clear();
    // Makes any answer still on its way outdated, also when the new stream id is empty and no load
    // follows.
    ++m_generation;
    Q_EMIT streamIdChanged();
    if (hadEntries)
        Q_EMIT guideChanged();
    if (streamId.isEmpty()) {
        m_redraw.stop();
        return;
    }
    // Starting a running timer restarts its interval, so the first tick comes 30 seconds after the
    // channel change.
    m_redraw.start();
    load();
}

void GuideStripController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
    // A channel set before the scope got an empty list, so it is fetched now; entries already held
    // are kept.
    if (!m_streamId.isEmpty() && m_entries.isEmpty())
        load();
}

QCoro::Task<void> GuideStripController::load()
{
    QPointer<GuideStripController> self(this);
    // A counter tells more than the stream id would: going from A to B and back to A gives 1, 2,
    // 3, and the answer to the first request for A is still dropped.
    const int generation = m_generation;
    QList<GuideEntry> entries = co_await m_fetch(m_streamId);
    if (!self || self->m_generation != generation)
        co_return;
    m_entries = std::move(entries);
    Q_EMIT guideChanged();
}

bool GuideStripController::hasCurrent() const
{
    return currentGuideEntry(m_entries, m_now()).has_value();
}

double GuideStripController::progress() const
{
    // Read once, so the programme is chosen and measured at the same instant.
    const QDateTime now = m_now();
    const std::optional<GuideEntry> current = currentGuideEntry(m_entries, now);
    return current ? guideProgress(*current, now) : 0.0;
}

QString GuideStripController::currentTimes() const
{
    const std::optional<GuideEntry> current = currentGuideEntry(m_entries, m_now());
    return current ? guideTime(current->start) + u'-' + guideTime(current->stop) : QString();
}

QString GuideStripController::currentTitle() const
{
    const std::optional<GuideEntry> current = currentGuideEntry(m_entries, m_now());
    // The fallback text means that no programme is running; a running one without a title gives an
    // empty string.
    return current ? current->title : u"Sem programação"_s;
}

bool GuideStripController::hasNext() const
{
    return !nextGuideEntries(m_entries, m_now()).isEmpty();
}

QString GuideStripController::nextTime() const
{
    // Takes the first entry in list order that starts after now. parseShortGuide() keeps the
    // provider's order, so this is the soonest one when the listing is in time order.
    const QList<GuideEntry> next = nextGuideEntries(m_entries, m_now());
    return next.isEmpty() ? QString() : guideTime(next.constFirst().start);
}

QString GuideStripController::nextTitle() const
{
    const QList<GuideEntry> next = nextGuideEntries(m_entries, m_now());
    return next.isEmpty() ? QString() : next.constFirst().title;
}
