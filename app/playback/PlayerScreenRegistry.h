#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class PlayerScreenController;

/// The player pages that are playing now, newest last, for what follows playback from outside the
/// pages (the desktop's media controls). A page joins when it starts and leaves when it is released;
/// an episode switch starts the new page before the old one goes, so `current` never blinks.
class PlayerScreenRegistry : public QObject
{
    Q_OBJECT

public:
    static PlayerScreenRegistry &instance();

    /// The newest playing page, or null.
    PlayerScreenController *current() const;
    void add(PlayerScreenController *screen);
    void remove(PlayerScreenController *screen);

Q_SIGNALS:
    void currentChanged();

private:
    QList<QPointer<PlayerScreenController>> m_screens;
};
