/*
 * Checks the model behind the season chips: it reduces the episodes to their distinct seasons in
 * ascending order and marks the chosen one. The chosen season is kept as a season number apart
 * from the rows, so setChosen and setEpisodes may come in either order. Signal spies check that
 * views are told of no more than what changed.
 */
#include "parts/SeasonChipModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Ids count up from 1 because the size is read before the append, so repeated seasons still give
// distinct episodes.
QList<Episode> episodesOfSeasons(const QList<int> &seasons)
{
    QList<Episode> episodes;
    for (int season : seasons) {
        Episode e;
        e.id = QString::number(episodes.size() + 1);
        e.season = season;
        episodes.append(e);
    }
    return episodes;
}

// Gathers every marked row rather than the first, so a chip left marked by mistake shows up in the
// comparison.
QList<int> chosenRows(const SeasonChipModel &model)
{
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), SeasonChipModel::ChosenRole).toBool())
            rows.append(row);
    }
    return rows;
}

} // namespace

// The season chips of the episode panel.
class TestSeasonChipModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seasonsOf_data()
    {
        QTest::addColumn<QList<int>>("episodeSeasons");
        QTest::addColumn<QList<int>>("chips");
        QTest::addRow("none") << QList<int>{} << QList<int>{};
        QTest::addRow("one season") << QList<int>{1, 1, 1} << QList<int>{1};
        QTest::addRow("distinct, ascending") << QList<int>{2, 2, 1, 3, 1} << QList<int>{1, 2, 3};
        QTest::addRow("season 0 of specials") << QList<int>{1, 0, 2} << QList<int>{0, 1, 2};
    }
    void seasonsOf()
    {
        QFETCH(QList<int>, episodeSeasons);
        QFETCH(QList<int>, chips);
        QCOMPARE(SeasonChipModel::seasonsOf(episodesOfSeasons(episodeSeasons)), chips);
    }

    // Choosing a season marks its chip at once and touches only the two rows concerned.
    void choosingMarksOneChip()
    {
        SeasonChipModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setChosen(2); // before the episodes arrive
        model.setEpisodes(episodesOfSeasons({1, 2, 3}));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(2), model.roleNames().key("season")).toInt(), 3);
        // Season 2, chosen while the model was empty, is marked at row 1 once the episodes are in.
        QCOMPARE(chosenRows(model), QList<int>{1});

        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setChosen(3);
        QCOMPARE(chosenRows(model), QList<int>{2});
        // One signal unmarks row 1 (season 2) and one marks row 2 (season 3).
        QCOMPARE(changes.count(), 2);
        model.setChosen(3);
        QCOMPARE(changes.count(), 2);
        model.setChosen(7); // no such chip: none marked
        QCOMPARE(chosenRows(model), QList<int>{});

        model.setEpisodes(episodesOfSeasons({1, 2, 3}));
        // The same seasons again leave the rows as they are, so there is no reset; season 4 below
        // does cause one.
        QCOMPARE(resets.count(), 0);
        model.setEpisodes(episodesOfSeasons({1, 2, 3, 4}));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 4);
    }
};

QTEST_GUILESS_MAIN(TestSeasonChipModel)
#include "tst_season_chip_model.moc"
