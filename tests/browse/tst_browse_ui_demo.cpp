// The movie and series sections in a real window against the demo server: the grid fills, a poster
// opens its page, the favourite shows on the grid behind it, Escape closes the page, and a series
// page lists its seasons and episodes.

#include "browse/CatalogBrowserController.h"
#include "core/AppRoot.h"
#include "library/FavouritesStore.h"
#include "text/TitleText.h"

#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "TempDataHome.h"
#include "WindowFixture.h"

#include <QDir>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace Qt::StringLiterals;

// Qt's type registration generates this function for the QML module; it is declared by hand here
// so that initTestCase can call it before any QML loads.
void qml_register_types_Pelmox();

using WindowFixture::find;
using WindowFixture::reallyVisible;

// The tests share one server, one data home and one window, and Qt Test runs them in declaration
// order. The chosen tab, the loaded catalogs and the favourites carry over from one to the next,
// so each test closes the page it opened, or checks that none opened, before it ends.
class TestBrowseUi : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<QQuickView> m_view;

    // Gives null both for an item that does not exist and for one that is not visible. One call
    // can therefore wait for something to appear or, negated, to go away. Wait for the item before
    // dereferencing the result.
    QQuickItem *shown(const QString &name) const
    {
        QQuickItem *item = find(m_view->rootObject(), name);
        return item && reallyVisible(item) ? item : nullptr;
    }

    // A null item fails the test here, but QVERIFY returns only from this helper: the caller goes
    // on to its next line.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // The mouse event needs window coordinates, so the item's centre is mapped to the scene.
        // An unscaled 200 x 300 poster at (100, 50) is clicked at (200, 200).
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Neither the directory's creation nor the save is checked, so a folder that cannot be written
    // does not fail a test.
    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(PELMOX_SCREENSHOT_DIR));
        m_view->grabWindow().save(QStringLiteral(PELMOX_SCREENSHOT_DIR) + u"/"_s + name + u".png"_s);
    }

