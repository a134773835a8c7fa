#include "core/AppEntry.h"

#include "base/AppPaths.h"
#include "base/Logging.h"
#include "core/AppRoot.h"
#include "core/StartupPreload.h"
#include "core/WindowChrome.h"
#include "core/WindowShaper.h"
#include "playback/MediaPlayer.h"
#include "playback/MpvLibrary.h"
#include "storage/PreferencesStore.h"
#include "ui/CoverCacheTrim.h"
#include "ui/CoverPipeline.h"
#include "ui/MemoryImageCache.h"

#include <QDebug>
#include <QFile>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <clocale>

using namespace Qt::StringLiterals;

namespace {
constexpr int imageCacheMaxImages = 3000;
constexpr qint64 imageCacheMaxBytes = 419'430'400;
} // namespace

void prepareProcessBeforeApplication()
{
    // Loading libmpv and its codec libraries takes a noticeable share of start-up; it overlaps the
    // application's own set-up, and the start-up sequence still waits for its outcome first.
    MpvLibrary::loadInBackground();
    // libmpv's render API draws with OpenGL into our scene graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Colour emoji in channel and category names: the system font set plus one preference rule. A
    // configuration the user chose keeps precedence.
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) {
        const QString fonts = AppPaths::asset(u"fontconfig/pelmox-fonts.conf"_s);
        if (QFile::exists(fonts))
            qputenv("FONTCONFIG_FILE", QFile::encodeName(fonts));
    }
}

void prepareProcessAfterApplication()
{
    // mpv parses numbers with the C locale and refuses to start under a locale with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
}

QCoro::Task<bool> startApp(HostContext context)
{
    QQuickView *view = context.view;
    WindowChrome::instance().setClientSideDecorations(context.clientSideDecorations);

    if (!MpvLibrary::load())
        co_return false;
    // Before any player: libavformat reports to the first libmpv instance of the process for good.
    MediaPlayer::startLogSink();

    MemoryImageCache::instance().setLimits(imageCacheMaxImages, imageCacheMaxBytes);

    WindowShaper::prepare(view);

    std::optional<ServerCredentials> saved = preloadStartupValues(PreferencesStore::instance());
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

    // Shown only now that the root is attached, so the first frame the user sees is a drawn screen.
    WindowShaper::show(view);
    const qint64 coverLimitMiB = PreferencesStore::instance()
                                     .readInt(CoverCacheTrim::preferencesKey.toString())
                                     .value_or(CoverCacheTrim::defaultLimitMiB);
    CoverPipeline::instance().startCacheTrim(qMax<qint64>(coverLimitMiB, 1) * 1024 * 1024);
    if (view->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        qWarning().noquote() << u"Qt Quick is not drawing with OpenGL: video cannot be shown."_s;
    co_return true;
}
