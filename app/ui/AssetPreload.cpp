#include "ui/AssetPreload.h"

#include "base/AppPaths.h"
#include "ui/SvgPictureCache.h"
#include "ui/UiImageProviders.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

QStringList listAssetFiles()
{
    const QString root = AppPaths::assetsDirectory();
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext())
        files.append(base.relativeFilePath(it.next()));
    files.sort();
    return files;
}

QCoro::Task<void> preloadAssets(QPointer<QObject> context)
{
    const bool bound = !context.isNull();
    QStringList work;
    try {
        // Let the caller finish its own step first; a screen torn down right away stops the work here.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (bound && context.isNull())
            co_return;
        const QStringList files = co_await QtConcurrent::run(&listAssetFiles);
        if (bound && context.isNull())
            co_return;
        for (const QString &file : files) {
            if (file.startsWith(u"icones/"_s) && file.endsWith(u".svg"_s))
                work.append(file);
            else if (file.startsWith(u"streaming/"_s))
                work.append(file);
        }
        work.append(u"logo.png"_s);
        work.append(u"capa-generica.png"_s);

        // One file's failure leaves the others alone: each decode is independent and merely skipped.
        co_await QtConcurrent::map(work, [](const QString &file) {
            if (file.endsWith(u".svg"_s))
                SvgPictureCache::instance().load(file);
            else
                loadAssetImage(file);
        });
    } catch (...) {
        // Pre-loading is an optimisation; a failure of the whole step ends it silently.
    }
}
