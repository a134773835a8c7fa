#pragma once

#include "base/RowListModel.h"
#include "catalog/Catalog.h"
#include "text/TitleDetails.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// One fact of a movie or series page: an icon and a short text; the rating is drawn in its colour.
struct DetailFact
{
    QString icon;
    QString text;
    bool rating = false;

    bool operator==(const DetailFact &) const = default;
};

/// The row of facts under a title's name on its page.
class DetailFactModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by the detail page controllers")

public:
    enum Roles {
        IconRole = Qt::UserRole,
        TextRole,
        RatingRole,
    };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    const QList<DetailFact> &facts() const { return m_facts; }
    void setFacts(QList<DetailFact> facts) { resetRows(m_facts, std::move(facts)); }

    /// The facts of a title: the kind ("Filme" / "Série", always there), the year, the running time
    /// (movies) or the season count (series, once known), the genre and the rating; absent ones are
    /// left out.
    static QList<DetailFact> factsOf(CatalogKind kind, const TitleDetails &details, const CatalogItem &item,
                                     std::optional<int> seasonCount = std::nullopt);

private:
    qsizetype size() const override { return m_facts.size(); }
    QVariant rowData(int row, int role) const override;

    QList<DetailFact> m_facts;
};

/// The rating as a page shows it: a number above 0 with two decimals and the trailing zeros (and a
/// bare point) removed, so "7.50" reads 7.5 and "8.00" reads 8; none for anything else.
std::optional<QString> ratingText(const std::optional<QString> &rating);
/// The details' rating, else the catalog item's, as ratingText.
std::optional<QString> ratingText(const TitleDetails &details, const CatalogItem &item);
/// "1 temporada", "2 temporadas".
QString seasonCountText(int seasons);
