#include "livetv/ChannelListNavigator.h"
#include "livetv/LiveTvModels.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The keys' way through the channel list, over a plain list model and a recorded preview: no player,
// no timers waited for (the settle is fired directly).
class TestLiveListNavigator : public QObject
{
    Q_OBJECT

    static CatalogItem channel(int id)
    {
        return CatalogItem(CatalogKind::canais, QString::number(id), u"Canal %1"_s.arg(id), std::nullopt, std::nullopt,
                           u"10"_s);
    }

    struct Fixture
    {
        LiveChannelModel channels;
        CatalogItem previewed;
        QStringList opened; // ids previewed, in order
        ChannelListNavigator navigator{&channels, [this] { return previewed; },
                                       [this](const CatalogItem &item) {
                                           previewed = item;
                                           opened.append(item.id());
                                       }};

        explicit Fixture(int count)
        {
            QList<CatalogItem> list;
            for (int i = 0; i < count; ++i)
                list.append(channel(i));
            channels.setChannels(list);
        }
    };

private Q_SLOTS:
    // Steps stop at the list's ends; with no current row they start from the previewed channel's.
    void stepFromRowOrPreview_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("previewed"); // a row of the list, -1: none, 9: a channel outside it
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("canStep");
        QTest::addRow("nothing yet, down") << -1 << -1 << 1 << 0 << true;
        QTest::addRow("nothing yet, up") << -1 << -1 << -1 << 3 << true;
        QTest::addRow("from the preview") << -1 << 1 << 1 << 2 << true;
        QTest::addRow("preview outside the list") << -1 << 9 << -1 << 3 << true;
        QTest::addRow("current wins") << 2 << 0 << -1 << 1 << true;
        QTest::addRow("bottom end") << 3 << -1 << 1 << 3 << false;
        QTest::addRow("top end") << 0 << -1 << -1 << 0 << false;
    }
    void stepFromRowOrPreview()
    {
        QFETCH(int, current);
        QFETCH(int, previewed);
        QFETCH(int, delta);
        QFETCH(int, row);
        QFETCH(bool, canStep);
        Fixture f(4);
        if (previewed >= 0)
            f.previewed = channel(previewed);
        f.navigator.setCurrentRow(current);
        QCOMPARE(f.navigator.canStep(delta), canStep);
        f.navigator.step(delta);
        QCOMPARE(f.navigator.currentRow(), row);
        QVERIFY(f.navigator.pending());
        QVERIFY(f.opened.isEmpty()); // nothing opens before the keys settle
    }

    // Zapping goes round the ends, and quick keys step on from the row shown, not the one playing;
    // one stream opens where they stop.
    void zapRoundTheEnds_data()
    {
        QTest::addColumn<int>("previewed");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("row");
        QTest::addRow("down past the end") << 3 << QList<int>{1} << 0;
        QTest::addRow("up past the top") << 0 << QList<int>{-1} << 3;
        QTest::addRow("a burst") << 1 << QList<int>{1, 1, 1} << 0;
        QTest::addRow("preview outside the list, down") << 9 << QList<int>{1} << 0;
        QTest::addRow("preview outside the list, up") << 9 << QList<int>{-1} << 3;
    }
    void zapRoundTheEnds()
    {
        QFETCH(int, previewed);
        QFETCH(QList<int>, deltas);
        QFETCH(int, row);
        Fixture f(4);
        f.previewed = channel(previewed);
        CatalogItem last;
        for (int delta : deltas)
            last = f.navigator.zapBy(delta);
        QCOMPARE(f.navigator.currentRow(), row);
        QCOMPARE(last.id(), QString::number(row));
        QVERIFY(f.opened.isEmpty());
        f.navigator.settle();
        QCOMPARE(f.opened, QStringList{QString::number(row)});
        QVERIFY(!f.navigator.pending());
    }

    void zapNeedsAnotherChannel()
    {
        Fixture one(1);
        one.previewed = channel(0);
        QVERIFY(!one.navigator.canZap(1));
        QVERIFY(one.navigator.zapBy(1).isNull());
        one.previewed = channel(9); // the list changed under the preview: zapping brings it back
        QVERIFY(one.navigator.canZap(1));
        Fixture none(0);
        QVERIFY(!none.navigator.canZap(1));
        QVERIFY(!none.navigator.canZap(0));
    }

    // The settle previews once, never the channel already playing; a cancelled step previews nothing.
    void settleAndCancel()
    {
        Fixture f(4);
        QSignalSpy pending(&f.navigator, &ChannelListNavigator::pendingChanged);
        f.navigator.step(1);
        f.navigator.step(1);
        QCOMPARE(pending.count(), 1);
        f.navigator.cancel();
        QCOMPARE(pending.count(), 2);
        f.navigator.settle(); // nothing waits any more
        QVERIFY(f.opened.isEmpty());

        f.previewed = channel(2);
        f.navigator.setCurrentRow(1);
        f.navigator.step(1); // back onto the channel playing
        f.navigator.settle();
        QVERIFY(f.opened.isEmpty());
        QCOMPARE(f.navigator.previewedRow(), 2);

        // The settle's own timer does the same.
        f.navigator.setSettleTime(std::chrono::milliseconds(0));
        f.navigator.step(1);
        QTRY_COMPARE(f.opened, QStringList{u"3"_s});
        QVERIFY(!f.navigator.pending());
    }
};

QTEST_GUILESS_MAIN(TestLiveListNavigator)
#include "tst_live_list_navigator.moc"
