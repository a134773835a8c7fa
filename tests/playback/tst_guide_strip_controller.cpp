#include "playback/GuideStripController.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QDateTime nine(QDate(2026, 3, 2), QTime(21, 0));

GuideEntry entry(const QString &title, int startMinutes, int stopMinutes)
{
    return {title, nine.addSecs(startMinutes * 60), nine.addSecs(stopMinutes * 60)};
}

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

    void fetchesOnceForTheFirstChannel()
    {
        GuideStripController strip;
        QStringList asked;
        strip.setFetcher([&asked](QString streamId) -> QCoro::Task<QList<GuideEntry>> {
            asked << streamId;
            co_return QList<GuideEntry>{};
        });
        QSignalSpy channel(&strip, &GuideStripController::streamIdChanged);
        strip.setStreamId({});
        strip.setStreamId(u"1001"_s);
        strip.setStreamId(u"1002"_s); // a page shows one channel
        QCOMPARE(strip.streamId(), u"1001"_s);
        QCOMPARE(channel.count(), 1);
        QTRY_COMPARE(asked, QStringList{u"1001"_s});

        // An account that arrives after the channel fetches again while there is still no guide.
        const nlohmann::ordered_json account = {{"username", "demo"}, {"password", "demo"},
                                                {"server_url", "http://127.0.0.1:1"}};
        AppScope scope{ServerCredentials(account)};
        strip.setScope(&scope);
        QTRY_COMPARE(asked, (QStringList{u"1001"_s, u"1001"_s}));
    }

    void aGuideArrivingAfterThePageClosedIsDropped()
    {
        auto strip = std::make_unique<GuideStripController>();
        strip->setFetcher([](QString) -> QCoro::Task<QList<GuideEntry>> {
            QTimer timer;
            timer.start(50ms);
            co_await timer;
            co_return QList<GuideEntry>{entry(u"Jornal"_s, 0, 60)};
        });
        strip->setStreamId(u"1001"_s);
        strip.reset();
        QTest::qWait(100); // no crash
    }
};

QTEST_GUILESS_MAIN(TestGuideStripController)
#include "tst_guide_strip_controller.moc"
