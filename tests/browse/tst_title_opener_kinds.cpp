/*
 * Compiles a small QML object based on TitleOpener and passes it catalog items and other values
 * from C++. Its describe function asks isItem first, then kindOf, and compares the answer with the
 * CatalogKind names and with the item's own kind. The resulting text goes back to C++, so one
 * string comparison per row covers the whole way through QML.
 */
#include "catalog/CatalogItem.h"
#include "parts/TitleGridModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

void qml_register_types_Pelmox();

// What QML sees of a catalog item: the opener's answer and the item's own kind, compared by name.
class TestTitleOpenerKinds : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // Declared after the engine, so it is destroyed before the engine it was created in.
    std::unique_ptr<QObject> m_opener;

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before the component is compiled, since its source imports the module.
        qml_register_types_Pelmox();
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQml
import Pelmox
TitleOpener {
    function describe(item) {
        if (!isItem(item))
            return "none"
        const kind = kindOf(item)
        const name = kind === CatalogKind.canais ? "canal"
                   : kind === CatalogKind.filmes ? "filme"
                   : kind === CatalogKind.series ? "série" : "?"
        return item.kind === kind ? name + " " + item.name : "item.kind differs"
    }
}
)",
                          QUrl(u"qrc:/tst_title_opener_kinds.qml"_s));
        // create() gives null when the source does not compile; the component's error text then
        // becomes the failure message.
        m_opener.reset(component.create());
        QVERIFY2(m_opener, qPrintable(component.errorString()));
    }

    void kindsByName_data()
    {
        // The column is a QVariant so that the table can also hold values that are not catalog
        // items.
        QTest::addColumn<QVariant>("item");
        QTest::addColumn<QString>("described");
        const auto item = [](CatalogKind kind, const QString &name) {
            return QVariant::fromValue(CatalogItem(kind, u"7"_s, name));
        };
        QTest::newRow("channel") << item(CatalogKind::canais, u"Canal"_s) << u"canal Canal"_s;
        QTest::newRow("movie") << item(CatalogKind::filmes, u"Filme"_s) << u"filme Filme"_s;
        QTest::newRow("series") << item(CatalogKind::series, u"Série"_s) << u"série Série"_s;
        // A default-constructed item has the right type but names no title, so isItem must refuse
        // it just like the string and the empty value below.
        QTest::newRow("null item") << QVariant::fromValue(CatalogItem()) << u"none"_s;
        QTest::newRow("not an item") << QVariant(u"filmes:7"_s) << u"none"_s;
        QTest::newRow("nothing") << QVariant() << u"none"_s;
    }

    void kindsByName()
    {
        QFETCH(QVariant, item);
        QFETCH(QString, described);
        QVariant result;
        // An untyped QML function takes and returns QVariant, so both arguments must be declared
        // as such or the call does not find it.
        QVERIFY(QMetaObject::invokeMethod(m_opener.get(), "describe", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, item)));
        QCOMPARE(result.toString(), described);
    }
};

QTEST_MAIN(TestTitleOpenerKinds)
#include "tst_title_opener_kinds.moc"
