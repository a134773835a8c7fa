// The login screen in a real Qt Quick window: the button while a sign-in runs (disabled, a white
// spinner that shows on the accent fill) and the error bubble with its shadow. Screenshots of both
// states are kept in the build folder.

#include "account/LoginController.h"
#include "core/AppRoot.h"
#include "storage/PreferencesStore.h"

#include "LoopbackHttpServer.h"
#include "TempDataHome.h"
#include "WindowFixture.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Response = LoopbackHttpServer::Response;

void qml_register_types_Pelmox();

using WindowFixture::centreOf;

namespace {

void saveShot(QQuickWindow *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(PELMOX_SCREENSHOT_DIR));
    window->grabWindow().convertToFormat(QImage::Format_RGB32).save(QStringLiteral(PELMOX_SCREENSHOT_DIR) + u'/' + name + u".png"_s);
}

// The layer of pictures behind the form: shown once both are decoded.
bool picturesShown(QQuickItem *root)
{
    auto *pictures = root ? root->findChild<QQuickItem *>(u"loginPictures"_s) : nullptr;
    return pictures && pictures->opacity() == 1.0;
}

} // namespace

class TestLoginScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { qml_register_types_Pelmox(); }

    void picturesComeAfterTheFirstFrame()
    {
        TempDataHome home;
        QQuickView view;
        AppRoot::instance().setWindow(&view);
        view.engine()->addImportPath(u"qrc:/"_s);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(PELMOX_ACCOUNT_FIXTURES "/LoginFixture.qml")));
        QQuickItem *root = view.rootObject();
        QVERIFY(root);
        auto *pictures = root->findChild<QQuickItem *>(u"loginPictures"_s);
        QVERIFY(pictures);
        QList<QQuickItem *> images;
        for (QQuickItem *child : pictures->childItems()) {
            if (child->property("path").isValid())
                images << child;
        }
        QCOMPARE(images.size(), 2);
        if (!AppRoot::instance().firstFrameShown()) {
            for (QQuickItem *image : images)
                QVERIFY(image->property("path").toString().isEmpty());
            QCOMPARE(pictures->opacity(), 0.0);
        }

        view.resize(1500, 880);
        view.show();
        QTRY_VERIFY(AppRoot::instance().firstFrameShown());
        // Both decoded (off the interface thread), then faded in.
        QTRY_VERIFY(picturesShown(root));
        for (QQuickItem *image : images) {
            QCOMPARE(image->property("status").toInt(), 1 /* Image.Ready */);
            QVERIFY(image->property("implicitWidth").toReal() > 0);
        }
        AppRoot::instance().setWindow(nullptr);
    }

    void busyButtonAndErrorBubble()
    {
        QVERIFY(m_dir.isValid());
        TempDataHome home; // the screen reads the device key before it is told where to sign in
        PreferencesStore store(m_dir.filePath(u"prefs.json"_s));
        // A backend that never answers: the sign-in stays busy until its time limit.
        LoopbackHttpServer silent([](const auto &) { return Response::never(); });

        QQuickView view;
        AppRoot::instance().setWindow(&view); // for the pictures behind the form
        QVERIFY(WindowFixture::show(view, QUrl::fromLocalFile(QStringLiteral(PELMOX_ACCOUNT_FIXTURES "/LoginFixture.qml")),
                                    QSize(1500, 880)));
        QTRY_VERIFY(picturesShown(view.rootObject()));

        QQuickItem *root = view.rootObject();
        auto *login = root->findChild<LoginController *>(u"loginController"_s);
        QVERIFY(login);
        SignIn::Options options;
        options.backendUrl = silent.url() + u"/api"_s;
        options.timeout = 1500ms;
        options.store = &store;
        options.machineIdPath = m_dir.filePath(u"machine-id"_s);
        login->setSignInOptions(options);

        auto *button = root->findChild<QQuickItem *>(u"signInButton"_s);
        auto *spinner = root->findChild<QQuickItem *>(u"signInSpinner"_s);
        QVERIFY(button && spinner);
        root->findChild<QQuickItem *>(u"userField"_s)->setProperty("text", u"demo"_s);
        root->findChild<QQuickItem *>(u"passwordField"_s)->setProperty("text", u"demo"_s);

        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(button).toPoint());
        QVERIFY(login->busy());
        QVERIFY(!button->isEnabled());
        QVERIFY(spinner->isVisible());
        QCOMPARE(spinner->property("colour").value<QColor>(), QColor(Qt::white));
        QTest::qWait(400); // let the spinner turn a little for the picture
        saveShot(&view, u"login-busy"_s);
        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(button).toPoint());
        QTest::qWait(100);
        QCOMPARE(silent.countPath("/api/auth/player/login"), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!login->busy(), 10000);
        QVERIFY(button->isEnabled());
        auto *bubble = root->findChild<QQuickItem *>(u"errorBubble"_s);
        QVERIFY(bubble && bubble->isVisible());
        QCOMPARE(root->findChild<QQuickItem *>(u"errorText"_s)->property("text").toString(),
                 u"Não foi possível conectar ao servidor. Verifique sua conexão."_s);
        int shadowLayers = 0;
        for (QQuickItem *layer : bubble->childItems()) {
            if (layer->objectName() != u"errorBubbleShadow"_s)
                continue;
            ++shadowLayers;
            QVERIFY(layer->isVisible() && layer->width() > bubble->width());
        }
        QVERIFY(shadowLayers > 0);
        saveShot(&view, u"login-error"_s);
        AppRoot::instance().setWindow(nullptr);
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
