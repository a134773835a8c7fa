#include "core/AppEntry.h"

#include "base/AppPaths.h"
#include "base/Logging.h"
#include "account/CredentialsStore.h"
#include "catalog/CatalogStore.h"
#include "core/AppRoot.h"
#include "core/StartupPreload.h"
#include "core/WindowChrome.h"
#include "core/WindowShaper.h"
#include "desktop/MprisService.h"
#include "playback/MediaPlayer.h"
#include "playback/MpvLibrary.h"
#include "storage/PreferencesStore.h"
#include "ui/CoverCacheTrim.h"
#include "ui/CoverPipeline.h"
#include "ui/MemoryImageCache.h"
#include "ui/UiImageProviders.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <clocale>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int imageCacheMaxImages = 3000;
constexpr qint64 imageCacheMaxBytes = 419'430'400;
} // namespace

void prepareProcessBeforeApplication()
{
    // libmpv's render API draws with OpenGL into our scene graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Qt Quick sizes the atlas that gathers small pictures after the window (2048 × 1024 pixels for
    // ours), and a software renderer clears all 8 MB of it when it is made, in the first frame that
    // shows a picture: about 18 ms of it. A quarter of that size holds every icon of a screen; a page
    // that needs more gets a second one. A size the user chose keeps precedence.
    if (qEnvironmentVariableIsEmpty("QSG_ATLAS_WIDTH") && qEnvironmentVariableIsEmpty("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "1024");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    // Colour emoji in channel and category names: the system font set plus one preference rule. A
    // configuration the user chose keeps precedence.
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) {
        const QString fonts = AppPaths::asset(u"fontconfig/pelmox-fonts.conf"_s);
        if (QFile::exists(fonts))
            qputenv("FONTCONFIG_FILE", QFile::encodeName(fonts));
    }
}

namespace {

// Set by the start-up of a saved account: the media engine loads once the main screen is shown.
bool mediaEngineWaitsForMainScreen = false;

void loadMediaEngineInBackground()
{
    MpvLibrary::loadInBackground([](bool loaded) {
        QMetaObject::invokeMethod(
            qApp,
            [loaded] {
                if (!loaded) {
                    QCoreApplication::exit(1);
                    return;
                }
                // Before any player: libavformat reports to the first libmpv instance for good.
                MediaPlayer::startLogSink();
            },
            Qt::QueuedConnection);
    });
}

} // namespace

void settleProcessAfterStartup()
{
    static bool settled = false;
    if (settled)
        return;
    settled = true;
    // glibc raises its mmap threshold each time a large block is freed, after which decoded covers and
    // answer buffers come from the heap, whose freed holes it rarely gives back: a long browse then
    // keeps about 70 MB more resident. A fixed threshold hands every large block back when freed, but
    // costs a fresh mapping and its page faults for each: during start-up, which allocates and frees
    // large blocks by the hundred, that came to more than half a second of processor time. So the
    // start-up keeps the default, gives back what it left behind, and the threshold is fixed after.
    malloc_trim(0);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    if (mediaEngineWaitsForMainScreen)
        loadMediaEngineInBackground();
}

void prepareProcessAfterApplication()
{
    // mpv parses numbers with the C locale and refuses to start under a locale with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    MemoryImageCache::instance().setLimits(imageCacheMaxImages, imageCacheMaxBytes);
}

void startPreparingFirstScreen()
{
    // The logo is on both first screens (login and preparation); decoded on another core, it is
    // ready when the screen is built. The login screen's large pictures wait for its first frame.
    startDecodingAssets({u"logo.png"_s});
    // The catalog preparation waits for the three caches first, and it starts in the middle of the
    // first frame, which holds the interface thread: read ahead, they are there when it starts.
    if (const std::optional<ServerCredentials> saved = CredentialsStore::readSaved(PreferencesStore::instance()))
        CatalogStore::readCachesAhead(saved->username());
}

QCoro::Task<bool> startApp(HostContext context)
{
    QQuickView *view = context.view;
    WindowChrome::instance().setClientSideDecorations(context.clientSideDecorations);

    WindowShaper::prepare(view);

    std::optional<ServerCredentials> saved = preloadStartupValues(PreferencesStore::instance());
    const bool savedAccount = saved.has_value();
    AppRoot::instance().setWindow(view);
    if (saved)
        AppRoot::instance().restoreSavedAccount(std::move(*saved));

    view->engine()->addImportPath(u"qrc:/"_s);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(u"qrc:/Pelmox/core/Main.qml"_s));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError &error : view->errors())
            qCritical().noquote() << error.toString();
        qCritical().noquote() << u"Pelmox: the user interface could not be loaded."_s;
        co_return false;
    }

    AppRoot::instance().traceNextFrame(u"first frame at"_s);

    // Loading libmpv and its codec libraries costs about as much processor time as everything else
    // before the first frame, so it starts after it, on a thread of its own; with a saved account,
    // only once the main screen is shown (settleProcessAfterStartup), as until then it would take
    // the processor from the catalog preparation. A player asked for before then waits for the load.
    if (savedAccount) {
        mediaEngineWaitsForMainScreen = true;
    } else {
        QObject::connect(view, &QQuickWindow::frameSwapped, &AppRoot::instance(), &loadMediaEngineInBackground,
                         static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }

    // Shown only now that the root is attached, so the first frame the user sees is a drawn screen.
    WindowShaper::show(view);
    const qint64 coverLimitMiB = PreferencesStore::instance()
                                     .readInt(CoverCacheTrim::preferencesKey.toString())
                                     .value_or(CoverCacheTrim::defaultLimitMiB);
    CoverPipeline::instance().startCacheTrim(qMax<qint64>(coverLimitMiB, 1) * 1024 * 1024);
    MprisService::startForProcess();
    if (view->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        qWarning().noquote() << u"Qt Quick is not drawing with OpenGL: video cannot be shown."_s;
    co_return true;
}
