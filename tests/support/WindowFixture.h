#pragma once

// What the tests and benchmarks that drive a real Qt Quick window share: showing a QML file, finding
// an item by its objectName, telling whether it is on screen, and clicking it.

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtDebug>

namespace WindowFixture {

/// Shows `qml` in `view` at `size`, the root item following the window; false (with the QML errors on
/// the console) when it cannot be loaded or shown.
inline bool show(QQuickView &view, const QUrl &qml, QSize size)
{
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setSource(qml);
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &e : view.errors())
            qWarning().noquote() << e.toString();
        return false;
    }
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        qWarning("the window was never shown");
        return false;
    }
    return true;
}

/// The item named `name` at or below `item`. Delegates are found through the visual tree, not the
/// object tree.
inline QQuickItem *find(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}

/// The item and all its parents are visible and not transparent, and it has a size.
inline bool reallyVisible(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    }
    return item && item->width() > 0 && item->height() > 0;
}

/// The item's centre in window coordinates.
inline QPointF centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

/// A left click on the item's centre.
inline void click(QWindow *window, const QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item).toPoint());
}

} // namespace WindowFixture
