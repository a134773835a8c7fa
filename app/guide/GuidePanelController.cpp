/*
 * Keeps the guide panel's header, progress and three rows in step with the previewed channel and
 * the clock. Setting a channel or a scope starts load(), which stores the answer and calls
 * redraw(); the timer calls redraw() alone, on the entries already held. The input fields
 * (m_streamId, m_name, m_logo) hold what the view asked for, while the shown ones change when an
 * answer arrives, so the old guide stays whole during a fetch.
 */
#include "guide/GuidePanelController.h"

using namespace Qt::StringLiterals;

namespace {
const QString noTime = u"--:--"_s;
}

// ---- Rows ----

QVariant GuideRowModel::rowData(int row, int role) const
{
    const Row &guideRow = m_rows.at(row);
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole: return guideRow.title;
    case TimesRole: return guideRow.times;
    case EmptyRole: return guideRow.empty;
    default: return {};
    }
}

QHash<int, QByteArray> GuideRowModel::roleNames() const
{
    return {{TitleRole, "title"}, {TimesRole, "times"}, {EmptyRole, "empty"}};
}

void GuideRowModel::setRows(QList<Row> rows)
{
    // The panel keeps its three rows: a new programme redraws them in place.
    updateRows(m_rows, std::move(rows), [](const Row &, const Row &) { return true; });
}

// ---- Panel ----

GuidePanelController::GuidePanelController(QObject *parent)
    : QObject(parent)
    , m_rows(new GuideRowModel(this))
{
    // The scope is read at each fetch, not here, so one set later is used. Without a scope the
    // client is null, and fetchShortGuide() then gives an empty list unless a cached one is fresh.
    m_fetch = [this](QString streamId) -> QCoro::Task<QList<GuideEntry>> {
        PlayerApiClient *client = m_scope ? m_scope->client() : nullptr;
        return fetchShortGuide(client, std::move(streamId));
    };
    m_redraw.setInterval(redrawMs);
    connect(&m_redraw, &QTimer::timeout, this, &GuidePanelController::redraw);
    // Fills the three rows with placeholders, so the model has its full length before any answer.
    redraw();
}

void GuidePanelController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
    // Fetches a channel that was given before the scope; one already requested is not fetched
    // again.
    if (scope && !m_streamId.isEmpty() && m_requested != m_streamId)
        load(m_streamId);
}

void GuidePanelController::setStreamId(const QString &streamId)
{
    if (m_streamId == streamId)
        return;
    // Must be set before load(): a cached answer arrives within that call and is compared with
    // m_streamId.
    m_streamId = streamId;
    Q_EMIT inputChanged();
    if (streamId.isEmpty()) {
        clear();
        return;
    }
    // Every channel previewed asks again: the guide cache answers at once while its entry is fresh.
    if (m_scope)
        load(streamId);
}

void GuidePanelController::clear()
{
    // A stopped preview (the section left, the lock closed) leaves nothing of its channel behind.
    m_requested.clear();
    m_shownStreamId.clear();
    m_shownName.clear();
    m_shownLogo.clear();
    m_entries.clear();
    m_hasData = false;
    m_redraw.stop();
    // redraw() emits changed(), so m_hasData and the shown fields have to be reset before it.
    redraw();
}

// The shown header follows only when the guide on display belongs to the current channel;
// otherwise load() copies the name when the answer comes.
void GuidePanelController::setChannelName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT inputChanged();
    // A cached answer can arrive before the name does.
    if (m_hasData && m_shownStreamId == m_streamId) {
        m_shownName = name;
        Q_EMIT changed();
    }
}

void GuidePanelController::setChannelLogo(const QString &logo)
{
    if (m_logo == logo)
        return;
    m_logo = logo;
    Q_EMIT inputChanged();
    if (m_hasData && m_shownStreamId == m_streamId) {
        m_shownLogo = logo;
        Q_EMIT changed();
    }
}

QCoro::Task<void> GuidePanelController::load(QString streamId)
{
    // The panel may be destroyed during the wait, so `self` is tested before any member is touched
    // again.
    QPointer<GuidePanelController> self(this);
    m_requested = streamId;
    QList<GuideEntry> entries;
    try {
        auto fetching = m_fetch(streamId);
        entries = co_await std::move(fetching);
    } catch (const std::exception &) {
        entries.clear(); // an unreadable answer shows as no guide
    }
    // Drops late answers. If A is fetched, then B, and A answers last, m_streamId is already B and
    // A's list is thrown away.
    if (!self || self->m_streamId != streamId)
        co_return;
    m_entries = std::move(entries);
    m_shownStreamId = streamId;
    m_shownName = m_name;
    m_shownLogo = m_logo;
    // Set for an empty list too: the panel then appears with three "not found" rows.
    m_hasData = true;
    if (!m_redraw.isActive())
        m_redraw.start();
    redraw();
}

void GuidePanelController::redraw()
{
    // One instant serves the whole pass, so a programme cannot count as both running and next.
    const QDateTime at = now();
    const std::optional<GuideEntry> current = currentGuideEntry(m_entries, at);
    const QList<GuideEntry> next = nextGuideEntries(m_entries, at);

    m_progress = current ? guideProgress(*current, at) : 0;
    m_startText = current ? guideTime(current->start) : noTime;
    m_stopText = current ? guideTime(current->stop) : noTime;

    QList<GuideEntry> shown;
    QList<bool> present;
    if (current)
        shown.append(*current);
    else
        shown.append(GuideEntry{});
    // `present` runs parallel to `shown`. With nothing running, and programmes at 21:00 and 22:00,
    // the lists are [blank, 21:00, 22:00] and [false, true, true]: the first row stays reserved
    // for the current programme.
    present.append(current.has_value());
    for (qsizetype i = 0; i < next.size() && shown.size() < 3; ++i) {
        shown.append(next.at(i));
        present.append(true);
    }
    QList<GuideRowModel::Row> rows;
    for (qsizetype i = 0; i < 3; ++i) {
        GuideRowModel::Row row;
        // The size test comes first because both lists may be shorter than three.
        if (i < shown.size() && present.at(i)) {
            const GuideEntry &entry = shown.at(i);
            row.empty = false;
            row.title = entry.title.isEmpty() ? u"Sem informação"_s : entry.title;
            row.times = guideTime(entry.start) + u" - "_s + guideTime(entry.stop);
        } else {
            row.title = u"Programação não encontrada"_s;
            row.times = noTime;
        }
        rows.append(row);
    }
    m_rows->setRows(std::move(rows));
    Q_EMIT changed();
}
