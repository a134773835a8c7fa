// The signed-in window driven by the keyboard alone, against the demo server: from the home page up
// to the tabs, along them to "Filmes", into a category, over to the grid, Enter opens the movie page
// and Escape brings the focus back to its poster; "/" puts the focus in the search field and Escape
// leaves it; "Canais" is reached by its tab and zapped with Up and Down. Every step checks which item
// holds the focus and that it draws the ring.

#include "core/AppRoot.h"
#include "livetv/LiveTvController.h"

#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "TempDataHome.h"
#include "WindowFixture.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

void qml_register_types_Pelmox();

using namespace WindowFixture;

namespace {

bool holds(QQuickItem *container, QQuickItem *item)
{
    return container && item && (container == item || container->isAncestorOf(item));
}

QString describe(QQuickItem *item)
{
    return item ? u"%1 (%2)"_s.arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()))
                : u"nothing"_s;
}

} // namespace

class TestKeyboardUi : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<QQuickView> m_view;

    QQuickItem *shown(const QString &name) const
    {
        QQuickItem *item = find(m_view->rootObject(), name);
        return item && reallyVisible(item) ? item : nullptr;
    }
    QQuickItem *focused() const { return m_view->activeFocusItem(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_view.get(), Qt::Key(key), modifiers);
        QTest::qWait(30);
    }
    // Presses `k` until `reached` holds, at most `times` presses.
    bool pressUntil(int k, const std::function<bool()> &reached, int times = 12)
    {
        for (int i = 0; i < times && !reached(); ++i) {
            key(k);
            qDebug().noquote() << "after" << QKeySequence(k).toString() << describe(focused());
        }
        return reached();
    }
    // The focused tile shows the keyboard's ring: it says so, and it is on screen.
    void verifyRing(const QString &expectedPrefix)
    {
        QQuickItem *item = focused();
        QVERIFY2(item && item->objectName().startsWith(expectedPrefix), qPrintable(describe(item)));
        QVERIFY2(item->property("keyboardFocused").toBool(), qPrintable(describe(item)));
        QVERIFY(reallyVisible(item));
        const QRectF onScreen = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QVERIFY2(QRectF(0, 0, m_view->width(), m_view->height()).contains(onScreen.center()),
                 qPrintable(describe(item)));
        if (find(item, u"tileBackground"_s)) // a FocusTile draws it as its border
            QVERIFY(item->property("active").toBool());
    }
    // Along the tabs to tab `index`, from the tab that has the focus.
    void goToTab(int index)
    {
        QVERIFY(focusedName().startsWith(u"tab"_s));
        const int from = focusedName().mid(3).toInt();
        for (int i = from; i != index; i += index > from ? 1 : -1)
            key(index > from ? Qt::Key_Right : Qt::Key_Left);
        verifyRing(u"tab%1"_s.arg(index));
    }
    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(PELMOX_SCREENSHOT_DIR));
        m_view->grabWindow().save(QStringLiteral(PELMOX_SCREENSHOT_DIR) + u"/"_s + name + u".png"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_home = std::make_unique<TempDataHome>();
        qml_register_types_Pelmox();
        AppRoot::instance().setCredentials(DemoControl::credentials(m_server.port()));
        m_view = std::make_unique<QQuickView>();
        QVERIFY(show(*m_view, QUrl(u"qrc:/harness/KeyboardHarness.qml"_s), QSize(1366, 800)));
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }
    void cleanupTestCase()
    {
        m_view.reset();
        AppRoot::instance().setCredentials(std::nullopt);
    }

    void tabsToAMoviePageAndBack()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"heroPlay:0"_s), 30000);
        QTest::qWait(300);

        // Nothing holds the keyboard yet: an arrow puts it on the page's first tile, Up takes it to
        // the tabs.
        key(Qt::Key_Down);
        QVERIFY2(focused() && focused()->property("keyboardFocused").toBool(), qPrintable(describe(focused())));
        QVERIFY(pressUntil(Qt::Key_Up, [&] { return focusedName().startsWith(u"tab"_s); }));
        verifyRing(u"tab"_s);
        goToTab(2);
        verifyRing(u"tab2"_s);
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"moviesBrowser"_s) && find(shown(u"moviesBrowser"_s), u"poster:0"_s), 30000);
        verifyRing(u"tab2"_s); // choosing a tab leaves the focus on it

        // Down into the section, Left over to the category column.
        key(Qt::Key_Down);
        QVERIFY(pressUntil(Qt::Key_Left, [&] { return focusedName().startsWith(u"category:"_s); }, 8));
        verifyRing(u"category:"_s);
        const QString firstCategory = focusedName();
        key(Qt::Key_Down);
        verifyRing(u"category:"_s);
        QVERIFY(focusedName() != firstCategory);
        key(Qt::Key_Return);
        QTRY_VERIFY(focused()->property("selected").toBool());

        // Right into the grid, Down a row: the grid keeps the poster in view.
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"poster:0"_s), 15000);
        key(Qt::Key_Right);
        verifyRing(u"poster:"_s);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        verifyRing(u"poster:"_s);
        const QString poster = focusedName();
        QVERIFY2(poster.mid(7).toInt() >= 18, qPrintable(poster)); // three rows of six down
        screenshot(u"keyboard-grid"_s);

        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"movieDetailPage"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"watchButton"_s), 15000);
        QTRY_VERIFY(!shown(u"sectionPageStack"_s)->property("busy").toBool());
        // The page takes the keyboard; the first arrow lands on its first tile (the back button), Down
        // reaches the buttons.
        QVERIFY(holds(shown(u"movieDetailPage"_s), focused()));
        QVERIFY(pressUntil(Qt::Key_Down, [&] { return focusedName().endsWith(u"Button"_s); }, 4));
        QVERIFY2(pressUntil(Qt::Key_Right, [&] { return focusedName() == u"watchButton"_s; }, 4)
                 || pressUntil(Qt::Key_Left, [&] { return focusedName() == u"watchButton"_s; }, 4),
                 qPrintable(describe(focused())));
        verifyRing(u"watchButton"_s);
        screenshot(u"keyboard-movie-page"_s);

        key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(u"movieDetailPage"_s));
        QTRY_VERIFY2(focusedName() == poster, qPrintable(describe(focused())));
        verifyRing(poster);
    }

    void slashFocusesTheSearchField()
    {
        QVERIFY(shown(u"moviesBrowser"_s));
        key(Qt::Key_Slash);
        QQuickItem *search = shown(u"browserSearch"_s);
        QVERIFY(search);
        QTRY_COMPARE(focused(), search->property("inputItem").value<QQuickItem *>());
        // Typed text filters; the first Escape clears it, the second leaves the field.
        QTest::keyClick(m_view.get(), Qt::Key_A);
        QCOMPARE(search->property("text").toString(), u"a"_s);
        key(Qt::Key_Escape);
        QCOMPARE(search->property("text").toString(), QString());
        QCOMPARE(focused(), search->property("inputItem").value<QQuickItem *>());
        key(Qt::Key_Escape);
        QVERIFY(focused() != search->property("inputItem").value<QQuickItem *>());
        verifyRing(u"category:"_s);
        // Ctrl+F too.
        key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focused(), search->property("inputItem").value<QQuickItem *>());
        key(Qt::Key_Escape);
    }

    void liveChannelsWithUpAndDown()
    {
        QVERIFY(pressUntil(Qt::Key_Up, [&] { return focusedName().startsWith(u"tab"_s); }));
        goToTab(1);
        verifyRing(u"tab1"_s);
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"liveTvScreen"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"liveChannel_1"_s), 30000);
        auto *live = shown(u"liveTvScreen"_s)->property("controller").value<LiveTvController *>();
        QVERIFY(live);

        // Down into the categories, Right to the channel list: one stop, its rows move with Up/Down.
        key(Qt::Key_Down);
        QQuickItem *channels = shown(u"liveChannelList"_s);
        QVERIFY(pressUntil(Qt::Key_Right, [&] { return channels->hasActiveFocus(); }, 4));
        const int before = live->currentRow();
        key(Qt::Key_Down);
        QTRY_COMPARE(live->currentRow(), before + 1);
        key(Qt::Key_Down);
        key(Qt::Key_Up);
        QTRY_COMPARE(live->currentRow(), before + 1);
        // The list keeps the keyboard (its current row holds the focus inside it) and draws that row
        // as chosen, in view.
        QVERIFY2(channels->hasActiveFocus(), qPrintable(describe(focused())));
        auto *current = channels->property("currentItem").value<QQuickItem *>();
        QVERIFY(current && reallyVisible(current) && holds(current, focused()));
        QCOMPARE(find(current, u"liveChannel_%1"_s.arg(before + 1)) != nullptr, true);
        screenshot(u"keyboard-live"_s);

        // Left goes back to the categories.
        key(Qt::Key_Left);
        verifyRing(u"liveCategory_"_s);
    }
};

QTEST_MAIN(TestKeyboardUi)
#include "tst_keyboard_ui_demo.moc"
