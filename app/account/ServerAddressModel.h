#pragma once

#include "base/ServerCredentials.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

/// The account's server addresses as the server panel lists them: "Principal", "Reserva 1", ... with
/// the one in use marked. The addresses themselves are never shown.
class ServerAddressModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by ServerPanelController")

public:
    struct Row
    {
        QString label;
        bool inUse = false;
    };

    enum Roles {
        LabelRole = Qt::UserRole + 1,
        InUseRole,
    };
    Q_ENUM(Roles)

    explicit ServerAddressModel(QObject *parent = nullptr);

    /// Lists the addresses of `credentials` (a model reset).
    void setCredentials(const ServerCredentials &credentials);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> m_rows;
};
