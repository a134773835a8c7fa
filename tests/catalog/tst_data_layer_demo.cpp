// The data layer against the demo server: sign-in paths, the three catalogs with their cache files,
// and the account status.

#include "account/SignIn.h"
#include "catalog/CatalogJson.h"
#include "catalog/CatalogStore.h"
#include "catalog/PlayerApiClient.h"
#include "base/RequestError.h"
#include "storage/PreferencesStore.h"

#include "AwaitTask.h"
#include "CredentialSaves.h"
#include "DemoServerProcess.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// One demo server serves the whole class, started in initTestCase, while init gives each test
// function, and each data row of one, a new preferences store. Members are destroyed in reverse
// order of declaration, so the store goes before the directory that holds its file, and the server
// goes last.
class TestDataLayerDemo : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server{{u"--channels"_s, u"400"_s, u"--movies"_s, u"3000"_s, u"--series"_s, u"500"_s}};
    // Shared by all tests of the class. It holds both prefs.json, which init removes, and the
    // catalog cache files, which init leaves alone.
    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> m_store;

    // Lends the current store to the sign-in without giving it away, so it must be called after
    // init and the task must end before the next init replaces the store. The machine id path
    // names a file that nothing here creates, which keeps the host's own id out of the tests.
    SignIn::Options options()
    {
        SignIn::Options o;
        o.backendUrl = m_server.backendUrl();
        o.store = m_store.get();
        o.machineIdPath = m_dir.filePath(u"no-machine-id"_s);
        return o;
    }

    // Turns the outcome of a sign-in into a text that can be compared. Only SignInError is caught;
    // another exception type leaves the function and fails the test. The success text begins with
    // '<' so that a caller can tell it from a real message.
    QString signInFailure(const QString &user, const QString &pass)
    {
        try {
            awaitTask(SignIn::signIn(user, pass, options()));
        } catch (const SignInError &error) {
            return error.message();
        }
        return u"<signed in>"_s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        QFile::remove(m_dir.filePath(u"prefs.json"_s));
        waitForCredentialSaves();
        m_store = std::make_unique<PreferencesStore>(m_dir.filePath(u"prefs.json"_s));
    }

    // The failure column selects the branch in signInPaths: empty expects a sign-in, "<any>"
    // accepts whatever message comes, and other text must match exactly.
    void signInPaths_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("failure"); // empty: signs in
        QTest::addRow("backend login") << u"demo"_s << u"demo"_s << QString();
        QTest::addRow("special characters") << u"maria silva"_s << u"s3nha&é"_s << QString();
        QTest::addRow("registered from a direct server") << u"direto"_s << u"direto"_s << QString();
        QTest::addRow("expired on the direct server") << u"vencido"_s << u"vencido"_s
                                                      << u"Seu acesso expirou ou está inativo. Contate o suporte."_s;
        QTest::addRow("disabled on the direct server") << u"inativo"_s << u"inativo"_s
                                                       << u"Seu acesso expirou ou está inativo. Contate o suporte."_s;
        QTest::addRow("backend message") << u"ninguem"_s << u"ninguem"_s
                                         << u"Usuário não encontrado. Fale com seu revendedor."_s;
        QTest::addRow("wrong password") << u"demo"_s << u"errada"_s << u"<any>"_s;
    }
    void signInPaths()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, failure);
        if (failure.isEmpty()) {
            const ServerCredentials credentials = awaitTask(SignIn::signIn(user, pass, options()));
            QCOMPARE(credentials.username(), user);
            QVERIFY(!credentials.baseUrl().isEmpty());
            // The credentials may be stored after the sign-in task has ended, so this polls
            // instead of reading once.
            QTRY_VERIFY(m_store->readText(u"xtream_credentials"_s));
            // The returned credentials must also work for a real query, not just look filled in.
            PlayerApiClient client(credentials);
            const AccountInfo info = awaitTask(client.accountInfo());
            QVERIFY(info.isActive());
        } else if (failure == u"<any>"_s) {
            // A sign-in that wrongly succeeds gives "<signed in>", whose first character makes
            // this check fail.
            QVERIFY(!signInFailure(user, pass).startsWith(u'<'));
        } else {
            QCOMPARE(signInFailure(user, pass), failure);
        }
    }

    void catalogsLoadAndCache()
    {
        const ServerCredentials credentials = awaitTask(SignIn::signIn(u"demo"_s, u"demo"_s, options()));
        PlayerApiClient client(credentials);
        CatalogStore store(&client, credentials.username(), nullptr, m_dir.path());
        // Connected before the first fetch, so that no finished write is missed by the count
        // below.
        QSignalSpy written(&store, &CatalogStore::cacheWriteFinished);

        // All three fetches are created before the first is awaited, so the store has to cope with
        // them overlapping.
        auto channels = store.fetchCatalog(CatalogKind::canais);
        auto movies = store.fetchCatalog(CatalogKind::filmes);
        auto series = store.fetchCatalog(CatalogKind::series);
        // The order follows the values of CatalogKind, because the loop uses k both as index here
        // and as CatalogKind(k).
        const Catalog loaded[] = {awaitTask(std::move(channels)), awaitTask(std::move(movies)),
                                  awaitTask(std::move(series))};
        const int sizes[] = {400, 3000, 500};
        for (int k = 0; k < catalogKindCount; ++k) {
            const Catalog &catalog = loaded[k];
            QCOMPARE(catalog.size(), sizes[k]);
            qint64 listed = 0;
            for (const Category &category : catalog.categories()) {
                QVERIFY(category.total > 0);
                QCOMPARE(qint64(catalog.rowsOfCategory(category.id).size()), category.total);
                listed += category.total;
            }
            // The sum may fall short of the catalog when items belong to no listed category. A
            // larger sum would mean that some row was counted under more than one category.
            QVERIFY(listed <= catalog.size());
            for (const CatalogItem &item : catalog.items()) {
                QCOMPARE(item.kind(), CatalogKind(k));
                QVERIFY(!item.icon() || item.icon()->startsWith(u"http"_s));
                // A rating of "0" or an empty one has to arrive as no rating at all.
                QVERIFY(!item.rating() || (*item.rating() != u"0"_s && !item.rating()->isEmpty()));
                QCOMPARE(item.name(), item.name().trimmed());
            }
            if (k == 0) {
                // Every channel names its guide entry; a third of them keep an archive of 3 or 7 days.
                int archived = 0;
                for (const CatalogItem &item : catalog.items()) {
                    QCOMPARE(item.epgChannelId(), u"ch"_s + item.id() + u".br"_s);
                    QVERIFY(QList<int>({0, 3, 7}).contains(item.archiveDays()));
                    archived += item.archiveDays() > 0;
                }
                // Rounds the third up: for 400 channels (400 + 2) / 3 is 134, while plain division
                // would give 133.
                QCOMPARE(archived, (sizes[0] + 2) / 3);
            } else {
                // Movies and series are ordered newest first. Equal dates are allowed, and the
                // loop starts at row 1 because each row is compared with the one before it.
                for (qsizetype row = 1; row < catalog.size(); ++row)
                    QVERIFY(catalog.added(row - 1) >= catalog.added(row));
            }
        }
        // One write per catalog. The offline store below reads these files, so they have to be
        // complete first.
        QTRY_COMPARE(written.count(), 3);

        // A new store of the same account starts from the files, without the network.
        const QString path = store.cacheFilePath(CatalogKind::filmes);
        QVERIFY(QFile::exists(path));
        // Nothing is expected to listen on port 1 of the loopback address, so a catalog obtained
        // with this client can only come from a file.
        PlayerApiClient offline(ServerCredentials(nlohmann::ordered_json{{"username", "demo"}, {"server_url", "127.0.0.1:1"}}));
        CatalogStore again(&offline, u"demo"_s, nullptr, m_dir.path());
        const Catalog cached = awaitTask(again.fetchCatalog(CatalogKind::filmes));
        QCOMPARE(cached.size(), loaded[1].size());
        // Comparing the serialized texts covers every field that the cache format keeps, not just
        // the number of rows.
        QCOMPARE(CatalogJson::toCacheText(cached), CatalogJson::toCacheText(loaded[1]));

        store.clearAll();
        QVERIFY(!QFile::exists(path));
        try {
            // This store has loaded only the movies, so with the files gone it has no series in
            // memory or on disk and must turn to the network.
            awaitTask(again.fetchCatalog(CatalogKind::series));
            QFAIL("the unreachable server gave a catalog");
        } catch (const RequestError &error) {
            QCOMPARE(error.kind(), RequestError::Kind::Connection);
        }
    }
};

QTEST_GUILESS_MAIN(TestDataLayerDemo)
#include "tst_data_layer_demo.moc"
