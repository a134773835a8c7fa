// A whole session against the demo server with everything the process writes to its console caught
// at the file descriptors (Qt's lines, libmpv's own, anything printed): sign-in through the backend,
// the catalogs, details and guide, a movie and a channel played, streams and requests that fail, and
// the sign-out. No form of the password, of the user name inside an address, or of a stream token may
// reach the console, and the files the session leaves are owner-only with no form of the password in
// any of them (watch progress included) while the secret store works.

#include "account/AppScope.h"
#include "account/LoginController.h"
#include "catalog/CatalogStore.h"
#include "catalog/PlayerApiClient.h"
#include "core/AppRoot.h"
#include "core/CatalogPreparation.h"
#include "library/ProgressStore.h"
#include "guide/GuideCache.h"
#include "playback/PlayerRequest.h"
#include "player/PlayerScreenController.h"
#include "core/AppEntry.h"
#include "storage/AppDataDir.h"
#include "storage/PreferencesStore.h"
#include "text/TitleDetails.h"
#include "ui/CoverPipeline.h"

#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "FakeKeyring.h"
#include "TempDataHome.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString userName = u"maria silva"_s;
const QString password = u"s3nha&é"_s;

/// Sends file descriptors 1 and 2 into a file while it lives. On destruction they are given back and,
/// when the test failed, the caught text is shown so the failure can be read.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        m_file.open();
        std::fflush(stdout);
        std::fflush(stderr);
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~ConsoleCapture()
    {
        const QByteArray caught = release();
        if (QTest::currentTestFailed())
            std::fwrite(caught.constData(), 1, size_t(caught.size()), stderr);
    }
    /// Gives the descriptors back and returns everything written meanwhile.
    QByteArray release()
    {
        if (m_savedOut >= 0) {
            std::fflush(stdout);
            std::fflush(stderr);
            ::dup2(m_savedOut, STDOUT_FILENO);
            ::dup2(m_savedErr, STDERR_FILENO);
            ::close(m_savedOut);
            ::close(m_savedErr);
            m_savedOut = m_savedErr = -1;
            QFile reader(m_file.fileName());
            if (reader.open(QIODevice::ReadOnly))
                m_caught = reader.readAll();
        }
        return m_caught;
    }

private:
    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
    QByteArray m_caught;
};

} // namespace

class TestSecretsSession : public QObject
{
    Q_OBJECT

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    DemoServerProcess m_server;

