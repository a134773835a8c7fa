// pelmox-gallery [--page 1|2|3] [--covers-base URL] [--screenshot FILE] [--delay MS] [--size WxH]
//
// Shows the component kit on the design canvas. With --covers-base (the demo server's address, e.g.
// http://127.0.0.1:8080) posters, logos and backdrops are real network pictures loaded through the cover
// pipeline. With --screenshot the window grabs itself after --delay ms (default 2500) and quits.

#include "core/AppEntry.h"
#include "ui/AssetPreload.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

void qml_register_types_Pelmox();

int main(int argc, char **argv)
{
    // Colour emoji rules and OpenGL drawing, as in the program itself.
    prepareProcessBeforeApplication();
    QGuiApplication app(argc, argv);
    app.setApplicationName(u"pelmox-gallery"_s);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption page(u"page"_s, u"Gallery page (1, 2 or 3)."_s, u"n"_s, u"1"_s);
    const QCommandLineOption covers(u"covers-base"_s, u"Base address of the demo server for real covers."_s, u"url"_s);
    const QCommandLineOption shot(u"screenshot"_s, u"Save a screenshot of the window and quit."_s, u"file"_s);
    const QCommandLineOption delay(u"delay"_s, u"Milliseconds before the screenshot."_s, u"ms"_s, u"2500"_s);
    const QCommandLineOption size(u"size"_s, u"Window size."_s, u"WxH"_s, u"1366x800"_s);
    parser.addOptions({page, covers, shot, delay, size});
    parser.process(app);

    qml_register_types_Pelmox();
    preloadAssets();

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    view.setColor(QColor(0x0B, 0x15, 0x22));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.rootContext()->setContextProperty(u"galleryPage"_s, parser.value(page).toInt());
    QString base = parser.value(covers);
    while (base.endsWith(u'/'))
        base.chop(1);
    view.rootContext()->setContextProperty(u"coversBase"_s, base);
    const QStringList wh = parser.value(size).split(u'x');
    view.resize(wh.value(0).toInt() > 0 ? wh.value(0).toInt() : 1366, wh.value(1).toInt() > 0 ? wh.value(1).toInt() : 800);
    view.setTitle(u"Pelmox — galeria de componentes"_s);
    view.setSource(QUrl(u"qrc:/gallery/Gallery.qml"_s));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();

    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        QTimer::singleShot(parser.value(delay).toInt(), &view, [&view, file] {
            const bool saved = view.grabWindow().save(file);
            std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(file));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
