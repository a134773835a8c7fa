// The settings page in a real Qt Quick window: every menu entry shows its section with its kicker,
// title and cards.

#include "settings/SettingsController.h"

#include "TempDataHome.h"
#include "WindowFixture.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace Qt::StringLiterals;

// Opens the settings page in a Qt Quick window, clicks through its menu and checks what becomes
// visible. One view is loaded for the whole run, so each data row starts in the section the row
// before left open. Items are found by object name, which ties the test to the names in the QML.
// This function registers the QML types of the module and has to be called before the fixture is
// loaded.
void qml_register_types_Pelmox();

using namespace WindowFixture;

namespace {

// Returns null for an item that is missing, hidden or has no area. In Qt Quick isVisible is also
// false when a parent is hidden, so cards of another section do not count as shown.
QQuickItem *shown(QObject *root, const QString &name)
{
    QQuickItem *item = find(qobject_cast<QQuickItem *>(root), name);
    return item && item->isVisible() && item->width() > 0 && item->height() > 0 ? item : nullptr;
}

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT

    TempDataHome m_home;
    // Shared by the data rows; loading the page anew for each row would also undo the section
    // change between them.
    std::unique_ptr<QQuickView> m_view;

private Q_SLOTS:
    void initTestCase()
    {
        qml_register_types_Pelmox();
        m_view = std::make_unique<QQuickView>();
        QVERIFY(show(*m_view, QUrl::fromLocalFile(QStringLiteral(PELMOX_SETTINGS_FIXTURES) + u"/SettingsPageFixture.qml"_s),
                     QSize(1366, 760)));
    }

    void showsEachSection_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("kicker");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("cards");
        // Backwards, so that every row changes the section.
        QTest::addRow("historico") << 4 << u"DADOS LOCAIS"_s << u"Histórico"_s
                                   << QStringList{u"historyTile0"_s, u"historyTile1"_s, u"historyTile2"_s, u"historyTile3"_s};
        QTest::addRow("rede") << 3 << u"CONEXÃO"_s << u"Rede"_s << QStringList{u"speedCard"_s, u"speedTestButton"_s, u"serverCard"_s};
        QTest::addRow("adulto") << 2 << u"BLOQUEIO"_s << u"Adulto"_s
                                << QStringList{u"pinCard"_s, u"currentPinField"_s, u"newPinField"_s, u"confirmPinField"_s, u"savePinButton"_s};
        QTest::addRow("reproducao") << 1 << u"PLAYER"_s << u"Pular Intro"_s
                                    << QStringList{u"skipCard"_s, u"skipChip0"_s, u"skipChip4"_s};
        QTest::addRow("conta") << 0 << u"SESSÃO"_s << u"Conta"_s << QStringList{u"accountCard"_s, u"accountStatus"_s};
    }
    void showsEachSection()
    {
        QFETCH(int, entry);
        QFETCH(QString, kicker);
        QFETCH(QString, title);
        QFETCH(QStringList, cards);
        QObject *root = m_view->rootObject();
        QQuickItem *menuEntry = shown(root, u"settingsMenu"_s + QString::number(entry));
        QVERIFY(menuEntry);
        // The centre is mapped from the entry's own coordinates to the scene, which is what
        // mouseClick expects for a window.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          menuEntry->mapToScene(QPointF(menuEntry->width() / 2, menuEntry->height() / 2)).toPoint());
        auto *controller = shown(root, u"page"_s)->property("controller").value<SettingsController *>();
        // The menu position is compared with the section number, so both have to keep the same
        // order.
        QTRY_COMPARE(controller->section(), entry);
        // The text is polled because the page may follow the controller a little later. Title and
        // cards are then checked once.
        QTRY_COMPARE(shown(root, u"settingsKicker"_s)->property("text").toString(), kicker);
        QCOMPARE(shown(root, u"settingsTitle"_s)->property("text").toString(), title);
        for (const QString &card : cards)
            QVERIFY2(shown(root, card), qPrintable(card));
    }
};

// A QQuickView needs a GUI application, so the variant without one cannot be used here.
QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
