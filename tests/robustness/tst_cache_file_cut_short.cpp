// A catalog cache file cut short by another process while it is being read: the reader gives the
// whole catalog or nothing, and never dies of SIGBUS as it would on a mapping whose pages vanish.

#include "catalog/CatalogJson.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Builds a catalog of 40,000 films, writes its cache text to a temporary file, and has a second
// thread keep cutting and rewriting that file while the main thread reads it again and again. A
// read that returns a value must hold as many items as the original catalog, and one that returns
// none counts as refused. An atomic flag ends the writer thread, which is joined before the counts
// are printed.
class TestCacheFileCutShort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readWhileAnotherProcessTruncates()
    {
        // Entries run to over 100 bytes each, so the answer is around 4 MB and a rewrite lasts
        // long enough for reads to land in the middle of it.
        QByteArray items = "[";
        for (int i = 0; i < 40000; ++i) {
            if (i)
                items += ',';
            items += "{\"stream_id\":" + QByteArray::number(100000 + i) + ",\"name\":\"Filme de teste "
                     + QByteArray::number(i) + "\",\"category_id\":\"1\",\"stream_icon\":\"http://127.0.0.1/p.jpg\"}";
        }
        items += ']';
        const Catalog catalog = CatalogJson::parseAnswers(CatalogKind::filmes,
                                                          "[{\"category_id\":\"1\",\"category_name\":\"A\"}]",
                                                          items, 1);
        QCOMPARE(catalog.size(), 40000);
        const QByteArray text = CatalogJson::toCacheText(catalog);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"catalogo_teste_filmes.json"_s);
        const QByteArray name = QFile::encodeName(path);
        {
            // The inner scope closes the file, so the whole text is written out before the cutter
            // first opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }

        // In place, as a careless tool would: cut to a few bytes, then write it whole again.
        std::atomic<bool> stop = false;
        std::thread cutter([&] {
            while (!stop) {
                // Opened without O_TRUNC or O_CREAT: the same file shrinks under a reader that
                // already has it open, instead of being replaced by a new one.
                const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
                if (fd < 0)
                    continue;
                if (::ftruncate(fd, 100) == 0) {
                    std::this_thread::yield();
                    qsizetype written = 0;
                    // pwrite may write less than asked, so the loop goes on from the offset
                    // reached.
                    while (written < text.size()) {
                        const ssize_t n = ::pwrite(fd, text.constData() + written, size_t(text.size() - written), written);
                        if (n <= 0)
                            break;
                        written += n;
                    }
                }
                ::close(fd);
            }
        });
        int whole = 0;
        int refused = 0;
        QElapsedTimer timer;
        timer.start();
        // Runs for at least 2 seconds and then until both outcomes have been seen, with 20 seconds
        // as the upper bound.
        while (timer.elapsed() < 2000 || whole == 0 || refused == 0) {
            const auto read = CatalogJson::readCacheFile(CatalogKind::filmes, path);
            if (read) {
                QCOMPARE(read->size(), catalog.size());
                ++whole;
            } else {
                ++refused;
            }
            if (timer.elapsed() > 20000)
                break;
        }
        // The flag is read only between rounds, so the join waits for the rewrite in progress.
        stop = true;
        cutter.join();
        qInfo("%d whole reads, %d refused", whole, refused);
        QVERIFY(whole + refused > 0);
    }
};

QTEST_GUILESS_MAIN(TestCacheFileCutShort)
#include "tst_cache_file_cut_short.moc"
