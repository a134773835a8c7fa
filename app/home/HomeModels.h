#pragma once

#include "base/RowListModel.h"
#include "catalog/Catalog.h"
#include "library/ProgressStore.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// One title of the hero banner with what the banner shows of it (filled in as its details arrive).
struct HeroSlide
{
    CatalogItem item;
    QString title;    ///< the name without its year suffix
    bool series = false;
    QString backdrop; ///< the details' backdrop, else the cover
    QString logo;     ///< the title logo's address; empty: draw the title text
    QString duration;
    QString rating;   ///< as the movie page shows it; from the details only
    QString genre;
    QString plot;

    bool operator==(const HeroSlide &) const = default;
};

/// The hero banner's titles.
class HeroSlideModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by HomeController")

public:
    enum Roles {
        TitleRole = Qt::UserRole,
        SeriesRole,
        BackdropRole,
        LogoRole,
        DurationRole,
        RatingRole,
        GenreRole,
        PlotRole,
    };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    void setSlides(QList<HeroSlide> slides) { resetRows(m_slides, std::move(slides)); }
    /// Replaces one slide (its details arrived); nothing happens out of range or without a change.
    void updateSlide(int row, const HeroSlide &slide) { replaceRow(m_slides, row, slide); }
    HeroSlide slideAt(int row) const { return m_slides.value(row); }
    const QList<HeroSlide> &slides() const { return m_slides; }

private:
    qsizetype size() const override { return m_slides.size(); }
    QVariant rowData(int row, int role) const override;

    QList<HeroSlide> m_slides;
};

/// One card of "Continue Assistindo".
struct ContinueCard
{
    ProgressEntry entry;
    QString title;     ///< the entry's title without its year suffix
    QString remaining; ///< "Faltam 1h 1m"
    double progress = 0; ///< 0..1

    bool operator==(const ContinueCard &) const = default;
};

/// The titles in progress of the home page, most recent first.
class ContinueCardModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by HomeController")

public:
    enum Roles {
        TitleRole = Qt::UserRole,
        CoverRole,
        RemainingRole,
        ProgressRole,
        KeyRole,
    };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    /// Shows the entries (a list equal to the shown one leaves the cards alone); true when they changed.
    bool setEntries(const QList<ProgressEntry> &entries);
    ProgressEntry entryAt(int row) const;

    static ContinueCard cardOf(const ProgressEntry &entry);

private:
    qsizetype size() const override { return m_cards.size(); }
    QVariant rowData(int row, int role) const override;

    QList<ContinueCard> m_cards;
};

/// The eight tiles of "Escolha seu Streaming".
class StreamingProviderModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by HomeController")

public:
    enum Roles {
        KeyRole = Qt::UserRole,
        LabelRole,
        LogoRole,
        ColourRole,
        LogoWidthRole,  ///< the wordmark box on a tile, canvas pixels
        LogoHeightRole,
    };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

private:
    qsizetype size() const override;
    QVariant rowData(int row, int role) const override;
};

/// The genres of a provider page's list, most common first.
class GenreListModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by ProviderPageController")

public:
    enum Roles {
        GenreIdRole = Qt::UserRole,
        NameRole,
        CountRole,
        SelectedRole,
    };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    /// (genre id, number of titles), in display order; `selected` is highlighted (none: no row).
    void setGenres(QList<std::pair<int, int>> genres, std::optional<int> selected);
    QList<int> genreIds() const;

private:
    qsizetype size() const override { return m_genres.size(); }
    QVariant rowData(int row, int role) const override;

    QList<std::pair<int, int>> m_genres;
    std::optional<int> m_selected;
};
