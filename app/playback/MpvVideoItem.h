#pragma once

#include "playback/VideoFit.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MediaPlayer;
namespace detail {
struct RenderLink;
}

/// Draws a MediaPlayer's frames with libmpv's OpenGL render interface, in the fit mode and forced
/// picture ratio of the screen, black around the picture. The scene graph must draw with OpenGL.
///
/// Threads: the item lives on the UI thread; its renderer creates, uses and frees the render context
/// on the scene graph's render thread and touches nothing but `mpv_render_*` there. When the render
/// context exists the player is told (surfaceReady), so the player loads nothing before video output
/// can work. While the item is shown and its player plays, the desktop's screen saver is held off.
class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MediaPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(VideoFit::Mode fitMode READ fitMode WRITE setFitMode NOTIFY fitModeChanged)
    Q_PROPERTY(double forcedAspect READ forcedAspect WRITE setForcedAspect NOTIFY forcedAspectChanged)
    Q_PROPERTY(bool renderReady READ renderReady NOTIFY renderReadyChanged)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    MediaPlayer *player() const { return m_player; }
    void setPlayer(MediaPlayer *player);
    VideoFit::Mode fitMode() const { return m_fitMode; }
    void setFitMode(VideoFit::Mode mode);
    /// Width ÷ height forced on the picture; 0 keeps the stream's own.
    double forcedAspect() const { return m_forcedAspect; }
    void setForcedAspect(double aspect);
    /// The render context for the current player exists.
    bool renderReady() const { return m_renderReady; }

    Renderer *createRenderer() const override;

Q_SIGNALS:
    void playerChanged();
    void fitModeChanged();
    void forcedAspectChanged();
    void renderReadyChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void releaseResources() override;

private:
    friend class MpvVideoRenderer;
    friend struct detail::RenderLink;
    void onRenderContextCreated(quint64 generation);
    void applyFit();
    void updateScreenSaver();

    QPointer<MediaPlayer> m_player;
    VideoFit::Mode m_fitMode = VideoFit::Contain;
    double m_forcedAspect = 0;
    bool m_renderReady = false;
    /// Counts player changes, so a late "ready" for a previous player is recognised.
    quint64 m_generation = 0;
    std::shared_ptr<detail::RenderLink> m_link;
};
