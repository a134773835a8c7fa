// Outside JSON nested without end: refused as malformed before anything walks it recursively
// (nlohmann's dump, copies and comparisons recurse once per level and would overflow the stack).

#include "base/JsonText.h"
#include "storage/PreferencesStore.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QByteArray nested(int depth, const QByteArray &inner = "1")
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}
} // namespace

class TestDeepJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void depthLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("at the limit") << nested(JsonText::maxDepth) << true;
        QTest::addRow("one beyond") << nested(JsonText::maxDepth + 1) << false;
        QTest::addRow("very deep") << nested(200000) << false;
        QTest::addRow("objects") << QByteArray(QByteArray("{\"a\":").repeated(300) + "1" + QByteArray(300, '}')) << false;
        QTest::addRow("brackets in strings") << "[\"" + QByteArray(1000, '[') + "\\\"[{\"]" << true;
        QTest::addRow("siblings do not add up") << "[" + QByteArray(nested(200) + ",").repeated(50) + "1]" << true;
    }
    void depthLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        const auto value = JsonText::parse(text);
        QCOMPARE(!value.is_discarded(), accepted);
        if (accepted)
            QVERIFY(!JsonText::compact(value).isEmpty());
    }

    // A preferences file keeps members it does not know and writes them back: a deep one would be
    // dumped on the next save.
    void deepPreferencesFileIsSetAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"preferencias.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"kestrel.outro\":" + nested(300000) + ",\"kestrel.tema\":\"x\"}");
        file.close();
        PreferencesStore store(path);
        QVERIFY(!store.readText(u"tema"_s).has_value());
        store.writeText(u"tema"_s, u"escuro"_s);
        PreferencesStore reread(path);
        QCOMPARE(reread.readText(u"tema"_s), std::optional<QString>(u"escuro"_s));
    }
};

QTEST_GUILESS_MAIN(TestDeepJson)
#include "tst_deep_json.moc"
