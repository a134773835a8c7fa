#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

class QQuickItem;

/// Opens the kit dialog at `url` (a ModalDialog with a one-argument `answered` signal) with `properties`
/// on the dialog layer of the design canvas that holds `context`, and answers the value of its
/// `answered` signal. `fallback` when it cannot be shown or goes away unanswered (its window closing).
/// The dialog is removed after the answer.
QCoro::Task<QVariant> showDialog(QQuickItem *context, QUrl url, QVariantMap properties, QVariant fallback);

/// Shows the confirmation dialog over the design canvas that holds `context` and answers true only when
/// the user chose the confirming button ("Confirmar", or "Sim" in the large style). Any other closing
/// (the barrier, Escape, the other button, the dialog or its window going away) answers false.
QCoro::Task<bool> showConfirmDialog(QQuickItem *context, QString title, bool large = false, QString message = {},
                                    QString icon = QStringLiteral("alert"));

namespace detail {
/// Receives a dialog's answer for showDialog.
class DialogAnswer : public QObject
{
    Q_OBJECT
public:
    QVariant value;
public Q_SLOTS:
    void takeBool(bool answer) { take(answer); }
    void takeVariant(const QVariant &answer) { take(answer); }
    /// Resumes the waiting coroutine from the event loop, never from inside the dialog's own signal.
    void settle()
    {
        if (pendingDone)
            return;
        pendingDone = true;
        QMetaObject::invokeMethod(this, &DialogAnswer::done, Qt::QueuedConnection);
    }

private:
    void take(const QVariant &answer)
    {
        if (pendingDone)
            return;
        value = answer;
        settle();
    }
    bool pendingDone = false;
Q_SIGNALS:
    void done();
};
} // namespace detail
