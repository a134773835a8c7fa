/*
 * Fetches the short programme guide of one stream and answers what is on now and what comes next.
 * Setting the stream id or the scope starts a load, which replaces the stored entries and emits
 * guideChanged. The getters cache nothing: they search those entries against the clock on every
 * call, so a timer that repeats the signal is enough to move the strip on.
 */
#include "playback/GuideStripController.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Takes both arguments by value so they live in the coroutine's frame across the await; without a
// scope the guide is empty.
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
    // The first non-empty id stays: later calls change nothing.
    if (!m_streamId.isEmpty() || streamId.isEmpty())
        return;
    m_streamId = streamId;
    m_redraw.start();
    Q_EMIT streamIdChanged();
    load();
}

void GuideStripController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
    // An id set before the scope has loaded an empty list, so the load is repeated here.
    if (!m_streamId.isEmpty() && m_entries.isEmpty())
        load();
}

QCoro::Task<void> GuideStripController::load()
{
    // The controller may be destroyed during the await; this local outlives it and tells.
    QPointer<GuideStripController> self(this);
    QList<GuideEntry> entries = co_await m_fetch(m_streamId);
    if (!self)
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
    // One reading serves both the lookup and the fraction, so they cannot disagree at a programme
    // boundary.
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
    return current ? current->title : u"Sem programação"_s;
}

bool GuideStripController::hasNext() const
{
    return !nextGuideEntries(m_entries, m_now()).isEmpty();
}

QString GuideStripController::nextTime() const
{
    const QList<GuideEntry> next = nextGuideEntries(m_entries, m_now());
    return next.isEmpty() ? QString() : guideTime(next.constFirst().start);
}

QString GuideStripController::nextTitle() const
{
    const QList<GuideEntry> next = nextGuideEntries(m_entries, m_now());
    return next.isEmpty() ? QString() : next.constFirst().title;
}
