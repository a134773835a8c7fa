/*
 * Gives QML the rows of the home page's hero banner, continue cards and streaming tiles, and of a
 * provider page's genre list. Each model answers rowData() from its own list, or from the fixed
 * provider list, and roleNames() ties the roles to the names that delegates use. Changes go
 * through the helpers of RowListModel, except a changed genre selection, which is signalled
 * directly so that the rows stay in place.
 */
#include "home/HomeModels.h"

#include "home/HomeRules.h"
#include "home/StreamingProviders.h"
#include "text/Metadata.h"
#include "text/TitleText.h"

using namespace Qt::StringLiterals;

// ---- HeroSlideModel ----

QVariant HeroSlideModel::rowData(int row, int role) const
{
    // Read with at(), so the row must already be in range; the other models rely on the same rule.
    const HeroSlide &slide = m_slides.at(row);
    switch (role) {
    case TitleRole:
        return slide.title;
    case SeriesRole:
        return slide.series;
    case BackdropRole:
        return slide.backdrop;
    case LogoRole:
        return slide.logo;
    case DurationRole:
        return slide.duration;
    case RatingRole:
        return slide.rating;
    case GenreRole:
        return slide.genre;
    case PlotRole:
        return slide.plot;
    default:
        return {};
    }
}

QHash<int, QByteArray> HeroSlideModel::roleNames() const
{
    // Delegates find these values by name at run time, so renaming one here without changing the
    // QML leaves the delegate without its value and gives no compile error.
    return {{TitleRole, "title"},       {SeriesRole, "series"}, {BackdropRole, "backdrop"},
            {LogoRole, "logo"},         {DurationRole, "duration"}, {RatingRole, "rating"},
            {GenreRole, "genre"},       {PlotRole, "plot"}};
}

// ---- ContinueCardModel ----

ContinueCard ContinueCardModel::cardOf(const ProgressEntry &entry)
{
    // Text and fraction are worked out once per card, from the same position and duration, so the
    // two agree. The whole entry is kept too, since resuming needs its address and key.
    return ContinueCard{entry, stripYearSuffix(entry.title),
                        u"Faltam "_s + HomeRules::remainingTime(entry.position, entry.duration),
                        HomeRules::watchedFraction(entry.position, entry.duration)};
}

QVariant ContinueCardModel::rowData(int row, int role) const
{
    const ContinueCard &card = m_cards.at(row);
    switch (role) {
    case TitleRole:
        return card.title;
    case CoverRole:
        return card.entry.cover.value_or(QString());
    case RemainingRole:
        return card.remaining;
    case ProgressRole:
        return card.progress;
    case KeyRole:
        return card.entry.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> ContinueCardModel::roleNames() const
{
    return {{TitleRole, "title"}, {CoverRole, "cover"}, {RemainingRole, "remaining"},
            {ProgressRole, "progress"}, {KeyRole, "progressKey"}};
}

bool ContinueCardModel::setEntries(const QList<ProgressEntry> &entries)
{
    QList<ContinueCard> cards;
    cards.reserve(entries.size());
    for (const ProgressEntry &entry : entries)
        cards.append(cardOf(entry));
    // The comparison covers whole cards, the entry and the watched fraction included, so progress
    // within a title also counts as a change.
    return resetRows(m_cards, std::move(cards));
}

ProgressEntry ContinueCardModel::entryAt(int row) const
{
    // A row that has just disappeared gives an empty entry instead of failing.
    return row >= 0 && row < m_cards.size() ? m_cards.at(row).entry : ProgressEntry();
}

// ---- StreamingProviderModel ----

qsizetype StreamingProviderModel::size() const
{
    // The list is fixed, so this model stores no rows and has no setter.
    return StreamingProvider::all().size();
}

QVariant StreamingProviderModel::rowData(int row, int role) const
{
    const StreamingProvider &provider = StreamingProvider::all().at(row);
    switch (role) {
    case KeyRole:
        return provider.key;
    case LabelRole:
        return provider.label;
    case LogoRole:
        return provider.logoAsset;
    case ColourRole:
        return provider.colour;
    case LogoWidthRole:
        // Width and height come from the same box, computed from the logo's aspect, so the two
        // roles have to be used together to keep its shape.
        return StreamingProvider::logoBox(provider.logoAspect).width();
    case LogoHeightRole:
        return StreamingProvider::logoBox(provider.logoAspect).height();
    default:
        return {};
    }
}

QHash<int, QByteArray> StreamingProviderModel::roleNames() const
{
    return {{KeyRole, "providerKey"}, {LabelRole, "label"}, {LogoRole, "logo"},
            {ColourRole, "colour"}, {LogoWidthRole, "logoWidth"}, {LogoHeightRole, "logoHeight"}};
}

// ---- GenreListModel ----

QVariant GenreListModel::rowData(int row, int role) const
{
    const auto &[genre, count] = m_genres.at(row);
    switch (role) {
    case GenreIdRole:
        return genre;
    case NameRole:
        return GenreNames::name(genre);
    case CountRole:
        return count;
    case SelectedRole:
        // With no selection, or with a selected genre that is not in the list, this is false for
        // every row.
        return m_selected && *m_selected == genre;
    default:
        return {};
    }
}

QHash<int, QByteArray> GenreListModel::roleNames() const
{
    return {{GenreIdRole, "genreId"}, {NameRole, "name"}, {CountRole, "titleCount"}, {SelectedRole, "selected"}};
}

void GenreListModel::setGenres(QList<std::pair<int, int>> genres, std::optional<int> selected)
{
    // Counts are compared along with ids and order, so a genre going from 12 titles to 13 resets
    // the list.
    if (genres != m_genres) {
        // Set before the reset, because views read the rows again during it and must see the new
        // selection.
        m_selected = selected;
        resetRows(m_genres, std::move(genres));
        return;
    }
    if (selected != m_selected) {
        m_selected = selected;
        // Only the highlight role is announced, for the whole list: going from genre 5 to 7
        // changes two rows, and this covers both without looking them up. An empty list is skipped
        // because its last index would be -1.
        if (!m_genres.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_genres.size()) - 1), {SelectedRole});
    }
}

QList<int> GenreListModel::genreIds() const
{
    // The ids keep the display order given to setGenres().
    QList<int> ids;
    for (const auto &entry : m_genres)
        ids.append(entry.first);
    return ids;
}
