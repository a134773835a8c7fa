#pragma once

#include "base/RowListModel.h"
#include "catalog/Catalog.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// The categories column of the live TV screen: "Favoritos" first, then the live catalog's categories
/// in catalog order (adult ones included; choosing one asks for the PIN). Reads the catalog's own
/// category list; only the selected id is kept here.
class LiveCategoryModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by LiveTvController")

public:
    enum Roles { IdRole = Qt::UserRole, NameRole, IconRole, SelectedRole };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    void setCatalog(const Catalog &catalog);
    /// The highlighted id (empty: none, as while searching).
    void setSelectedId(const QString &id);
    QString selectedId() const { return m_selectedId; }

    QString idAt(int row) const;
    QString nameAt(int row) const;

private:
    qsizetype size() const override { return 1 + (m_catalog.isNull() ? 0 : m_catalog.categories().size()); }
    QVariant rowData(int row, int role) const override;
    int rowOf(const QString &id) const;

    Catalog m_catalog;
    QString m_selectedId;
};

/// The channels column: handles into the live catalog (a merged quality entry or a favourite is a
/// small standalone item), never copies of the catalog's texts. Heart and selection are asked of the
/// controller through two predicates, so a change of either is one dataChanged over the list.
class LiveChannelModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by LiveTvController")

public:
    enum Roles { KeyRole = Qt::UserRole, NameRole, LogoRole, FavouriteRole, SelectedRole };
    Q_ENUM(Roles)

    using Predicate = std::function<bool(const CatalogItem &)>;

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    void setPredicates(Predicate isFavourite, Predicate isSelected);
    void setChannels(QList<CatalogItem> channels);
    const QList<CatalogItem> &channels() const { return m_channels; }
    CatalogItem at(int row) const;

    /// The hearts or the selection may have changed for any row.
    void favouritesChanged();
    void selectionChanged();

private:
    qsizetype size() const override { return m_channels.size(); }
    QVariant rowData(int row, int role) const override;
    void rolesChanged(int role);

    QList<CatalogItem> m_channels;
    Predicate m_isFavourite;
    Predicate m_isSelected;
};
