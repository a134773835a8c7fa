#include "guide/GuideStripController.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QDateTime nine(QDate(2026, 3, 2), QTime(21, 0));

GuideEntry entry(const QString &title, int startMinutes, int stopMinutes)
{
    return {title, nine.addSecs(startMinutes * 60), nine.addSecs(stopMinutes * 60)};
}

/// Holds each channel's guide request until the test releases it.
class AnswerGate
{
public:
    int waiting = 0;
    int delivered = 0;

    QCoro::Task<QList<GuideEntry>> answer(QString streamId)
    {
        QTimer *gate = &m_gates[streamId];
        gate->setSingleShot(true);
        ++waiting;
        co_await qCoro(gate, &QTimer::timeout);
        --waiting;
        ++delivered;
        co_return QList<GuideEntry>{entry(u"Programa "_s + streamId, 0, 60)};
    }
    /// The answer comes on the next turn of the event loop.
    void release(const QString &streamId) { m_gates[streamId].start(0); }

private:
    std::map<QString, QTimer> m_gates;
};

} // namespace

// The short guide under a live channel, on a scripted guide and clock.
class TestGuideStripController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsWhatRunsNowAndNext_data()
    {
        QTest::addColumn<QList<GuideEntry>>("entries");
        QTest::addColumn<int>("minutesPastNine");
        QTest::addColumn<QString>("shown"); ///< content | current times | current title | next time | next title | progress
        const QList<GuideEntry> evening{entry(u"Jornal"_s, 0, 60), entry(u"Novela"_s, 60, 120),
                                        entry(u"Filme"_s, 120, 240)};
        QTest::addRow("a quarter into the news") << evening << 15 << u"1|21:00-22:00|Jornal|22:00|Novela|0.25"_s;
        QTest::addRow("the last programme") << evening << 180 << u"1|23:00-01:00|Filme|||0.50"_s;
        QTest::addRow("before the first") << evening << -30 << u"1||Sem programação|21:00|Jornal|0.00"_s;
        QTest::addRow("after the last") << evening << 300 << u"0||Sem programação|||0.00"_s;
        QTest::addRow("no guide") << QList<GuideEntry>{} << 0 << u"0||Sem programação|||0.00"_s;
    }
    void showsWhatRunsNowAndNext()
    {
        QFETCH(QList<GuideEntry>, entries);
        QFETCH(int, minutesPastNine);
        QFETCH(QString, shown);
        GuideStripController strip;
        strip.setClock([now = nine.addSecs(minutesPastNine * 60)] { return now; });
        strip.setFetcher([entries](QString) -> QCoro::Task<QList<GuideEntry>> { co_return entries; });
        QSignalSpy guide(&strip, &GuideStripController::guideChanged);
        strip.setStreamId(u"1001"_s);
        QTRY_COMPARE(guide.count(), 1);
        const QString seen = QStringList{QString::number(int(strip.hasContent())), strip.currentTimes(),
                                         strip.currentTitle(), strip.nextTime(), strip.nextTitle(),
                                         QString::number(strip.progress(), 'f', 2)}
                                 .join(u'|');
        QCOMPARE(seen, shown);
    }

    void followsTheChannelShown()
    {
        GuideStripController strip;
        strip.setClock([] { return nine.addSecs(15 * 60); });
        QStringList asked;
        strip.setFetcher([&asked](QString streamId) -> QCoro::Task<QList<GuideEntry>> {
            asked << streamId;
            co_return QList<GuideEntry>{entry(u"Programa "_s + streamId, 0, 60)};
        });
        QSignalSpy channel(&strip, &GuideStripController::streamIdChanged);
        strip.setStreamId({});
        QVERIFY(asked.isEmpty());
        strip.setStreamId(u"1001"_s);
        QTRY_COMPARE(strip.currentTitle(), u"Programa 1001"_s);
        // A zap in the full-screen player: the strip shows the new channel's programmes.
        strip.setStreamId(u"1002"_s);
        QCOMPARE(strip.streamId(), u"1002"_s);
        QTRY_COMPARE(strip.currentTitle(), u"Programa 1002"_s);
        strip.setStreamId(u"1002"_s); // the same channel again asks nothing
        QCOMPARE(asked, (QStringList{u"1001"_s, u"1002"_s}));
        QCOMPARE(channel.count(), 2);
        // No channel: nothing shown.
        strip.setStreamId({});
        QVERIFY(!strip.hasContent());
        QCOMPARE(channel.count(), 3);
    }

    void anAccountArrivingLaterFetchesTheGuide()
    {
        GuideStripController strip;
        QStringList asked;
        strip.setFetcher([&asked](QString streamId) -> QCoro::Task<QList<GuideEntry>> {
            asked << streamId;
            co_return QList<GuideEntry>{};
        });
        strip.setStreamId(u"1001"_s);
        QTRY_COMPARE(asked, QStringList{u"1001"_s});

        // An account that arrives after the channel fetches again while there is still no guide.
        const nlohmann::ordered_json account = {{"username", "demo"}, {"password", "demo"},
                                                {"server_url", "http://127.0.0.1:1"}};
        AppScope scope{ServerCredentials(account)};
        strip.setScope(&scope);
        QTRY_COMPARE(asked, (QStringList{u"1001"_s, u"1001"_s}));
    }

    void lateAnswersAreDropped()
    {
        // Each channel's answer waits until the test lets it through.
        AnswerGate gate;
        auto strip = std::make_unique<GuideStripController>();
        strip->setClock([] { return nine.addSecs(15 * 60); });
        strip->setFetcher([&gate](QString streamId) { return gate.answer(streamId); });
        QSignalSpy guide(strip.get(), &GuideStripController::guideChanged);

        // Zapped from 1001 to 1002 before 1001 answered: 1001's answer, coming last, is not shown.
        strip->setStreamId(u"1001"_s);
        strip->setStreamId(u"1002"_s);
        gate.release(u"1002"_s);
        QTRY_COMPARE(strip->currentTitle(), u"Programa 1002"_s);
        const qsizetype shownOnce = guide.count();
        gate.release(u"1001"_s);
        QTRY_COMPARE(gate.delivered, 2);
        QCOMPARE(strip->currentTitle(), u"Programa 1002"_s);
        QCOMPARE(guide.count(), shownOnce);

        // An answer that arrives after the page closed is delivered into nothing.
        strip->setStreamId(u"1003"_s);
        strip.reset();
        gate.release(u"1003"_s);
        QTRY_COMPARE(gate.delivered, 3);
        QCOMPARE(gate.waiting, 0);
    }
};

QTEST_GUILESS_MAIN(TestGuideStripController)
#include "tst_guide_strip_controller.moc"
