/*
 * Serves titles from one of two backings: row numbers into a catalog, or standalone items with
 * optional progress fractions. Whether m_catalog is null decides which one is read, so setRows and
 * setItems each fill one backing and clear the other inside a single reset. Changes in the
 * favourites store reach the views as a data change of the favourite role.
 */
#include "parts/TitleGridModel.h"

#include "library/FavouritesStore.h"
#include "text/TitleText.h"

using namespace Qt::StringLiterals;

TitleGridModel::TitleGridModel(QObject *parent)
    : RowListModel(parent)
{
    connect(&FavouritesStore::instance(), &FavouritesStore::changed, this, &TitleGridModel::favouritesChanged);
}

CatalogItem TitleGridModel::itemAt(int row) const
{
    // rowCount covers whichever backing is active, so this one check guards both lists.
    if (row < 0 || row >= rowCount())
        return {};
    return m_catalog.isNull() ? m_items.at(row) : m_catalog.item(m_rows.at(row));
}

QVariant TitleGridModel::item(int row) const
{
    const CatalogItem found = itemAt(row);
    return found.isNull() ? QVariant() : QVariant::fromValue(found);
}

QVariant TitleGridModel::rowData(int row, int role) const
{
    if (!m_catalog.isNull()) {
        // Straight from the catalog's storage: no item handle for a cell that only wants its name.
        const quint32 catalogRow = m_rows.at(row);
        switch (role) {
        case TitleRole:
            return m_catalog.name(catalogRow);
        case ShortTitleRole:
            return stripYearSuffix(m_catalog.name(catalogRow));
        case CoverRole: {
            const auto icon = m_catalog.iconUtf8(catalogRow);
            return icon ? QString::fromUtf8(*icon) : QString();
        }
        case KeyRole:
        case FavouriteRole: {
            // The key is derived from an item, so these two roles do build the handle that the
            // others avoid.
            const QString key = m_catalog.item(catalogRow).key();
            return role == KeyRole ? QVariant(key) : QVariant(FavouritesStore::instance().isFavouriteKey(key));
        }
        case ProgressRole:
            // Catalog rows carry no progress, and -1 means no bar.
            return -1.0;
        default:
            return {};
        }
    }
    const CatalogItem &entry = m_items.at(row);
    switch (role) {
    case TitleRole:
        return entry.name();
    case ShortTitleRole:
        return stripYearSuffix(entry.name());
    case CoverRole:
        return entry.icon().value_or(QString());
    case KeyRole:
        return entry.key();
    case FavouriteRole:
        return FavouritesStore::instance().isFavourite(entry);
    case ProgressRole:
        return row < m_fractions.size() ? m_fractions.at(row) : -1.0;
    default:
        return {};
    }
}

QHash<int, QByteArray> TitleGridModel::roleNames() const
{
    return {
        {TitleRole, "title"},
        {CoverRole, "cover"},
        {KeyRole, "key"},
        {FavouriteRole, "favourite"},
        {ProgressRole, "progress"},
        {ShortTitleRole, "shortTitle"},
    };
}

void TitleGridModel::setRows(const Catalog &catalog, QList<quint32> rows)
{
    resetWith([&] {
        m_catalog = catalog;
        m_rows = std::move(rows);
        m_items.clear();
        m_fractions.clear();
    });
}

void TitleGridModel::setItems(QList<CatalogItem> items, QList<double> fractions)
{
    resetWith([&] {
        m_catalog = Catalog();
        m_rows.clear();
        m_items = std::move(items);
        // Measured against m_items because items has already been moved from. Three items with two
        // fractions drop all the fractions, and each row then reports -1.
        m_fractions = fractions.size() == m_items.size() ? std::move(fractions) : QList<double>();
    });
}

void TitleGridModel::clear()
{
    // Empty items also null the catalog, so a catalog-backed grid ends up empty too.
    setItems({});
}

void TitleGridModel::favouritesChanged()
{
    // Only the cells in view read the role again, so this stays cheap for a huge grid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {FavouriteRole});
}
