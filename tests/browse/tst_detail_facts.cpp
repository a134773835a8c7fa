// What the movie and series pages write: the rating, the remaining time, the season count and the row
// of facts.

#include "parts/DetailFactModel.h"
#include "browse/MovieDetailController.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the texts on plain values: nothing here needs a server, a window or a store.
class TestDetailFacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rating_data()
    {
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("shown"); // empty: no rating fact
        QTest::addRow("two decimals") << u"7.50"_s << u"7.5"_s;
        QTest::addRow("whole") << u"8.00"_s << u"8"_s;
        // Trailing zeros are dropped only behind a decimal point: "8.00" becomes "8", but "10"
        // must not become "1".
        QTest::addRow("ten") << u"10"_s << u"10"_s;
        QTest::addRow("kept") << u"6.25"_s << u"6.25"_s;
        // Two decimals are kept at most, and the last one is rounded rather than cut: 6.256 gives
        // 6.26, not 6.25.
        QTest::addRow("rounded") << u"6.256"_s << u"6.26"_s;
        QTest::addRow("spaces") << u" 7.0 "_s << u"7"_s;
        // Zero, negative numbers and text that is no number all count as unrated, so no fact is
        // written for them.
        QTest::addRow("zero") << u"0"_s << QString();
        QTest::addRow("negative") << u"-3"_s << QString();
        QTest::addRow("text") << u"abc"_s << QString();
        QTest::addRow("empty") << QString() << QString();
    }
    void rating()
    {
        QFETCH(QString, rating);
        QFETCH(QString, shown);
        // A missing rating is turned into an empty string to match the table's empty cells.
        QCOMPARE(ratingText(std::optional<QString>(rating)).value_or(QString()), shown);
    }

    void remainingTime_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("label");
        // Positions and durations are in seconds: 7200 - 3000 = 4200 s, which is 70 minutes.
        QTest::addRow("50 of 120 min") << qint64(3000) << qint64(7200) << u"Continuar - faltam 70m"_s;
        // Minutes are rounded to the nearest. 29 s gives 0, and the label then leaves out the
        // remaining time; 31 s in the next row gives 1.
        QTest::addRow("29 s left") << qint64(7171) << qint64(7200) << u"Continuar"_s;
        QTest::addRow("31 s left") << qint64(7169) << qint64(7200) << u"Continuar - faltam 1m"_s;
        QTest::addRow("past the end") << qint64(8000) << qint64(7200) << u"Continuar"_s;
        // 1,000,000 s would be 16,667 minutes; the label stops at 9999.
        QTest::addRow("clamped") << qint64(0) << qint64(1'000'000) << u"Continuar - faltam 9999m"_s;
    }
    void remainingTime()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(QString, label);
        ProgressEntry entry;
        entry.position = position;
        entry.duration = duration;
        QCOMPARE(MovieDetailController::continueText(MovieDetailController::remainingMinutes(entry)), label);
    }

    void factsLeaveOutWhatIsUnknown()
    {
        const CatalogItem movie(CatalogKind::filmes, u"1"_s, u"Duna (2021)"_s, std::nullopt, std::nullopt, u"3"_s, 0,
                                u"7.50"_s);
        TitleDetails details;
        details.year = u"2021"_s;
        details.genre = u"Ficção"_s;
        DetailFactModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The details carry no rating yet, so the catalog's "7.50" is used and shown as 7.5. The
        // expected list also fixes the order of the facts.
        model.setFacts(DetailFactModel::factsOf(CatalogKind::filmes, details, movie));
        QCOMPARE(model.facts(), (QList<DetailFact>{{u"movie"_s, u"Filme"_s},
                                                   {u"calendar"_s, u"2021"_s},
                                                   {u"tag"_s, u"Ficção"_s},
                                                   {u"star"_s, u"7.5"_s, true}}));
        details.rating = u"abc"_s; // the details' rating wins over the catalog's, and shows nothing
        model.setFacts(DetailFactModel::factsOf(CatalogKind::filmes, details, movie));
        // The star fact is gone and the other three stay: the catalog's valid 7.50 does not step
        // in for an unreadable rating in the details.
        QCOMPARE(model.rowCount(), 3);
        // With empty details and an unrated item only the kind is left, as it does not depend on
        // the provider's data.
        model.setFacts(DetailFactModel::factsOf(CatalogKind::filmes, {}, CatalogItem(CatalogKind::filmes, u"2"_s, {})));
        QCOMPARE(model.facts(), QList<DetailFact>{(DetailFact{u"movie"_s, u"Filme"_s})});

        const CatalogItem series(CatalogKind::series, u"7"_s, u"Série"_s);
        // With empty details the season count comes right after the kind, hence index 1.
        QCOMPARE(DetailFactModel::factsOf(CatalogKind::series, {}, series, 1).at(1).text, u"1 temporada"_s);
        QCOMPARE(DetailFactModel::factsOf(CatalogKind::series, {}, series, 2).at(1).text, u"2 temporadas"_s);
        // Without a season count no season fact is written, rather than "0 temporadas".
        QCOMPARE(DetailFactModel::factsOf(CatalogKind::series, {}, series).size(), 1); // episodes not loaded
    }
};

QTEST_MAIN(TestDetailFacts)
#include "tst_detail_facts.moc"
