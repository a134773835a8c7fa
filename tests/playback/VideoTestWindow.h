#pragma once

#include "playback/MediaPlayer.h"
#include "playback/MpvVideoItem.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include <memory>

/// A small window with one video surface, for tests that need frames drawn (run under Xvfb).
class VideoTestWindow
{
public:
    VideoTestWindow()
    {
        m_window.resize(480, 270);
        m_window.setColor(Qt::black);
        m_item = new MpvVideoItem(m_window.contentItem());
        m_item->setSize(QSizeF(480, 270));
        m_window.show();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(&m_window); }
    bool drawsWithOpenGl() const
    {
        return m_window.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
    }
    QQuickWindow &window() { return m_window; }
    MpvVideoItem *item() const { return m_item; }

    /// A fresh player shown in the window, with the full-screen player's log level.
    MediaPlayer *attachNewPlayer(MediaPlayer::LogLevel level = MediaPlayer::LogLevel::Error)
    {
        m_player.reset(MediaPlayer::createPlayer(level));
        if (m_player)
            m_item->setPlayer(m_player.get());
        return m_player.get();
    }

    /// Fraction of sampled pixels that are not black.
    double litFraction()
    {
        const QImage image = m_window.grabWindow();
        int lit = 0, total = 0;
        for (int y = 0; y < image.height(); y += 9) {
            for (int x = 0; x < image.width(); x += 9) {
                ++total;
                if (qGray(image.pixel(x, y)) > 24)
                    ++lit;
            }
        }
        return total ? double(lit) / total : 0;
    }

private:
    QQuickWindow m_window;
    MpvVideoItem *m_item = nullptr;
    std::unique_ptr<MediaPlayer> m_player;
};
