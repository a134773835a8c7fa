#include "ui/ConfirmDialogs.h"

#include <QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace {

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

QCoro::Task<bool> showConfirmDialog(QQuickItem *context, QString title, bool large, QString message, QString icon)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    QQuickItem *host = dialogHost(context);
    if (!engine || !host)
        co_return false;

    QQmlComponent component(engine, QUrl(u"qrc:/Pelmox/ui/ConfirmDialog.qml"_s));
    QObject *created = component.beginCreate(engine->rootContext());
    auto *dialog = qobject_cast<QQuickItem *>(created);
    if (!dialog) {
        delete created;
        co_return false;
    }
    dialog->setProperty("title", title);
    dialog->setProperty("large", large);
    dialog->setProperty("message", message);
    dialog->setProperty("icon", icon.isEmpty() ? u"alert"_s : icon);
    dialog->setParentItem(host);
    dialog->setParent(host);
    component.completeCreate();

    detail::ConfirmAnswer answer;
    QObject::connect(dialog, SIGNAL(answered(bool)), &answer, SLOT(take(bool)));
    QObject::connect(dialog, &QObject::destroyed, &answer, &detail::ConfirmAnswer::settle);
    QPointer<QQuickItem> guard(dialog);
    co_await qCoro(&answer, &detail::ConfirmAnswer::done);
    if (guard)
        guard->deleteLater();
    co_return answer.value;
}
