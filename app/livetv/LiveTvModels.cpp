/*
 * Supplies the rows of the live TV screen's two columns, each role being worked out when a view
 * reads it. The category model derives its rows from the catalog plus a fixed favourites row in
 * front, so rows and catalog positions differ by one. The channel model keeps the list it was
 * given and asks two callbacks for heart and selection. Those answers are not stored, so a change
 * in them reaches views only through favouritesChanged or selectionChanged.
 */
#include "livetv/LiveTvModels.h"

#include "library/FavouritesStore.h"

using namespace Qt::StringLiterals;

namespace {
constexpr QStringView favouritesId = FavouritesStore::categoryId;
}

// ---- Categories ----

QString LiveCategoryModel::idAt(int row) const
{
    // Answered before the catalog check, so the favourites row has its id with a null catalog too.
    if (row == 0)
        return favouritesId.toString();
    // A row equal to the category count is still valid: with 3 categories, row 3 reads index 2.
    if (m_catalog.isNull() || row < 0 || row > m_catalog.categories().size())
        return {};
    return m_catalog.categories().at(row - 1).id;
}

QString LiveCategoryModel::nameAt(int row) const
{
    if (row == 0)
        return u"Favoritos"_s;
    if (m_catalog.isNull() || row < 0 || row > m_catalog.categories().size())
        return {};
    return m_catalog.categories().at(row - 1).name;
}

QVariant LiveCategoryModel::rowData(int row, int role) const
{
    switch (role) {
    case IdRole: return idAt(row);
    case NameRole:
    case Qt::DisplayRole: return nameAt(row);
    case IconRole: return row == 0 ? u"heart-vazado"_s : QString();
    case SelectedRole: return !m_selectedId.isEmpty() && idAt(row) == m_selectedId;
    default: return {};
    }
}

QHash<int, QByteArray> LiveCategoryModel::roleNames() const
{
    return {{IdRole, "categoryId"}, {NameRole, "name"}, {IconRole, "icon"}, {SelectedRole, "selected"}};
}

void LiveCategoryModel::setCatalog(const Catalog &catalog)
{
    if (catalog == m_catalog)
        return;
    resetWith([&] { m_catalog = catalog; });
}

int LiveCategoryModel::rowOf(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    if (id == favouritesId)
        return 0;
    if (m_catalog.isNull())
        return -1;
    const QList<Category> &categories = m_catalog.categories();
    for (int i = 0; i < categories.size(); ++i) {
        if (categories.at(i).id == id)
            return i + 1;
    }
    return -1;
}

void LiveCategoryModel::setSelectedId(const QString &id)
{
    if (id == m_selectedId)
        return;
    // Taken before the id is overwritten, because the old row must be announced too or it would
    // keep its highlight. A row is -1 when its id is empty or unknown, and is then skipped.
    const int before = rowOf(m_selectedId);
    m_selectedId = id;
    const int after = rowOf(id);
    for (int row : {before, after}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
}

// ---- Channels ----

QVariant LiveChannelModel::rowData(int row, int role) const
{
    // Unlike at(), this does not check the row, so it must lie within the list.
    const CatalogItem &item = m_channels.at(row);
    switch (role) {
    case KeyRole: return item.key();
    case NameRole:
    case Qt::DisplayRole: return item.name();
    case LogoRole: return item.icon().value_or(QString());
    case FavouriteRole: return m_isFavourite ? m_isFavourite(item) : false;
    case SelectedRole: return m_isSelected ? m_isSelected(item) : false;
    default: return {};
    }
}

QHash<int, QByteArray> LiveChannelModel::roleNames() const
{
    return {{KeyRole, "key"}, {NameRole, "name"}, {LogoRole, "logo"}, {FavouriteRole, "favourite"},
            {SelectedRole, "selected"}};
}

void LiveChannelModel::setPredicates(Predicate isFavourite, Predicate isSelected)
{
    m_isFavourite = std::move(isFavourite);
    m_isSelected = std::move(isSelected);
}

void LiveChannelModel::setChannels(QList<CatalogItem> channels)
{
    // Always a reset: channels equal by id may come with another name or logo.
    resetWith([&] { m_channels = std::move(channels); });
}

CatalogItem LiveChannelModel::at(int row) const
{
    return row >= 0 && row < m_channels.size() ? m_channels.at(row) : CatalogItem();
}

void LiveChannelModel::rolesChanged(int role)
{
    // An empty list would announce the range 0 to -1; five channels announce 0 to 4.
    if (!m_channels.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_channels.size()) - 1), {role});
}

void LiveChannelModel::favouritesChanged()
{
    rolesChanged(FavouriteRole);
}

void LiveChannelModel::selectionChanged()
{
    rolesChanged(SelectedRole);
}
