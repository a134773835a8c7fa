#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class QQuickItem;

/// Shows the confirmation dialog over the design canvas that holds `context` and answers true only when
/// the user chose the confirming button ("Confirmar", or "Sim" in the large style). Any other closing
/// (the barrier, Escape, the other button, the dialog or its window going away) answers false.
QCoro::Task<bool> showConfirmDialog(QQuickItem *context, QString title, bool large = false, QString message = {},
                                    QString icon = QStringLiteral("alert"));

namespace detail {
/// Receives the dialog's answer for the coroutine above.
class ConfirmAnswer : public QObject
{
    Q_OBJECT
public:
    bool value = false;
    bool settled = false;
public Q_SLOTS:
    void take(bool confirmed)
    {
        if (settled)
            return;
        value = confirmed;
        settle();
    }
    /// Resumes the waiting coroutine from the event loop, never from inside the dialog's own signal.
    void settle()
    {
        if (pendingDone)
            return;
        settled = true;
        pendingDone = true;
        QMetaObject::invokeMethod(this, &ConfirmAnswer::done, Qt::QueuedConnection);
    }

private:
    bool pendingDone = false;
Q_SIGNALS:
    void done();
};
} // namespace detail
