#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>

/// What every item model over a list of value rows shares: the row count and its `count` property, a
/// data() that checks its index before it asks `rowData` for one role of one row, and the ways of
/// replacing rows with the fewest signals. A model keeps its rows in a QList of its own (or reads them
/// from a catalog), says how many there are in `size`, and changes them only through `resetRows`,
/// `resetWith`, `updateRows` and `replaceRow`.
/// (A class template would spare the list, but QML's type information cannot follow a template base.)
class RowListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return rowData(index.row(), role);
    }

    /// The number of rows, for QML bindings.
    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();

protected:
    /// The number of rows in the model's list.
    virtual qsizetype size() const = 0;
    /// One role of a row (in range); an empty QVariant for a role the model does not have.
    virtual QVariant rowData(int row, int role) const = 0;

    /// Shows `rows` in `shown` with one model reset; rows equal to the shown ones leave the model
    /// alone. True when they changed.
    template <typename Row>
    bool resetRows(QList<Row> &shown, QList<Row> rows)
    {
        if (rows == shown)
            return false;
        resetWith([&] { shown = std::move(rows); });
        return true;
    }

    /// Runs `change`, which replaces what the rows are read from, inside one model reset, and
    /// announces `count` when the number of rows moved.
    template <typename Change>
    void resetWith(Change change)
    {
        const qsizetype before = size();
        beginResetModel();
        change();
        endResetModel();
        if (size() != before)
            Q_EMIT countChanged();
    }

    /// Shows `rows` in `shown`. When each is `same` as the shown row in its place (the same episode,
    /// the same label), only the rows that differ change, so a view keeps its place; otherwise a reset.
    template <typename Row, typename Same>
    void updateRows(QList<Row> &shown, QList<Row> rows, Same same, const QList<int> &roles = {})
    {
        const bool sameRows =
            rows.size() == shown.size() && std::equal(rows.cbegin(), rows.cend(), shown.cbegin(), same);
        if (!sameRows) {
            resetRows(shown, std::move(rows));
            return;
        }
        for (qsizetype row = 0; row < rows.size(); ++row)
            replaceRow(shown, row, rows.at(row), roles);
    }

    /// Replaces row `row` of `shown`, announcing `roles` (every role when empty); nothing out of range
    /// or when the row is unchanged.
    template <typename Row>
    void replaceRow(QList<Row> &shown, qsizetype row, const Row &value, const QList<int> &roles = {})
    {
        if (row < 0 || row >= shown.size() || shown.at(row) == value)
            return;
        shown[row] = value;
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed, roles);
    }
};
