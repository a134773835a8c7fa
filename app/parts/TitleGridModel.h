#pragma once

#include "base/RowListModel.h"
#include "catalog/Catalog.h"

#include <QList>
#include <QMetaObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

Q_DECLARE_METATYPE(CatalogItem)

/// The titles of a poster grid or rail. A catalog-backed list keeps only row numbers into its
/// `Catalog` (a 250,000-title category costs a vector of ints); lists that do not come from one
/// catalog (favourites, similar titles) keep their items. Favourite hearts follow the favourites store
/// at once; the progress of "Continuar" comes with the items.
class TitleGridModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by the screen controllers")

public:
    enum Roles {
        TitleRole = Qt::UserRole,
        CoverRole,
        KeyRole,
        FavouriteRole,
        ProgressRole, ///< 0..1, or -1 for no bar
        ShortTitleRole, ///< the name without a year suffix (rails of the title pages)
    };
    Q_ENUM(Roles)

    explicit TitleGridModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    /// Shows rows of `catalog`, in the given order.
    void setRows(const Catalog &catalog, QList<quint32> rows);
    /// Shows standalone items; `fractions` (same length, or empty) draws progress bars.
    void setItems(QList<CatalogItem> items, QList<double> fractions = {});
    void clear();

    CatalogItem itemAt(int row) const;
    /// The item of a row as a value QML can hand back (null QVariant out of range).
    Q_INVOKABLE QVariant item(int row) const;

    bool isCatalogBacked() const { return !m_catalog.isNull(); }
    const QList<quint32> &rows() const { return m_rows; }

private:
    qsizetype size() const override { return m_catalog.isNull() ? m_items.size() : m_rows.size(); }
    QVariant rowData(int row, int role) const override;
    void favouritesChanged();

    Catalog m_catalog;
    QList<quint32> m_rows;
    QList<CatalogItem> m_items;
    QList<double> m_fractions;
};
