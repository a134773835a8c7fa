#pragma once

#include "catalog/Catalog.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class LiveChannelModel;

/// The keyboard's and the remote's way through the channel list: the current row (it follows clicks
/// too), Up/Down steps that stop at the list's ends, and the full-screen player's zapping round them.
/// A step shows at once as the current row; its channel is previewed only once the keys settle, so
/// that a held key or a burst of media keys opens one stream, where it stops.
class ChannelListNavigator : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultSettle{300};

    /// The previewed channel (null: none), and previewing another one.
    using PreviewedChannel = std::function<CatalogItem()>;
    using PreviewChannel = std::function<void(const CatalogItem &)>;

    ChannelListNavigator(const LiveChannelModel *channels, PreviewedChannel previewed, PreviewChannel preview,
                         QObject *parent = nullptr);

    /// The row the keyboard is on (-1: none).
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);

    /// Up or Down: moves the current row (from the previewed channel's when there is none yet),
    /// stopping at the list's ends.
    void step(int delta);
    /// Whether `step(delta)` would move to another row.
    bool canStep(int delta) const;
    /// `delta` rows from the channel shown, round the list's ends (as a remote control's channel keys
    /// do). Null when the list holds no other channel.
    CatalogItem zapBy(int delta);
    bool canZap(int delta) const;

    /// A step waits for the keys to settle.
    bool pending() const { return m_settle.isActive(); }
    /// Previews the stepped-to channel now instead of when the keys settle.
    void settle();
    /// Drops a step still waiting: nothing more is previewed for it.
    void cancel();
    void setSettleTime(std::chrono::milliseconds settle) { m_settle.setInterval(settle); }

    /// The previewed channel's row in the list, or -1.
    int previewedRow() const;

Q_SIGNALS:
    void currentRowChanged();
    void pendingChanged();

private:
    void previewCurrentRow();
    void startSettle();

    const LiveChannelModel *m_channels;
    PreviewedChannel m_previewed;
    PreviewChannel m_preview;
    int m_currentRow = -1;
    QTimer m_settle;
};
