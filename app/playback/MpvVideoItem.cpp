#include "playback/MpvVideoItem.h"

#include "base/Logging.h"
#include "playback/MediaPlayer.h"
#include "playback/MpvLibrary.h"
#include "playback/ScreenSaverInhibitor.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <mutex>

using namespace Qt::StringLiterals;

namespace detail {

/// What the render thread and libmpv's threads may reach of the item: a pointer that the item clears
/// when it goes, behind a lock. Calls are posted to the item's (UI) thread.
struct RenderLink
{
    std::mutex mutex;
    MpvVideoItem *item = nullptr;

    void requestUpdate()
    {
        std::lock_guard lock(mutex);
        if (item)
            QMetaObject::invokeMethod(item, &QQuickItem::update, Qt::QueuedConnection);
    }
    void notifyReady(quint64 generation)
    {
        std::lock_guard lock(mutex);
        if (item) {
            MpvVideoItem *target = item;
            QMetaObject::invokeMethod(
                target, [target, generation] { target->onRenderContextCreated(generation); }, Qt::QueuedConnection);
        }
    }
};

} // namespace detail

namespace {

// libmpv API 1.x reads a third member that the 2.0 headers no longer declare; this layout suits both.
struct OpenGlInitParams
{
    void *(*get_proc_address)(void *ctx, const char *name);
    void *get_proc_address_ctx;
    const char *extra_exts;
};

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

void onMpvUpdate(void *context)
{
    // Called on a libmpv thread: ask the item for a new frame.
    static_cast<detail::RenderLink *>(context)->requestUpdate();
}

} // namespace

/// Lives on the render thread.
class MpvVideoRenderer : public QQuickFramebufferObject::Renderer
{
public:
    ~MpvVideoRenderer() override { freeContext(); }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        // The UI thread is blocked here: the item's state can be read.
        auto *video = static_cast<MpvVideoItem *>(item);
        m_link = video->m_link;
        std::shared_ptr<mpv_handle> core = video->m_player ? video->m_player->core() : nullptr;
        if (core != m_core || video->m_generation != m_generation) {
            freeContext();
            m_core = std::move(core);
            m_generation = video->m_generation;
        }
    }

    void render() override
    {
        if (m_core && !m_context)
            createContext();
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        if (m_context) {
            QOpenGLFramebufferObject *target = framebufferObject();
            mpv_opengl_fbo fbo{int(target->handle()), target->width(), target->height(), 0};
            int flipY = 0;
            // Waiting here for the frame's display time would stall the whole scene (and the
            // controls drawn over the picture); the frame goes out as soon as the scene is drawn.
            int blockForTargetTime = 0;
            mpv_render_param params[] = {
                {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            MpvLibrary::api().render_context_render(m_context, params);
        }
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    void createContext()
    {
        const auto &mpv = MpvLibrary::api();
        OpenGlInitParams glParams{procAddress, nullptr, nullptr};
        const char *apiType = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(apiType)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glParams},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        const int error = mpv.render_context_create(&m_context, m_core.get(), params);
        if (error < 0) {
            qCWarning(lcPlayer).noquote() << u"video output unavailable: %1"_s.arg(
                QString::fromUtf8(mpv.error_string(error)));
            m_context = nullptr;
            // Still release what waits for the surface: audio and error reporting work without video.
        } else {
            mpv.render_context_set_update_callback(m_context, onMpvUpdate, m_link.get());
        }
        if (m_link)
            m_link->notifyReady(m_generation);
    }

    void freeContext()
    {
        if (m_context) {
            const auto &mpv = MpvLibrary::api();
            // No more update calls into a link that may go away, then free before the core can go.
            mpv.render_context_set_update_callback(m_context, nullptr, nullptr);
            mpv.render_context_free(m_context);
            m_context = nullptr;
        }
        m_core.reset();
    }

    std::shared_ptr<detail::RenderLink> m_link;
    std::shared_ptr<mpv_handle> m_core;
    quint64 m_generation = 0;
    mpv_render_context *m_context = nullptr;
};

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent), m_link(std::make_shared<detail::RenderLink>())
{
    m_link->item = this;
    connect(this, &QQuickItem::visibleChanged, this, &MpvVideoItem::updateScreenSaver);
}

MpvVideoItem::~MpvVideoItem()
{
    {
        std::lock_guard lock(m_link->mutex);
        m_link->item = nullptr;
    }
    ScreenSaverInhibitor::instance().setHeld(this, false);
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    // Never null: Qt 6.4 crashes on a null renderer.
    return new MpvVideoRenderer;
}

void MpvVideoItem::setPlayer(MediaPlayer *player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    ++m_generation;
    if (m_renderReady) {
        m_renderReady = false;
        Q_EMIT renderReadyChanged();
    }
    if (m_player) {
        connect(m_player, &MediaPlayer::playingChanged, this, &MpvVideoItem::updateScreenSaver);
        connect(m_player, &MediaPlayer::disposedChanged, this, [this] {
            updateScreenSaver();
            // Let the renderer free its context and its share of the core.
            update();
        });
        connect(m_player, &QObject::destroyed, this, [this] {
            updateScreenSaver();
            update();
        });
        m_player->attachVideoSurface();
        applyFit();
    }
    updateScreenSaver();
    update();
    Q_EMIT playerChanged();
}

void MpvVideoItem::setFitMode(VideoFit::Mode mode)
{
    if (m_fitMode == mode)
        return;
    m_fitMode = mode;
    applyFit();
    Q_EMIT fitModeChanged();
}

void MpvVideoItem::setForcedAspect(double aspect)
{
    if (qFuzzyCompare(m_forcedAspect + 1, aspect + 1))
        return;
    m_forcedAspect = aspect;
    applyFit();
    Q_EMIT forcedAspectChanged();
}

void MpvVideoItem::applyFit()
{
    if (!m_player)
        return;
    m_player->setVideoFit(m_fitMode, m_forcedAspect);
}

void MpvVideoItem::onRenderContextCreated(quint64 generation)
{
    if (generation != m_generation || !m_player)
        return;
    m_player->surfaceReady();
    if (!m_renderReady) {
        m_renderReady = true;
        Q_EMIT renderReadyChanged();
    }
}

void MpvVideoItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange) {
        if (value.window)
            connect(value.window, &QWindow::visibleChanged, this, &MpvVideoItem::updateScreenSaver,
                    Qt::UniqueConnection);
        updateScreenSaver();
    }
}

void MpvVideoItem::releaseResources()
{
    // The renderer (and with it the render context) goes with the window's scene graph.
    if (m_renderReady) {
        m_renderReady = false;
        Q_EMIT renderReadyChanged();
    }
    QQuickFramebufferObject::releaseResources();
}

void MpvVideoItem::updateScreenSaver()
{
    const bool shownAndPlaying = isVisible() && window() && window()->isVisible() && m_player
                                 && !m_player->isDisposed() && m_player->playing();
    ScreenSaverInhibitor::instance().setHeld(this, shownAndPlaying);
}
