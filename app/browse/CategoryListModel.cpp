/*
 * Holds the category rows, two fixed entries ahead of the catalog's own, and keeps the highlight
 * as an id instead of a row number, so that it survives setCatalog replacing the rows.
 */
#include "browse/CategoryListModel.h"

#include "browse/CatalogBrowserController.h"

using namespace Qt::StringLiterals;

CategoryListModel::CategoryListModel(QObject *parent)
    : RowListModel(parent)
{
    // A null catalog still gives the two pseudo-categories, so the list has rows before anything
    // is loaded.
    setCatalog({});
}

QVariant CategoryListModel::rowData(int row, int role) const
{
    const Entry &entry = m_entries.at(row);
    switch (role) {
    case IdRole:
        return entry.id;
    case NameRole:
        return entry.name;
    case IconRole:
        return entry.icon;
    case SelectedRole:
        return !m_highlighted.isEmpty() && entry.id == m_highlighted;
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const
{
    return {{IdRole, "categoryId"}, {NameRole, "name"}, {IconRole, "icon"}, {SelectedRole, "selected"}};
}

void CategoryListModel::setCatalog(const Catalog &catalog)
{
    QList<Entry> entries{
        {CatalogBrowserController::continueId.toString(), u"Continuar"_s, u"clock"_s},
        {CatalogBrowserController::favouritesId.toString(), u"Favoritos"_s, u"heart-vazado"_s},
    };
    if (!catalog.isNull()) {
        for (const Category &category : catalog.categories())
            entries.append({category.id, category.name, u"movie"_s});
    }
    resetRows(m_entries, std::move(entries));
}

int CategoryListModel::rowOf(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).id == id)
            return row;
    }
    return -1;
}

void CategoryListModel::setHighlighted(const QString &id)
{
    if (id == m_highlighted)
        return;
    // The old row is looked up before the id is replaced. rowOf gives -1 for an empty or absent
    // id, and that side is skipped: going from row 3 to an empty id redraws row 3 alone.
    const int before = rowOf(m_highlighted);
    m_highlighted = id;
    const int after = rowOf(id);
    for (int row : {before, after}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row, 0), index(row, 0), {SelectedRole});
    }
}
