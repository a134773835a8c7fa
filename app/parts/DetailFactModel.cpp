/*
 * Builds the short facts shown for a title and serves them as rows. factsOf appends them in
 * display order, skipping absent values, and takes the rating through ratingText, which turns raw
 * text into a clean number or nothing.
 */
#include "parts/DetailFactModel.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

QVariant DetailFactModel::rowData(int row, int role) const
{
    const DetailFact &fact = m_facts.at(row);
    switch (role) {
    case IconRole:
        return fact.icon;
    case TextRole:
        return fact.text;
    case RatingRole:
        return fact.rating;
    default:
        return {};
    }
}

QHash<int, QByteArray> DetailFactModel::roleNames() const
{
    return {{IconRole, "icon"}, {TextRole, "text"}, {RatingRole, "rating"}};
}

QList<DetailFact> DetailFactModel::factsOf(CatalogKind kind, const TitleDetails &details, const CatalogItem &item,
                                           std::optional<int> seasonCount)
{
    const bool series = kind == CatalogKind::series;
    QList<DetailFact> facts{{series ? u"tv"_s : u"movie"_s, series ? u"Série"_s : u"Filme"_s}};
    if (details.year)
        facts.append({u"calendar"_s, *details.year});
    if (series) {
        // A series with an unknown season count gets no fact here, and its duration is not used
        // instead.
        if (seasonCount)
            facts.append({u"list"_s, seasonCountText(*seasonCount)});
    } else if (details.duration) {
        facts.append({u"clock"_s, *details.duration});
    }
    if (details.genre)
        facts.append({u"tag"_s, *details.genre});
    if (const std::optional<QString> rating = ratingText(details, item))
        facts.append({u"star"_s, *rating, true});
    return facts;
}

std::optional<QString> ratingText(const std::optional<QString> &rating)
{
    if (!rating)
        return std::nullopt;
    bool ok = false;
    const double value = rating->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    // Two decimals are always written first, so the match stays behind the point: "10.00" becomes
    // "10", not "1".
    static const QRegularExpression trailingZeros(u"\\.?0+$"_s);
    QString text = QString::number(value, 'f', 2);
    text.remove(trailingZeros);
    return text;
}

std::optional<QString> ratingText(const TitleDetails &details, const CatalogItem &item)
{
    // The choice depends on presence, not on usability: a details rating of "0" gives none, even
    // if the item has a rating.
    return ratingText(details.rating ? details.rating : item.rating());
}

QString seasonCountText(int seasons)
{
    return QString::number(seasons) + (seasons == 1 ? u" temporada"_s : u" temporadas"_s);
}
