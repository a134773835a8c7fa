// Stand-in for a busy session, for kill-nine.sh: against the demo server it loops over the program's
// own writers — a favourite toggled (the preferences file), a forced refresh of the three catalogs
// (their cache files) and a details record saved at once (the details file) — until it is killed.
// Prints "READY" once every file has been written at least once.
// Usage: kill-nine-writer <demo server port>

#include "account/AppScope.h"
#include "catalog/CatalogStore.h"
#include "library/FavouritesStore.h"
#include "storage/DetailsFile.h"

#include "DemoControl.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QCoro::Task<void> writeForever(quint16 port)
{
    AppScope scope(DemoControl::credentials(port));
    FavouritesStore &favourites = FavouritesStore::instance();
    favourites.loadNow();
    DetailsFile details(scope.username());
    details.setSaveDelayForTests(0ms);
    co_await details.load();
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    for (int round = 0;; ++round) {
        co_await scope.store()->fetchAll(true);
        const std::optional<Catalog> movies = scope.store()->loaded(CatalogKind::filmes);
        if (!movies || movies->isEmpty()) {
            std::fprintf(stderr, "no movies from the demo server\n");
            QCoreApplication::exit(1);
            co_return;
        }
        for (int i = 0; i < 20; ++i) {
            favourites.toggle(movies->item(random.bounded(qMin<qsizetype>(movies->size(), 40))));
            details.put(QString::number(100001 + random.bounded(500)),
                        nlohmann::ordered_json{{"s", "Sinopse " + std::to_string(round) + std::string(size_t(random.bounded(4000)), 'x')}});
            details.flush();
            co_await qCoro(&details, &DetailsFile::saveFinished);
        }
        if (round == 0) {
            // The cache files are written in the background after the catalogs are loaded.
            for (int k = 0; k < catalogKindCount; ++k) {
                while (!QFile::exists(scope.store()->cacheFilePath(CatalogKind(k))))
                    co_await QCoro::sleepFor(20ms);
            }
            co_await QCoro::sleepFor(300ms);
            std::printf("READY\n");
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(u"com.pelmox.pc"_s); // the program's own data folder
    if (argc < 2)
        return 2;
    const quint16 port = quint16(QByteArray(argv[1]).toUInt());
    QCoro::Task<void> task = writeForever(port);
    return app.exec();
}
