#pragma once

#include "account/AppScope.h"
#include "catalog/Catalog.h"
#include "library/FavouritesStore.h"
#include "livetv/ChannelListNavigator.h"
#include "livetv/ChannelPrefetch.h"
#include "livetv/ChannelPreviewController.h"
#include "livetv/LastChannelMemory.h"
#include "livetv/LiveTvModels.h"
#include "settings/PinPrompt.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <utility>

/// The rules of the live TV screen: loading the live catalog, the categories column with "Favoritos",
/// the search across all channels, the channel list and the click rule. The preview of the chosen
/// channel is `preview`; the background work that prepares the channels the user is about to see is
/// ChannelPrefetch, the keys' way through the list ChannelListNavigator, and the channel the screen
/// opens on LastChannelMemory.
///
/// A category choice shows at once as selected (`pendingCategory`) while the first logos of its list
/// are fetched, for at most `logoWait`; it becomes the listed one (`committedCategory`) only if no
/// later choice overtook it meanwhile.
class LiveTvController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    /// Where an adult category asks for the PIN: the screen opens the dialog.
    Q_PROPERTY(PinPrompt *pinPrompt READ pinPrompt CONSTANT)
    /// True while the live TV page is the visible page of the shell.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadStateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadStateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    /// Changes whenever the channel list is another list (a new category or a search): the view
    /// starts it at the top.
    Q_PROPERTY(QString listKey READ listKey NOTIFY listChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(LiveCategoryModel *categories READ categories CONSTANT)
    Q_PROPERTY(LiveChannelModel *channels READ channels CONSTANT)
    Q_PROPERTY(ChannelPreviewController *preview READ preview CONSTANT)
    /// The row the keyboard is on (-1: none); follows clicks too.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRowChanged)

public:
    static constexpr QStringView favouritesId = FavouritesStore::categoryId;
    static constexpr qsizetype batchSize = ChannelPrefetch::batchSize;
    static constexpr qsizetype logoCount = 16;
    static constexpr std::chrono::milliseconds defaultLogoWait{700};
    static constexpr std::chrono::milliseconds startLogoLimit{120'000};
    static constexpr std::chrono::milliseconds defaultDoubleClickWindow{300};

    /// Asks whether a catalog category may be chosen (the PIN for an adult one, the relock for
    /// another one); true when the screen may switch.
    using CategoryGate = std::function<QCoro::Task<bool>(QString name, bool alreadySelected)>;

    explicit LiveTvController(QObject *parent = nullptr);
    ~LiveTvController() override;

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    PinPrompt *pinPrompt() const { return m_pinPrompt; }
    bool active() const { return m_active; }
    void setActive(bool active);

    bool loaded() const { return !m_catalog.isNull(); }
    QString loadError() const { return m_loadError; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString committedCategory() const { return m_committed; }
    QString pendingCategory() const { return m_pending; }
    QString listKey() const;
    QString emptyText() const;
    LiveCategoryModel *categories() const { return m_categories; }
    LiveChannelModel *channels() const { return m_channels; }
    ChannelPreviewController *preview() const { return m_preview; }
    const Catalog &catalog() const { return m_catalog; }
    int prefetchGeneration() const { return m_prefetch->generation(); }

    /// Test hooks: the intervals and the outside steps.
    void setLogoWait(std::chrono::milliseconds wait) { m_logoWait = wait; }
    void setDoubleClickWindow(std::chrono::milliseconds window) { m_doubleClickWindow = window; }
    void setZapSettle(std::chrono::milliseconds settle) { m_navigator->setSettleTime(settle); }
    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }
    void setCategoryGate(CategoryGate gate) { m_gate = std::move(gate); }
    void setChannelPreparation(ChannelPrefetch::ChannelPreparation prepare)
    {
        m_prefetch->setChannelPreparation(std::move(prepare));
    }
    void setLogoPrefetch(ChannelPrefetch::LogoPrefetch prefetch) { m_prefetch->setLogoPrefetch(std::move(prefetch)); }

    /// Shows a loaded live catalog (what loading does once the catalog is there; tests give their own).
    void adoptCatalog(const Catalog &catalog);

    /// "Tentar de novo" of the error view: loads the live catalog again, forcing a download.
    Q_INVOKABLE void retry();
    /// A click on a category row (or "Favoritos", id `favouritesId`).
    Q_INVOKABLE void chooseCategory(const QString &id);
    /// The same, awaitable (tests).
    QCoro::Task<void> chooseCategoryAsync(QString id);
    /// A click on a channel row: preview it, or, on the previewed channel or as the second click of a
    /// double click, open it full screen.
    Q_INVOKABLE void clickChannel(int row);
    /// A double click on a channel row (its first click already ran `clickChannel`): full screen.
    Q_INVOKABLE void doubleClickChannel(int row);
    Q_INVOKABLE void toggleFavourite(int row);
    /// Up or Down in the list: moves the current row and previews it once the keys settle, so that
    /// holding a key does not open every stream on the way.
    Q_INVOKABLE void stepChannel(int delta) { m_navigator->step(delta); }
    /// Whether `stepChannel(delta)` would move to another row (the list's ends stop it).
    bool canStep(int delta) const { return m_navigator->canStep(delta); }
    /// Enter: the current row full screen.
    Q_INVOKABLE void openCurrentChannel();
    /// The full-screen player's zapping: `delta` rows from the channel shown, round the list's ends
    /// (as a remote control's channel keys do); the selection follows at once, the preview once the
    /// keys settle (`zapSettle`). Null when the list holds no other channel.
    CatalogItem zapBy(int delta) { return m_navigator->zapBy(delta); }
    bool canZap(int delta) const { return m_navigator->canZap(delta); }
    /// A step (list keys or full-screen zapping) waits for the keys to settle.
    bool zapPending() const { return m_navigator->pending(); }
    /// Previews the stepped-to channel now instead of when the keys settle.
    void settleZap() { m_navigator->settle(); }
    int currentRow() const { return m_navigator->currentRow(); }

    /// The preference that keeps an account's last previewed channel.
    static QString lastChannelKey(const QString &username) { return LastChannelMemory::key(username); }

    /// The category shown when none was chosen: the first one that is not adult, else "Favoritos".
    QString defaultCategory() const;
    /// The list a category shows without search.
    QList<CatalogItem> channelsOf(const QString &categoryId) const;

Q_SIGNALS:
    void scopeChanged();
    void activeChanged();
    void loadStateChanged();
    void searchTextChanged();
    void categoryChanged();
    void listChanged();
    /// A background batch finished or stopped (tests).
    void batchFinished(int generation);
    void currentRowChanged();
    void zapPendingChanged();

private:
    QCoro::Task<void> load(bool force);
    void startBatch(const QString &categoryId);
    void startLogoPrefetch();
    void rebuildList();
    void updateSelectedCategory();
    void lockChanged();
    void setCommitted(const QString &id);
    qint64 nowMs() const;

    QPointer<AppScope> m_scope;
    bool m_active = false;
    Catalog m_catalog;
    QString m_loadError;
    bool m_loading = false;
    QString m_searchText;
    QString m_committed;
    QString m_pending;
    int m_loadGeneration = 0;
    LiveCategoryModel *m_categories;
    LiveChannelModel *m_channels;
    ChannelPreviewController *m_preview;
    PinPrompt *m_pinPrompt;
    ChannelPrefetch *m_prefetch;
    ChannelListNavigator *m_navigator;

    std::chrono::milliseconds m_logoWait = defaultLogoWait;
    std::chrono::milliseconds m_doubleClickWindow = defaultDoubleClickWindow;
    std::function<qint64()> m_now;
    CategoryGate m_gate;
    // The last channel click, for the double click rule.
    QString m_lastClickKey;
    qint64 m_lastClickMs = -1;
    // The collapsed lists of the categories seen so far: a large category is collapsed once, not on
    // every use (list, batch, logos).
    mutable QHash<QString, QList<CatalogItem>> m_collapsed;
};