    /// The token a live channel's ".ts" address is handed over with (a redirect to "?token=...").
    QByteArray liveToken(const QString &channelId)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(m_server.providerUrl() + u"/live/"_s
                                     + QString::fromUtf8(QUrl::toPercentEncoding(userName)) + u'/'
                                     + QString::fromUtf8(QUrl::toPercentEncoding(password)) + u'/' + channelId
                                     + u".ts"_s));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = manager.head(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(10000);
        const QUrl target(QString::fromUtf8(reply->rawHeader("Location")));
        reply->deleteLater();
        return QUrlQuery(target).queryItemValue(u"token"_s).toUtf8();
    }

    std::unique_ptr<PlayerScreenController> startPlayer(const PlayerRequest &request, const ServerCredentials &account)
    {
        auto screen = std::make_unique<PlayerScreenController>();
        PlayerScreenController::Dependencies deps;
        deps.credentials = [account]() -> std::optional<ServerCredentials> { return account; };
        screen->setDependencies(std::move(deps));
        screen->setRequest(request);
        screen->start();
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        qputenv("PELMOX_BACKEND_URL", m_server.backendUrl().toUtf8());
    }

    void wholeSessionKeepsTheSecrets()
    {
        TempDataHome home;
        FakeKeyring keyring;
        QTimer keyringAnswers; // a keyring that is unlocked: every call is answered at once
        connect(&keyringAnswers, &QTimer::timeout, &keyringAnswers, [&keyring] { keyring.answer(SecretStore::Status::Ok); });
        keyringAnswers.start(10);
        const QString provider = m_server.providerUrl();
        const QByteArray token = liveToken(u"1004"_s);
        QVERIFY(!token.isEmpty());

        ConsoleCapture console;
        {
            // Sign-in through the backend, after one refused attempt.
            LoginController login;
            QSignalSpy signedIn(&login, &LoginController::signedIn);
            login.markReady();
            login.submit(userName, u"errada"_s);
            QTRY_VERIFY_WITH_TIMEOUT(!login.busy() && !login.error().isEmpty(), 20000);
            login.submit(userName, password);
            QVERIFY(signedIn.wait(20000));
            AppRoot::instance().acceptSignIn(QVariant::fromValue(signedIn.first().first().value<ServerCredentials>()));
        }
        AppScope *scope = AppRoot::instance().scope();
        QVERIFY(scope);
        const ServerCredentials account = scope->credentials();
        waitForCredentialSaves();

        // The catalogs, one of them failing once on the way.
        QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"action"_s, u"get_series"_s}, {u"fault"_s, u"truncate"_s}, {u"times"_s, 1}}));
        {
            CatalogPreparation preparation;
            QSignalSpy finished(&preparation, &CatalogPreparation::finished);
            preparation.setScope(scope);
            QVERIFY(finished.wait(30000));
        }
        CatalogStore *store = scope->store();
        QVERIFY(store->loaded(CatalogKind::filmes).has_value());
        QVERIFY(store->loaded(CatalogKind::canais).has_value());
        // The series again, as a forced refresh does, once failing and once read whole.
        QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"action"_s, u"get_series"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 500}, {u"times"_s, 1}}));
        QCoro::waitFor(store->fetchAll(true));
        QCoro::waitFor(store->fetchAll(true));

        // Details, the series page, the account status and the guide, with failures among them.
        TitleDetailsService *details = scope->titleDetails();
        QCoro::waitFor(details->movieDetails(u"100001"_s));
        QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"action"_s, u"get_vod_info"_s}, {u"fault"_s, u"notjson"_s}, {u"times"_s, 1}}));
        QCoro::waitFor(details->movieDetails(u"100003"_s));
        QCoro::waitFor(details->seriesInfo(u"700001"_s));
        QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"action"_s, u"get_series_info"_s}, {u"fault"_s, u"drop"_s}, {u"times"_s, 1}}));
        QCoro::waitFor(details->seriesInfo(u"700002"_s));
        QCoro::waitFor(scope->client()->accountInfo(true));
        QCoro::waitFor(fetchShortGuide(scope->client(), u"1001"_s));
        QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"action"_s, u"get_short_epg"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 502}, {u"times"_s, 1}}));
        QCoro::waitFor(fetchShortGuide(scope->client(), u"1002"_s));

        // A cover, kept in the covers folder.
        CatalogItem movie;
        for (const CatalogItem &item : store->loaded(CatalogKind::filmes)->itemList()) {
            if (movie.isNull() && CoverPipeline::isLoadable(item.icon().value_or(QString())))
                movie = item;
        }
        QVERIFY(!movie.isNull());
        QVERIFY(QCoro::waitFor(CoverPipeline::instance().load(*movie.icon(), 200)).ok());

        // A movie and a channel play; a movie that does not exist and a channel whose streams fail
        // end on the error panel.
        auto moviePlayer = startPlayer(PlayerRequest::forMovie(movie, account, 0), account);
        QTRY_VERIFY_WITH_TIMEOUT(moviePlayer->playing() && moviePlayer->position() > 1, 20000);
        moviePlayer.reset();

        // An episode plays too. The demo titles last 2:30, too short for a position to count as started
        // and not finished: the positions a longer movie and episode reach are recorded the way the
        // player records them, with the addresses it played.
        const SeriesInfo series = QCoro::waitFor(details->seriesInfo(u"700001"_s));
        QVERIFY(!series.episodes.isEmpty());
        const PlayerRequest episodeRequest =
            PlayerRequest::forEpisode(series.episodes.first(), u"Série"_s, u"700001"_s, QString(), account, 0);
        auto episodePlayer = startPlayer(episodeRequest, account);
        QTRY_VERIFY_WITH_TIMEOUT(episodePlayer->playing() && episodePlayer->position() > 1, 20000);
        episodePlayer.reset();
        const PlayerRequest movieRequest = PlayerRequest::forMovie(movie, account, 0);
        for (const PlayerRequest &played : {movieRequest, episodeRequest}) {
            QVERIFY(played.url.contains(QString::fromLatin1(QUrl::toPercentEncoding(password)))); // what was played
            ProgressStore::instance().recordProgress(played.progressKey, played.title, played.url, 600, 3600,
                                                     std::nullopt, played.seriesId.isEmpty() ? std::nullopt : std::optional(played.seriesId));
        }
        QCOMPARE(ProgressStore::instance().progressMap().size(), 2);

        CatalogItem channel;
        for (const CatalogItem &item : store->loaded(CatalogKind::canais)->itemList()) {
            if (item.id() == u"1004"_s)
                channel = item;
        }
        QVERIFY(!channel.isNull());
        auto livePlayer = startPlayer(PlayerRequest::forLiveChannel(channel, account), account);
        QTRY_VERIFY_WITH_TIMEOUT(livePlayer->playing() && livePlayer->position() > 1, 20000);
        livePlayer.reset();

        PlayerRequest missing = PlayerRequest::forMovie(movie, account, 0);
        missing.url.replace(movie.id() + u'.', u"1."_s);
        auto failingMovie = startPlayer(missing, account);
        QTRY_VERIFY_WITH_TIMEOUT(failingMovie->hasError(), 20000);
        failingMovie.reset();

        QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"path"_s, u"/live/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}, {u"times"_s, 2}}));
        auto failingChannel = startPlayer(PlayerRequest::forLiveChannel(channel, account), account);
        QTRY_VERIFY_WITH_TIMEOUT(failingChannel->hasError(), 30000);
        failingChannel.reset();

        // A channel whose stream dies while it plays: it is reopened and plays again.
        QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"path"_s, u"/live-play/"_s}, {u"fault"_s, u"cut"_s}, {u"after_ms"_s, 2000}, {u"times"_s, 1}}));
        DemoControl::clearRequests(provider);
        auto cutChannel = startPlayer(PlayerRequest::forLiveChannel(channel, account), account);
        QTRY_VERIFY_WITH_TIMEOUT(cutChannel->live()->reconnecting(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(DemoControl::requestCount(provider, u"/live-play/"_s) >= 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!cutChannel->live()->reconnecting() && cutChannel->playing(), 20000);
        cutChannel.reset();

        // Every file of the session is owner-only, and the password lives in the secret store.
        const QString dataDir = AppDataDir::path();
        QCOMPARE(QFileInfo(dataDir).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::Permissions());
        int files = 0;
        for (QDirIterator it(dataDir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QFileInfo info(it.next());
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            QVERIFY2(!(info.permissions() & others), qPrintable(info.filePath()));
            if (info.isFile()) {
                ++files;
                QVERIFY2(!(info.permissions() & QFile::ExeOwner), qPrintable(info.filePath()));
            }
        }
        QVERIFY(files >= 4);
        QCOMPARE(keyring.storedPassword(), std::optional<QString>(password));
        QFile preferences(dataDir + u"/preferencias.json"_s);
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        const QByteArray preferencesText = preferences.readAll();
        QVERIFY(preferencesText.contains("kestrel.xtream_credentials"));
        QVERIFY2(!preferencesText.contains("s3nha"), preferencesText.constData());
        QVERIFY(!preferencesText.contains(QUrl::toPercentEncoding(password)));

        AppRoot::instance().signOut();
        QTRY_VERIFY_WITH_TIMEOUT(!keyring.storedPassword().has_value(), 10000);
        waitForCredentialSaves();
        QTest::qWait(500); // lines of requests that were still running

        // No form of the password in any file the session leaves, once what is pending is written (as
        // when the program quits).
        QVERIFY(PreferencesStore::instance().flush());
        QVERIFY(readAll(dataDir + u"/preferencias.json"_s).contains("episodio:"));
        const QList<QByteArray> passwordForms = {
            "s3nha",
            QUrl::toPercentEncoding(password),
            QUrl::toPercentEncoding(password).toLower(),
            password.toUtf8(),
            password.toLatin1(),
        };
        int filesRead = 0;
        for (QDirIterator it(dataDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            const QByteArray content = readAll(file);
            ++filesRead;
            for (const QByteArray &secret : passwordForms)
                QVERIFY2(!content.contains(secret), qPrintable(u"%1 holds \"%2\""_s.arg(file, QString::fromUtf8(secret))));
        }
        QVERIFY(filesRead >= 4);

        const QByteArray output = console.release();
        // The test log names categories in full: the program's own console shows "[player]".
        QVERIFY2(output.contains("[pelmox.player]"), "the capture saw no player line");
        const QList<QByteArray> secrets = {
            "s3nha",
            QUrl::toPercentEncoding(password),
            QUrl::toPercentEncoding(password).toLower(),
            password.toLatin1(),
            "maria silva",
            "maria%20silva",
            "maria+silva",
            "maria%2520silva",
            "token=" + token,
            token,
        };
        for (const QByteArray &secret : secrets) {
            const qsizetype at = output.indexOf(secret);
            if (at >= 0) {
                const qsizetype lineStart = output.lastIndexOf('\n', at) + 1;
                const qsizetype lineEnd = output.indexOf('\n', at);
                QFAIL(qPrintable(u"printed \"%1\" in: %2"_s.arg(QString::fromUtf8(secret),
                                                                   QString::fromUtf8(output.mid(lineStart, lineEnd - lineStart)))));
            }
        }
    }
};

int main(int argc, char **argv)
{
    prepareProcessBeforeApplication();
    QGuiApplication app(argc, argv);
    prepareProcessAfterApplication();
    TestSecretsSession test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_secrets_session_demo.moc"
