/*
 * Moves a current row through the live channel list and delays opening the channel until the moves
 * pause. step and zapBy choose a row, publish it through setCurrentRow and restart one single-shot
 * timer; its timeout, or settle() before that, ends in previewCurrentRow, while cancel() only
 * stops it. The list model is borrowed and must outlive its use here.
 */
#include "livetv/ChannelListNavigator.h"

#include "base/Logging.h"
#include "livetv/LiveTvModels.h"
#include "text/QualityTags.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ChannelListNavigator::ChannelListNavigator(const LiveChannelModel *channels, PreviewedChannel previewed,
                                           PreviewChannel preview, QObject *parent)
    : QObject(parent)
    , m_channels(channels)
    , m_previewed(std::move(previewed))
    , m_preview(std::move(preview))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(defaultSettle);
    // A single-shot timer is already inactive when its timeout is delivered, so pending() is false
    // throughout this handler, as it is in settle().
    connect(&m_settle, &QTimer::timeout, this, [this] {
        previewCurrentRow();
        Q_EMIT pendingChanged();
    });
}

// Leaves the timer alone: a wait already running will preview whatever row is current when it
// ends.
void ChannelListNavigator::setCurrentRow(int row)
{
    if (m_currentRow == row)
        return;
    m_currentRow = row;
    Q_EMIT currentRowChanged();
}

int ChannelListNavigator::previewedRow() const
{
    const CatalogItem previewed = m_previewed();
    if (previewed.isNull())
        return -1;
    const QList<CatalogItem> &channels = m_channels->channels();
    // The current row is tried first, so a channel listed twice resolves to the row the user is
    // on. The bounds check covers a list that has shrunk.
    if (m_currentRow >= 0 && m_currentRow < channels.size() && isSameChannel(channels.at(m_currentRow), previewed))
        return m_currentRow;
    for (int i = 0; i < channels.size(); ++i) {
        if (isSameChannel(channels.at(i), previewed))
            return i;
    }
    return -1;
}

void ChannelListNavigator::step(int delta)
{
    const int count = m_channels->rowCount();
    if (count == 0 || delta == 0)
        return;
    const int start = m_currentRow >= 0 ? m_currentRow : previewedRow();
    // In a list of 5, +1 from row 4 stays at 4. With no starting row, down enters at the first row
    // and up at the last.
    const int row = start < 0 ? (delta > 0 ? 0 : count - 1) : std::clamp(start + delta, 0, count - 1);
    setCurrentRow(row);
    startSettle();
}

bool ChannelListNavigator::canStep(int delta) const
{
    const int count = m_channels->rowCount();
    if (count == 0 || delta == 0)
        return false;
    const int start = m_currentRow >= 0 ? m_currentRow : previewedRow();
    return start < 0 || std::clamp(start + delta, 0, count - 1) != start;
}

bool ChannelListNavigator::canZap(int delta) const
{
    const int count = m_channels->rowCount();
    if (delta == 0 || count == 0)
        return false;
    // A previewed channel outside the list (the list changed meanwhile) can still zap into it.
    return count > 1 || previewedRow() < 0;
}

CatalogItem ChannelListNavigator::zapBy(int delta)
{
    if (!canZap(delta))
        return {};
    const int count = m_channels->rowCount();
    // Keys quicker than the settle step on from the channel shown, not from the one still playing.
    const int start = pending() && m_currentRow >= 0 ? m_currentRow : previewedRow();
    int row = 0;
    // The second addition is needed because % keeps the sign in C++: with 10 rows, -1 from row 0
    // gives -1, then 9.
    if (start >= 0)
        row = ((start + delta) % count + count) % count;
    else
        row = delta > 0 ? 0 : count - 1;
    // Fetched before setCurrentRow emits, so a listener that changes the list cannot alter which
    // channel is returned.
    const CatalogItem item = m_channels->at(row);
    setCurrentRow(row);
    qCInfo(lcLive).noquote() << u"zap to row %1 of %2: channel %3"_s.arg(QString::number(row),
                                                                        QString::number(count), item.id());
    startSettle();
    return item;
}

void ChannelListNavigator::settle()
{
    if (!pending())
        return;
    // The channel opens before anyone hears that nothing waits any more.
    m_settle.stop();
    previewCurrentRow();
    Q_EMIT pendingChanged();
}

void ChannelListNavigator::cancel()
{
    if (!m_settle.isActive())
        return;
    // The current row stays where the step left it.
    m_settle.stop();
    Q_EMIT pendingChanged();
}

void ChannelListNavigator::previewCurrentRow()
{
    const CatalogItem item = m_channels->at(m_currentRow);
    if (item.isNull())
        return;
    const CatalogItem previewed = m_previewed();
    // Stepping away and back before the timer ends does not reopen the channel already shown.
    if (previewed.isNull() || !(previewed == item))
        m_preview(item);
}

void ChannelListNavigator::startSettle()
{
    const bool was = m_settle.isActive();
    // Starting a running timer restarts it: with 300 ms, keys at 0, 200 and 400 ms give one
    // preview at 700 ms, and pendingChanged is emitted only for the first key.
    m_settle.start();
    if (!was)
        Q_EMIT pendingChanged();
}
