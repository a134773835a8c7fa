#pragma once

#include "account/AppScope.h"
#include "guide/GuideCache.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// The short guide under a live channel in the player's bottom bar: "LIVE" with the programme running
/// now and "NEXT" with the one after it. Fetched once when the channel is set, redrawn every 30 s.
/// It shows one programme of each kind, so it holds no list model.
class GuideStripController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString streamId READ streamId WRITE setStreamId NOTIFY streamIdChanged)
    /// The signed-in account whose server gives the guide.
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY guideChanged)
    Q_PROPERTY(double progress READ progress NOTIFY guideChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY guideChanged)
    Q_PROPERTY(QString currentTimes READ currentTimes NOTIFY guideChanged)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY guideChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY guideChanged)
    Q_PROPERTY(QString nextTime READ nextTime NOTIFY guideChanged)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY guideChanged)

public:
    using Fetcher = std::function<QCoro::Task<QList<GuideEntry>>(QString streamId)>;

    explicit GuideStripController(QObject *parent = nullptr);

    /// Replaces the guide request and the clock (tests).
    void setFetcher(Fetcher fetcher) { m_fetch = std::move(fetcher); }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    QString streamId() const { return m_streamId; }
    AppScope *scope() const { return m_scope; }
    /// Fetches the guide when the channel was set before the account arrived.
    void setScope(AppScope *scope);
    /// Shows a channel's guide; another channel replaces what was shown, none clears it.
    void setStreamId(const QString &streamId);

    bool hasContent() const { return hasCurrent() || hasNext(); }
    double progress() const;
    bool hasCurrent() const;
    QString currentTimes() const;
    QString currentTitle() const;
    bool hasNext() const;
    QString nextTime() const;
    QString nextTitle() const;

Q_SIGNALS:
    void streamIdChanged();
    void scopeChanged();
    /// The entries arrived or the clock moved on: everything shown may differ.
    void guideChanged();

private:
    QCoro::Task<void> load();

    QString m_streamId;
    /// Counts the requests: only the newest one's answer is shown.
    int m_generation = 0;
    QPointer<AppScope> m_scope;
    QList<GuideEntry> m_entries;
    QTimer m_redraw;
    Fetcher m_fetch;
    std::function<QDateTime()> m_now;
};
