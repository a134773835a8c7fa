#pragma once

#include "base/RowListModel.h"
#include "base/ServerCredentials.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

/// The account's server addresses as the server panel lists them: "Principal", "Reserva 1", ... with
/// the one in use marked. The addresses themselves are never shown.
class ServerAddressModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by ServerPanelController")

public:
    struct Row
    {
        QString label;
        bool inUse = false;
        bool operator==(const Row &) const = default;
    };

    enum Roles {
        LabelRole = Qt::UserRole + 1,
        InUseRole,
    };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    /// Lists the addresses of `credentials` (a model reset when they changed).
    void setCredentials(const ServerCredentials &credentials);

    QHash<int, QByteArray> roleNames() const override;

private:
    qsizetype size() const override { return m_rows.size(); }
    QVariant rowData(int row, int role) const override;

    QList<Row> m_rows;
};
