#include "livetv/ChannelPrefetch.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The background batches: two channels at a time, the first `batchSize` only, and a newer batch
// stops the one running. The preparation is a fake that waits on a gate the test opens.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

class TestLivePrefetch : public QObject
{
    Q_OBJECT

    static QList<CatalogItem> channels(const QString &prefix, int count)
    {
        QList<CatalogItem> list;
        for (int i = 0; i < count; ++i)
            list.append(CatalogItem(CatalogKind::canais, prefix + QString::number(i), prefix, std::nullopt,
                                    std::nullopt, u"10"_s));
        return list;
    }

private Q_SLOTS:
    void twoAtATimeUntilANewerBatch()
    {
        ChannelPrefetch prefetch;
        Gate gate;
        QStringList started;
        prefetch.setChannelPreparation([&started, &gate](CatalogItem channel) -> QCoro::Task<void> {
            started.append(channel.id());
            co_await qCoro(&gate, &Gate::opened);
        });
        QSignalSpy finished(&prefetch, &ChannelPrefetch::batchFinished);

        prefetch.startBatch(channels(u"a"_s, 5));
        QCOMPARE(started, (QStringList{u"a0"_s, u"a1"_s}));
        Q_EMIT gate.opened(); // the waiting pair resumes from the event loop
        QTRY_COMPARE(started, (QStringList{u"a0"_s, u"a1"_s, u"a2"_s, u"a3"_s}));

        // A newer batch starts at once; the older one stops after the pair it waits for.
        prefetch.startBatch(channels(u"b"_s, 1));
        QCOMPARE(prefetch.generation(), 2);
        QCOMPARE(started.mid(4), QStringList{u"b0"_s});
        Q_EMIT gate.opened();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(started.size(), 5); // no "a4"
        QCOMPARE(finished.constFirst().constFirst().toInt(), 2);
    }

    void onlyTheFirstChannels()
    {
        ChannelPrefetch prefetch;
        QStringList started;
        prefetch.setChannelPreparation([&started](CatalogItem channel) -> QCoro::Task<void> {
            started.append(channel.id());
            co_return;
        });
        QSignalSpy finished(&prefetch, &ChannelPrefetch::batchFinished);
        prefetch.startBatch(channels(u"c"_s, ChannelPrefetch::batchSize + 5));
        QCOMPARE(started.size(), ChannelPrefetch::batchSize);
        QCOMPARE(started.constLast(), u"c%1"_s.arg(ChannelPrefetch::batchSize - 1));
        QCOMPARE(finished.count(), 1);

        prefetch.startBatch({}); // an empty list finishes at once
        QCOMPARE(finished.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestLivePrefetch)
#include "tst_live_prefetch.moc"
