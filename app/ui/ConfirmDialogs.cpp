/*
 * Creates a QML dialog on request, places it on a host item found from the caller's item, and
 * suspends the calling coroutine until the dialog answers or is destroyed. The yes-or-no variant
 * only fills in properties and reads the answer as a bool, so creation, waiting and removal stay
 * in one place.
 */
#include "ui/ConfirmDialogs.h"
#include "base/Logging.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace {

// Looks at each ancestor and at its direct children, so a host that is a sibling of an ancestor is
// found too, and the level nearest to the context wins. Without a named host the topmost item
// serves; null comes back only for a null context.
QQuickItem *dialogHost(QQuickItem *context)
{
    for (QQuickItem *p = context; p; p = p->parentItem()) {
        if (p->objectName() == u"pelmoxDialogHost"_s)
            return p;
        const auto children = p->childItems();
        for (QQuickItem *child : children)
            if (child->objectName() == u"pelmoxDialogHost"_s)
                return child;
        if (!p->parentItem())
            return p;
    }
    return nullptr;
}

} // namespace

QCoro::Task<QVariant> showDialog(QQuickItem *context, QUrl url, QVariantMap properties, QVariant fallback)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    QQuickItem *host = dialogHost(context);
    if (!engine || !host)
        co_return fallback;

    QQmlComponent component(engine, url);
    // Creation is left open until the properties and both parents are set, so
    // Component.onCompleted already sees them.
    QObject *created = component.beginCreate(engine->rootContext());
    auto *dialog = qobject_cast<QQuickItem *>(created);
    if (!dialog) {
        qCWarning(lcDialog).noquote() << u"the dialog could not be created:"_s << component.errorString();
        delete created;
        co_return fallback;
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        dialog->setProperty(it.key().toUtf8().constData(), it.value());
    dialog->setParentItem(host);
    // The visual parent does not own the dialog. This parent does, so the dialog dies with its
    // host and the destroyed signal ends the wait.
    dialog->setParent(host);
    component.completeCreate();

    detail::DialogAnswer answer;
    answer.value = fallback;
    // The kit's dialogs answer either a bool or any value.
    const bool boolAnswer = dialog->metaObject()->indexOfSignal("answered(bool)") >= 0;
    if (boolAnswer)
        QObject::connect(dialog, SIGNAL(answered(bool)), &answer, SLOT(takeBool(bool)));
    else
        QObject::connect(dialog, SIGNAL(answered(QVariant)), &answer, SLOT(takeVariant(QVariant)));
    QObject::connect(dialog, &QObject::destroyed, &answer, &detail::DialogAnswer::settle);
    QPointer<QQuickItem> guard(dialog);
    co_await qCoro(&answer, &detail::DialogAnswer::done);
    if (guard)
        guard->deleteLater();
    co_return answer.value;
}

QCoro::Task<bool> showConfirmDialog(QQuickItem *context, QString title, bool large, QString message, QString icon)
{
    // Built before the co_await: GCC 12 miscompiles braced initialisers inside its operand.
    QVariantMap properties;
    properties.insert(u"title"_s, title);
    properties.insert(u"large"_s, large);
    properties.insert(u"message"_s, message);
    properties.insert(u"icon"_s, icon.isEmpty() ? u"alert"_s : icon);
    const QVariant answer =
        co_await showDialog(context, QUrl(u"qrc:/Pelmox/ui/ConfirmDialog.qml"_s), std::move(properties), QVariant(false));
    co_return answer.toBool();
}
