#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <memory>

/// What a QML engine gave for one of the `Pelmox` module's singletons.
struct QmlSingletonLookup
{
    /// The address QML saw (compare it, do not use it: the engine is gone by the time it is returned).
    const QObject *object = nullptr;
    /// The component's errors when it could not be made.
    QString error;
};

/// Looks `singleton` up the way a QML file does (`import Pelmox`), in an engine of its own that is
/// destroyed before this returns, so a caller can check both which object QML gets and that the
/// object outlives the engine.
inline QmlSingletonLookup lookUpQmlSingleton(const QByteArray &singleton)
{
    QmlSingletonLookup result;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Pelmox\nQtObject { property QtObject found: " + singleton + " }\n",
                      QUrl(QStringLiteral("qrc:/singleton-lookup.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        result.error = component.errorString();
        return result;
    }
    result.object = object->property("found").value<QObject *>();
    return result;
}
