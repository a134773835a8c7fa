#pragma once

#include "account/AppScope.h"
#include "catalog/Catalog.h"
#include "ui/CoverPipeline.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>

/// The work `openTitle` does before a movie or series page opens: the title's details first, then,
/// together and for at most 2.5 s, the backdrop, and the similar titles with their first covers (a
/// movie) or the stills of the season the page will show (a series). Nothing here fails: slow or
/// failed fetches are given up silently and the page opens anyway.
class TitleOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    static constexpr std::chrono::milliseconds warmUpLimit{2500};
    static constexpr int similarCoversAhead = 8;

    explicit TitleOpener(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    bool isBusy() const { return m_busy; }

    /// Whether `item`, handed from QML, is a catalog item (a null item is not).
    Q_INVOKABLE static bool isItem(const QVariant &item);
    /// The kind of a catalog item handed from QML (isItem); canais for anything else.
    Q_INVOKABLE static CatalogKinds::CatalogKind kindOf(const QVariant &item);
    /// The player request of a live channel (invalid without a scope or for another kind).
    Q_INVOKABLE QVariant liveRequest(const QVariant &item) const;
    /// Fetches ahead what the page of `item` shows first; emits `prepared` when done.
    Q_INVOKABLE void prepare(const QVariant &item);

    QCoro::Task<void> prepareTask(CatalogItem item);
    void setWarmUpLimitForTests(std::chrono::milliseconds limit) { m_limit = limit; }

Q_SIGNALS:
    void scopeChanged();
    void busyChanged();
    void prepared();

private:
    QCoro::Task<void> warmMovie(CatalogItem item, QString backdrop, QString year);
    QCoro::Task<void> warmSeries(QString backdrop, QList<CoverRequest> stills);

    QPointer<AppScope> m_scope;
    bool m_busy = false;
    std::chrono::milliseconds m_limit = warmUpLimit;
};
