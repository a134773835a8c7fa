#pragma once

#include "catalog/AccountInfo.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "account/AppScope.h"

/// The "Conta" panel: the account's user name, status and expiry as the provider server reports them.
/// Shows the value the client already holds at once and replaces it when a fresh answer arrives.
class AccountPanelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY scopeChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString expiryLabel READ expiryLabel NOTIFY changed)

public:
    explicit AccountPanelController(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    /// Setting the scope opens the panel's query.
    void setScope(AppScope *scope);

    bool hasInfo() const { return m_info.has_value(); }
    bool failed() const { return m_failed; }
    QString username() const;
    QString statusLabel() const { return m_info ? m_info->statusLabel() : QString(); }
    bool active() const { return m_info && m_info->isActive(); }
    QString expiryLabel() const { return m_info ? m_info->expiryLabel() : QString(); }

Q_SIGNALS:
    void scopeChanged();
    void changed();

private:
    QPointer<AppScope> m_scope;
    std::optional<AccountInfo> m_info;
    bool m_failed = false;
};
