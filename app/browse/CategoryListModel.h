#pragma once

#include "base/RowListModel.h"
#include "catalog/Catalog.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The rows of the browser's category list: "Continuar" and "Favoritos" first, then every category of
/// the catalog in its order (adult ones included), with the one row drawn as selected.
class CategoryListModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by CatalogBrowserController")

public:
    struct Entry
    {
        QString id;
        QString name;
        QString icon;
        bool operator==(const Entry &) const = default;
    };

    enum Roles {
        IdRole = Qt::UserRole,
        NameRole,
        IconRole,
        SelectedRole,
    };
    Q_ENUM(Roles)

    explicit CategoryListModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    /// The two pseudo-categories followed by the categories of `catalog` (none while it is null).
    void setCatalog(const Catalog &catalog);
    /// Draws the row of `id` as selected (none for an empty id); only the rows concerned change.
    void setHighlighted(const QString &id);
    QString highlighted() const { return m_highlighted; }

    const QList<Entry> &entries() const { return m_entries; }
    /// The row of a category id, -1 when absent.
    Q_INVOKABLE int rowOf(const QString &id) const;

private:
    qsizetype size() const override { return m_entries.size(); }
    QVariant rowData(int row, int role) const override;

    QList<Entry> m_entries;
    QString m_highlighted;
};
