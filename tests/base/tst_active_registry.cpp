#include "base/ActiveRegistry.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The newest active object is the current one; what leaves, or is destroyed without leaving, hands
// the place back to the one before, and only a change of the current one is announced.
class TestActiveRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newestActiveIsCurrent()
    {
        ActiveRegistry<QObject> registry;
        QSignalSpy changes(&registry, &ActiveRegistryBase::currentChanged);
        QObject first;
        auto second = std::make_unique<QObject>();
        QObject third;

        registry.add(nullptr);
        QCOMPARE(registry.current(), nullptr);
        QCOMPARE(changes.count(), 0);

        registry.add(&first);
        registry.add(second.get());
        registry.add(&first); // already there: keeps its place
        QCOMPARE(registry.current(), second.get());
        QCOMPARE(changes.count(), 2);

        registry.add(&third);
        registry.remove(second.get()); // not the current one
        QCOMPARE(registry.current(), &third);
        QCOMPARE(changes.count(), 3);

        registry.add(second.get());
        second.reset(); // destroyed without leaving
        QCOMPARE(registry.current(), &third);
        registry.remove(&third);
        QCOMPARE(registry.current(), &first);
        QCOMPARE(changes.count(), 5);

        registry.remove(&first);
        QCOMPARE(registry.current(), nullptr);
        QCOMPARE(changes.count(), 6);
    }
};

QTEST_GUILESS_MAIN(TestActiveRegistry)
#include "tst_active_registry.moc"