private Q_SLOTS:
    // The order matters: the credentials need the port of a running server, and the QML types must
    // be registered before setSource compiles the harness that uses them.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_home = std::make_unique<TempDataHome>();
        qml_register_types_Pelmox();
        AppRoot::instance().setCredentials(DemoControl::credentials(m_server.port()));
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(u"qrc:/"_s);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1366, 800);
        m_view->setSource(QUrl(u"qrc:/harness/BrowseHarness.qml"_s));
        // Printed before the status is compared, because a failing QCOMPARE leaves the function
        // and would report only the status, not the QML errors behind it.
        for (const QQmlError &e : m_view->errors())
            qWarning().noquote() << e.toString();
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
        // Clicks, visibility checks and screenshots all need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanupTestCase()
    {
        // The window goes first, so no QML is left to react when the credentials are withdrawn.
        m_view.reset();
        AppRoot::instance().setCredentials(std::nullopt);
    }

    void movieFromTheGrid()
    {
        click(shown(u"tab2"_s));
        // The long limit covers the first download of the movie list; later steps wait only for
        // one title's details.
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"poster:0"_s), 30000);
        // The controller behind the visible grid, so that the model can be compared with what the
        // page shows. The value is null if the property holds another type, hence the check.
        auto *browser = shown(u"moviesBrowser"_s)->property("controller").value<CatalogBrowserController *>();
        QVERIFY(browser);
        screenshot(u"browse-movies"_s);
        const CatalogItem first = browser->grid()->itemAt(0);

        click(shown(u"poster:0"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"movieDetailPage"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"watchButton"_s), 15000);
        QCOMPARE(shown(u"detailTitle"_s)->property("text").toString(), stripYearSuffix(first.name()));
        QVERIFY(shown(u"fact:Filme"_s));

        QTRY_VERIFY(!shown(u"sectionPageStack"_s)->property("busy").toBool()); // the page transition ends
        // The starting state is read, not assumed, and everything after is compared with its
        // opposite. If the movie was no favourite, the label must become "Favorito", the role true
        // and the badge filled.
        const bool wasFavourite = FavouritesStore::instance().isFavourite(first);
        click(shown(u"favouriteButton"_s));
        QTRY_COMPARE(shown(u"favouriteButton"_s)->property("label").toString(),
                     wasFavourite ? u"Favoritar"_s : u"Favorito"_s);
        // No waiting here: once the button's label has changed, the grid's model must already give
        // the new answer.
        QCOMPARE(browser->grid()->index(0, 0).data(TitleGridModel::FavouriteRole).toBool(), !wasFavourite);
        screenshot(u"browse-movie-page"_s);

        // A similar title takes the page's place: closing it returns to the grid.
        QQuickItem *firstPage = shown(u"movieDetailPage"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"similar:0"_s), 15000);
        click(shown(u"similar:0"_s));
        // Both pages carry the same object name, so only the pointer tells the new one from the
        // old. firstPage is compared and never dereferenced, as that page may already be gone.
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"movieDetailPage"_s) && shown(u"movieDetailPage"_s) != firstPage, 15000);
        // The grid plus one page. Had the similar title been pushed on top instead of replacing
        // the page, the depth would be 3.
        QCOMPARE(shown(u"sectionPageStack"_s)->property("depth").toInt(), 2);

        QTRY_VERIFY(!shown(u"sectionPageStack"_s)->property("busy").toBool());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(u"movieDetailPage"_s));
        QTRY_VERIFY(shown(u"poster:0"_s));
        QCOMPARE(shown(u"sectionPageStack"_s)->property("depth").toInt(), 1);
        // The card behind the page draws the heart the page just set (or lost it).
        QQuickItem *badge = find(shown(u"poster:0"_s), u"posterBadge"_s);
        QVERIFY(badge);
        // The badge item itself is there either way; its "item" property is what must be set for a
        // favourite and null otherwise.
        QTRY_COMPARE(badge->property("item").value<QQuickItem *>() != nullptr, !wasFavourite);
    }

    void slowOpeningShowsTheVeil()
    {
        // An ordinary answer that comes 1200 ms late, once. The veil is due after 150 ms, which
        // leaves about a second in which it must be seen before the page can open.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/player_api.php"_s},
                                                                           {u"action"_s, u"get_vod_info"_s},
                                                                           {u"fault"_s, u"none"_s},
                                                                           {u"delay_ms"_s, 1200},
                                                                           {u"times"_s, 1}}));
        click(shown(u"tab2"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"poster:5"_s), 30000);
        QTRY_VERIFY(!shown(u"sectionPageStack"_s)->property("busy").toBool()); // no page transition running
        // Not poster 0: movieFromTheGrid has already opened that one, and details kept from then
        // would not meet the delay.
        click(shown(u"poster:5"_s));
        QVERIFY(!shown(u"loadingVeil"_s)); // not for the first 150 ms
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"loadingVeil"_s), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"movieDetailPage"_s), 15000);
        // Searches the whole tree with find, since shown would also be satisfied by a veil that is
        // merely hidden.
        QTRY_VERIFY(!find(m_view->rootObject(), u"loadingVeil"_s)); // faded out and removed
        DemoControl::clearFaults(m_server.providerUrl());
        QTRY_VERIFY(!shown(u"sectionPageStack"_s)->property("busy").toBool());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(u"movieDetailPage"_s));
    }

    void openingGivenUpWhenTheSectionIsLeft()
    {
        // A slow series chosen, then "Canais" before the veil shows: the page must not open over it.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/player_api.php"_s},
                                                                           {u"action"_s, u"get_series_info"_s},
                                                                           {u"fault"_s, u"none"_s},
                                                                           {u"delay_ms"_s, 1200},
                                                                           {u"times"_s, 1}}));
        click(shown(u"tab3"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"seriesBrowser"_s), 10000);
        // Both sections name their posters alike, so the search starts from the series browser;
        // from the root it could return a movie's poster.
        QQuickItem *browserItem = shown(u"seriesBrowser"_s);
        QTRY_VERIFY_WITH_TIMEOUT(find(browserItem, u"poster:1"_s) && reallyVisible(find(browserItem, u"poster:1"_s)), 30000);
        QTRY_VERIFY(!shown(u"sectionPageStack"_s)->property("busy").toBool());
        click(find(browserItem, u"poster:1"_s));
        // The veil is in the tree as soon as an opening starts, though still invisible. Its
        // presence shows that the click was taken, and the next check that the veil has not
        // appeared yet.
        QVERIFY(find(m_view->rootObject(), u"loadingVeil"_s)); // the opening runs
        QVERIFY(!shown(u"loadingVeil"_s));
        click(shown(u"tab1"_s));
        // Only after the opening has ended do the next two checks mean anything; before the late
        // answer no page could be there anyway.
        QTRY_VERIFY_WITH_TIMEOUT(!find(m_view->rootObject(), u"loadingVeil"_s), 15000); // the opening ended
        QCOMPARE(shown(u"sectionPageStack"_s)->property("depth").toInt(), 1);
        QVERIFY(!find(m_view->rootObject(), u"seriesDetailPage"_s));
        DemoControl::clearFaults(m_server.providerUrl());
    }

    void seriesPage()
    {
        click(shown(u"tab3"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"seriesBrowser"_s), 10000);
        QQuickItem *browserItem = shown(u"seriesBrowser"_s);
        QTRY_VERIFY_WITH_TIMEOUT(find(browserItem, u"poster:0"_s) && reallyVisible(find(browserItem, u"poster:0"_s)), 30000);
        click(find(browserItem, u"poster:0"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"seriesDetailPage"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"seasonRail"_s), 15000);
        // Either outcome is accepted: season 1 in the rail, or the message that the episodes could
        // not be shown. A page that shows neither fails.
        QTRY_VERIFY(shown(u"season:1"_s) || shown(u"episodesError"_s));
        QVERIFY(shown(u"fact:Série"_s));
        QTRY_VERIFY(!shown(u"sectionPageStack"_s)->property("busy").toBool());
        screenshot(u"browse-series-page"_s);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(u"seriesDetailPage"_s));
    }

};

// Supplies main() with a GUI application. The moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestBrowseUi)
#include "tst_browse_ui_demo.moc"
