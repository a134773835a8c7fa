#pragma once

#include "playback/PlayerRequest.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>

/// TEMPORARY stand-in for the browsing screens: builds the requests with which they will open the
/// player, for the demo server's movie, first series episode and channel.
class PlayerDemoLauncher : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString movieId = QStringLiteral("100001");
        QString movieExtension = QStringLiteral("mkv");
        QString seriesId = QStringLiteral("700001");
        QString channelId = QStringLiteral("1001");
        int startSeconds = 0;
    };

    explicit PlayerDemoLauncher(Options options, QObject *parent = nullptr);

    Q_INVOKABLE void openMovie();
    Q_INVOKABLE void openEpisode();
    Q_INVOKABLE void openLive();
    /// "movie", "episode" or "live".
    Q_INVOKABLE void open(const QString &kind);

Q_SIGNALS:
    void requestReady(const QVariant &request);
    void failed(const QString &message);

private:
    QCoro::Task<void> openEpisodeTask();

    Options m_options;
};
