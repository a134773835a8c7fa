// Icons tinted in one colour, and the asset pre-loading past a damaged file.

#include "ui/AssetPreload.h"
#include "ui/MemoryImageCache.h"
#include "ui/SvgPictureCache.h"
#include "ui/UiImageProviders.h"

#include <QCoroTask>
#include <QBuffer>
#include <QImage>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Missing folders are created first because QFile does not make them. A failed QVERIFY marks the
// test as failed but returns from this helper only, not from its caller.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The picture is twice as wide as high and plain red; the box sizes and colour checks below rely
// on both.
QByteArray pngBytes()
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Two shapes in different colours, one of them half transparent.
const QByteArray multiColourSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" height=\"24\">"
    "<rect x=\"2\" y=\"2\" width=\"9\" height=\"20\" fill=\"#ff0000\"/>"
    "<circle cx=\"17\" cy=\"12\" r=\"5\" fill=\"#00ff00\" fill-opacity=\"0.5\"/></svg>";

} // namespace

// The picture caches are shared by the whole process, so a test that checks what gets cached
// clears them first. The temporary share folder lives as long as the test object.
class TestAssets : public QObject
{
    Q_OBJECT

    QTemporaryDir m_share;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_share.isValid());
        // Set before any asset is requested, so that lookups go to the temporary folder instead of
        // an installed one.
        qputenv("PELMOX_SHARE_DIR", m_share.path().toUtf8());
        const QString assets = m_share.path() + u"/assets/"_s;
        writeFile(assets + u"icones/ic-cores.svg"_s, multiColourSvg);
        // The markup breaks off inside a tag, and the next file has no bytes at all: two different
        // ways for an icon to fail.
        writeFile(assets + u"icones/ic-quebrado.svg"_s, "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
        writeFile(assets + u"icones/ic-vazio.svg"_s, QByteArray());
        // A good icon whose name sorts after the broken one; a preload going by name and stopping
        // at the damage would miss it.
        writeFile(assets + u"icones/ic-ultimo.svg"_s, multiColourSvg);
        writeFile(assets + u"streaming/netflix.png"_s, pngBytes());
        writeFile(assets + u"streaming/quebrado.png"_s, "not a png");
        writeFile(assets + u"logo.png"_s, pngBytes());
        // capa-generica.png is missing on purpose.
    }

    void tintsEveryDrawnPixel()
    {
        const QColor accent(0x23, 0xD3, 0xF6);
        const QImage image = SvgPictureCache::instance().renderTinted(u"icones/ic-cores.svg"_s, 48, accent);
        QCOMPARE(image.size(), QSize(48, 48));
        int opaque = 0;
        int translucent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 32) // antialiased fringe: too little colour left to compare
                    continue;
                // Fully covered pixels must be the accent exactly; the others get a small
                // tolerance.
                if (c.alpha() == 255) {
                    QCOMPARE(c.rgb(), accent.rgb());
                    ++opaque;
                } else {
                    // Premultiplied storage rounds low alphas; the hue stays the accent.
                    QVERIFY(qAbs(c.red() - accent.red()) <= 6 && qAbs(c.green() - accent.green()) <= 6
                            && qAbs(c.blue() - accent.blue()) <= 6);
                    ++translucent;
                }
            }
        }
        // At 48 pixels the 24-unit drawing doubles. The rectangle covers 18 by 40, or 720 pixels,
        // and the circle of radius 10 about 314, so both limits leave ample room for edges.
        QVERIFY(opaque > 300);      // the solid rectangle
        QVERIFY(translucent > 30);  // the half-transparent circle keeps its coverage
        // A colour with its own alpha scales the coverage.
        const QImage faint = SvgPictureCache::instance().renderTinted(u"icones/ic-cores.svg"_s, 48, QColor(255, 255, 255, 64));
        // The point lies inside the doubled rectangle, which spans x 4 to 22 and y 4 to 44.
        // Coverage is full there, so the alpha is the colour's own 64.
        QCOMPARE(faint.pixelColor(10, 24).alpha(), 64);
    }

    void preloadGoesPastDamagedFiles()
    {
        // Entries left by earlier tests would satisfy the contains() checks without any
        // preloading.
        SvgPictureCache::instance().clear();
        MemoryImageCache::instance().clear();
        bool done = false;
        preloadAssets().then([&done] { done = true; });
        // Runs the event loop while waiting, which lets the coroutine continue. The callback
        // writes to a local variable, so the test must not go on before it has fired.
        QTRY_VERIFY(done);
        QVERIFY(SvgPictureCache::instance().contains(u"icones/ic-cores.svg"_s));
        QVERIFY(SvgPictureCache::instance().contains(u"icones/ic-ultimo.svg"_s));
        // A damaged icon must leave no entry at all, not an empty picture.
        QVERIFY(!SvgPictureCache::instance().contains(u"icones/ic-quebrado.svg"_s));
        QVERIFY(!SvgPictureCache::instance().contains(u"icones/ic-vazio.svg"_s));
        QVERIFY(MemoryImageCache::instance().contains(assetImageCacheKey(u"streaming/netflix.png"_s)));
        QVERIFY(MemoryImageCache::instance().contains(assetImageCacheKey(u"logo.png"_s)));
        QVERIFY(!MemoryImageCache::instance().contains(assetImageCacheKey(u"streaming/quebrado.png"_s)));
    }

    // A picture drawn small is handed over at the size drawn, fitted in the box like the engine fits
    // what it decodes itself; never enlarged, and whole when no size is asked for.
    void assetsAreFittedInTheRequestedBox_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("delivered");
        // The smaller ratio decides: 10/40 against 10/20 gives a quarter, so 40 by 20 becomes 10
        // by 5.
        QTest::addRow("smaller box, wide picture") << QSize(10, 10) << QSize(10, 5);
        QTest::addRow("smaller in one side only") << QSize(100, 10) << QSize(20, 10);
        // A side of 0 sets no limit, so the height alone halves the picture.
        QTest::addRow("height only") << QSize(0, 10) << QSize(20, 10);
        QTest::addRow("width only") << QSize(8, 0) << QSize(8, 4);
        QTest::addRow("larger box") << QSize(400, 400) << QSize(40, 20);
        QTest::addRow("larger height only") << QSize(0, 40) << QSize(40, 20);
        // A default QSize is -1 by -1, which counts as no request.
        QTest::addRow("no size asked") << QSize() << QSize(40, 20);
    }

    void assetsAreFittedInTheRequestedBox()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, delivered);
        // Makes the first attempt decode the file, so the loop covers both ways of getting the
        // picture.
        MemoryImageCache::instance().clear();
        QQmlEngine engine;
        registerUiImageProviders(&engine);
        // The engine owns the provider, so the pointer is good only while the engine lives.
        auto *provider = static_cast<QQuickImageProvider *>(engine.imageProvider(u"pelmox-asset"_s));
        QVERIFY(provider);
        for (int attempt = 0; attempt < 2; ++attempt) { // the second from the memory cache
            QSize size;
            const QImage image = provider->requestImage(u"logo.png"_s, &size, requested);
            QCOMPARE(image.size(), delivered);
            // The size reported back must be that of the picture delivered, not the 40 by 20 of
            // the file.
            QCOMPARE(size, delivered);
            QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
        }
    }

    // A decode started ahead is the one the first load takes; a file that cannot be decoded stays null.
    void decodesStartedAheadAreTakenByTheFirstLoad()
    {
        MemoryImageCache::instance().clear();
        // One good file, one that cannot be decoded and one that does not exist.
        startDecodingAssets({u"logo.png"_s, u"streaming/quebrado.png"_s, u"ausente.png"_s});
        // No event loop runs since the decodes were started, so this call has to return the
        // finished picture without relying on one.
        const QImage logo = loadAssetImage(u"logo.png"_s);
        QCOMPARE(logo.size(), QSize(40, 20));
        QCOMPARE(logo.pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(MemoryImageCache::instance().contains(assetImageCacheKey(u"logo.png"_s)));
        QVERIFY(loadAssetImage(u"streaming/quebrado.png"_s).isNull());
        QVERIFY(loadAssetImage(u"ausente.png"_s).isNull());
    }

    void preloadStopsWhenItsScreenIsGone()
    {
        SvgPictureCache::instance().clear();
        auto screen = std::make_unique<QObject>();
        bool done = false;
        auto task = preloadAssets(screen.get());
        // The screen goes before the event loop runs again, so any work resumed later finds it
        // destroyed.
        screen.reset();
        task.then([&done] { done = true; });
        // Stopping early must still complete the task; one left suspended would never run the
        // callback and this wait would time out.
        QTRY_VERIFY(done);
        // The count of zero also means no icon may be cached before the first suspension, while
        // the screen still exists.
        QCOMPARE(SvgPictureCache::instance().count(), 0);
    }
};

// The QML engine and its image providers need a GUI application, which this macro creates.
QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
