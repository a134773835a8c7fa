#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class LiveTvController;

/// The live TV screens whose preview shows a channel now, newest last, for what follows the preview
/// from outside the screen (the desktop's media controls). A screen joins when its preview gets a
/// channel and leaves when the preview stops or the screen goes.
class LivePreviewRegistry : public QObject
{
    Q_OBJECT

public:
    static LivePreviewRegistry &instance();

    /// The newest screen with a previewed channel, or null.
    LiveTvController *current() const;
    void add(LiveTvController *screen);
    void remove(LiveTvController *screen);

Q_SIGNALS:
    void currentChanged();

private:
    QList<QPointer<LiveTvController>> m_screens;
};
