/*
 * Backs a QML page for one movie, with getters that are cheap reads of four sources: the item, the
 * optional details, the optional progress entry and the favourites. Title and poster come from the
 * item alone, so they can show before the details arrive, while backdrop and plot are empty until
 * then. The notify signals follow those sources, so one emission refreshes every property that
 * reads the same source. The two child models are fixed for the object's life and change their
 * contents instead.
 */
#pragma once

#include "account/AppScope.h"
#include "parts/DetailFactModel.h"
#include "parts/TitleGridModel.h"
#include "library/ProgressStore.h"
#include "text/TitleDetails.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

/// The movie page's state: the movie's details (from memory, or fetched with the backdrop ahead), its
/// watch progress (read again after each playback), the favourite button and the similar titles.
class MovieDetailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QVariant item READ itemValue WRITE setItemValue NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QString poster READ poster NOTIFY itemChanged)
    Q_PROPERTY(bool detailsKnown READ detailsKnown NOTIFY detailsChanged)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY detailsChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY detailsChanged)
    Q_PROPERTY(DetailFactModel *facts READ facts CONSTANT)
    Q_PROPERTY(TitleGridModel *similar READ similar CONSTANT)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY progressChanged)
    Q_PROPERTY(int resumeSeconds READ resumeSeconds NOTIFY progressChanged)
    Q_PROPERTY(QString continueLabel READ continueLabel NOTIFY progressChanged)
    Q_PROPERTY(QString watchLabel READ watchLabel NOTIFY progressChanged)
    Q_PROPERTY(bool favourite READ isFavourite NOTIFY favouriteChanged)

public:
    static constexpr std::chrono::milliseconds backdropWarmUp{2500};
    static constexpr int backdropDecodeWidth = 1280;

    explicit MovieDetailController(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    const CatalogItem &item() const { return m_item; }
    void setItem(const CatalogItem &item);
    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    void setItemValue(const QVariant &item);

    QString title() const;
    QString poster() const { return m_item.icon().value_or(QString()); }
    bool detailsKnown() const { return m_details.has_value(); }
    const std::optional<TitleDetails> &details() const { return m_details; }
    // Empty both before the details arrive and when they carry no backdrop; `detailsKnown` tells
    // the two cases apart.
    QString backdrop() const { return m_details ? m_details->backdrop.value_or(QString()) : QString(); }
    QString plot() const { return m_details ? m_details->plot.value_or(QString()) : QString(); }
    DetailFactModel *facts() const { return m_facts; }
    TitleGridModel *similar() const { return m_similar; }
    bool hasProgress() const { return m_progress.has_value(); }
    // 0 when there is no entry, so `hasProgress` has to be asked to tell that from a position of
    // 0. The cast narrows the stored position to whole seconds.
    int resumeSeconds() const { return m_progress ? int(m_progress->position) : 0; }
    QString continueLabel() const;
    // With a stored entry this label offers a start from the beginning, since `continueLabel`
    // covers the resume.
    QString watchLabel() const { return m_progress ? QStringLiteral("Do início") : QStringLiteral("Assistir"); }
    bool isFavourite() const;

    /// Opens the page: details from memory, else fetched; progress; similar titles once.
    Q_INVOKABLE void start();
    /// The player request for this movie from `startSeconds`.
    Q_INVOKABLE QVariant playRequest(int startSeconds) const;
    Q_INVOKABLE void toggleFavourite();
    /// Reads the progress entry again (after the player closes).
    Q_INVOKABLE void reloadProgress();

    /// (duration − position) / 60 rounded, clamped to 0..9999.
    static int remainingMinutes(const ProgressEntry &entry);
    /// "Continuar" under one minute left, else "Continuar - faltam " + minutes + "m".
    static QString continueText(int remainingMinutes);

    // Returns a task that a caller can await, unlike the void `start`.
    QCoro::Task<void> startTask();
    // Changes the limit of this object only; `backdropWarmUp` stays the default of new ones.
    void setBackdropWarmUpForTests(std::chrono::milliseconds limit) { m_backdropWarmUp = limit; }

Q_SIGNALS:
    void scopeChanged();
    void itemChanged();
    void detailsChanged();
    void progressChanged();
    void favouriteChanged();

private:
    void setDetails(const TitleDetails &details);
    void updateSimilar();
    QCoro::Task<void> requestSimilarOnce();
    // Takes the future by value, because a coroutine keeps its own copy of such a parameter while
    // suspended; a reference could dangle.
    QCoro::Task<void> updateSimilarWhenReady(QFuture<void> ready);

    // Not owned: the pointer turns null when the scope is destroyed, so test it before use, and
    // again after a suspension.
    QPointer<AppScope> m_scope;
    CatalogItem m_item;
    std::optional<TitleDetails> m_details;
    std::optional<ProgressEntry> m_progress;
    // Needed beside `m_progress`, whose empty state alone cannot tell an entry not yet read from
    // one that does not exist.
    bool m_progressKnown = false;
    bool m_similarAsked = false;
    std::chrono::milliseconds m_backdropWarmUp = backdropWarmUp;
    // Neither model pointer has a default value, so the constructor must set both; their
    // properties are CONSTANT, so they must not be replaced later.
    DetailFactModel *m_facts;
    TitleGridModel *m_similar;
};
