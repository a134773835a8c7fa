/*
 * Checks how the variants of a channel become the player's quality choices. The static optionsOf
 * turns variants into label and value pairs, or into an empty list when there is nothing to
 * choose; setOptions then puts such a list into the model, which views read through named roles.
 * Signal spies count resets and count changes to show that only a real change reaches the views.
 */
#include "playback/QualityOptionModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QualityVariant variant(const char *id, const char *label)
{
    return {CatalogItem(CatalogKind::canais, QString::fromLatin1(id), u"Canal "_s + QString::fromLatin1(label),
                        std::nullopt),
            QString::fromLatin1(label), 0};
}

} // namespace

// The quality choices of a live channel in the player.
class TestQualityOptionModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionsOf()
    {
        const QList<QualityVariant> two{variant("1002", "FHD"), variant("1001", "HD")};
        const QList<QualityOption> options = QualityOptionModel::optionsOf(two, true);
        // The order given is kept and nothing is sorted by id: 1002 stays ahead of 1001. The
        // variant's id becomes the option's value.
        QCOMPARE(options, (QList<QualityOption>{{u"FHD"_s, u"1002"_s}, {u"HD"_s, u"1001"_s}}));
        // One variant, or no action to take the choice: no choices shown.
        QVERIFY(QualityOptionModel::optionsOf(two, false).isEmpty());
        QVERIFY(QualityOptionModel::optionsOf({variant("1001", "HD")}, true).isEmpty());
    }

    void rolesAndUpdates()
    {
        QualityOptionModel model;
        // Watches the model's signals from here on and fails the test on an inconsistent one, so
        // it must exist before the first setOptions.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &QualityOptionModel::countChanged);
        model.setOptions({{u"FHD"_s, u"1002"_s}, {u"HD"_s, u"1001"_s}});
        QCOMPARE(model.property("count").toInt(), 2);
        QCOMPARE(counts.count(), 1);
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(model.data(model.index(1), names.key("label")).toString(), u"HD"_s);
        QCOMPARE(model.data(model.index(1), names.key("value")).toString(), u"1001"_s);
        model.setOptions({{u"FHD"_s, u"1002"_s}, {u"HD"_s, u"1001"_s}});
        // Setting an equal list causes no second reset.
        QCOMPARE(resets.count(), 1);
        model.setOptions({});
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.property("count").toInt(), 0);
        // The count went 0, 2, 2, 0, so only two of the three calls announce a change.
        QCOMPARE(counts.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestQualityOptionModel)
#include "tst_quality_option_model.moc"
