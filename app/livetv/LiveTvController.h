#pragma once

#include "account/AppScope.h"
#include "catalog/Catalog.h"
#include "livetv/ChannelPreviewController.h"
#include "library/FavouritesStore.h"
#include "livetv/LiveTvModels.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

/// The rules of the live TV screen: loading the live catalog, the categories column with "Favoritos",
/// the search across all channels, the channel list, the click rule and the background work that
/// prepares the channels the user is about to see. The preview of the chosen channel is `preview`.
///
/// A category choice shows at once as selected (`pendingCategory`) while the first logos of its list
/// are fetched, for at most `logoWait`; it becomes the listed one (`committedCategory`) only if no
/// later choice overtook it meanwhile. Background batches (guide and redirect of the first 24
/// channels, two at a time) carry a generation and stop when a newer one starts.
class LiveTvController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    /// The screen's item: where the PIN dialog opens, and whose destruction ends waiting choices.
    Q_PROPERTY(QQuickItem *screen READ screen WRITE setScreen NOTIFY screenChanged)
    /// True while the live TV page is the visible page of the shell.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadStateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadStateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString committedCategory READ committedCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString pendingCategory READ pendingCategory NOTIFY categoryChanged)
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
    static constexpr qsizetype batchSize = 24;
    static constexpr qsizetype logoCount = 16;
    static constexpr int logoWidth = 128;
    static constexpr std::chrono::milliseconds defaultLogoWait{700};
    static constexpr std::chrono::milliseconds startLogoLimit{120'000};
    static constexpr std::chrono::milliseconds defaultDoubleClickWindow{300};
    static constexpr std::chrono::milliseconds defaultZapSettle{300};

    /// Asks whether a catalog category may be chosen (the PIN for an adult one, the relock for
    /// another one); true when the screen may switch.
    using CategoryGate = std::function<QCoro::Task<bool>(QString name, bool alreadySelected)>;
    /// Prepares one channel of a background batch (guide and redirect).
    using ChannelPreparation = std::function<QCoro::Task<void>(CatalogItem channel)>;
    /// Fetches logos ahead (image prefetch), for at most the given time.
    using LogoPrefetch = std::function<QCoro::Task<void>(QList<CatalogItem> channels, std::chrono::milliseconds limit)>;

    explicit LiveTvController(QObject *parent = nullptr);
    ~LiveTvController() override;

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    QQuickItem *screen() const { return m_screen; }
    void setScreen(QQuickItem *screen);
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
    int prefetchGeneration() const { return m_generation; }

    /// Test hooks: the intervals and the outside steps.
    void setLogoWait(std::chrono::milliseconds wait) { m_logoWait = wait; }
    void setDoubleClickWindow(std::chrono::milliseconds window) { m_doubleClickWindow = window; }
    void setZapSettle(std::chrono::milliseconds settle) { m_zapTimer.setInterval(settle); }
    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }
    void setCategoryGate(CategoryGate gate) { m_gate = std::move(gate); }
    void setChannelPreparation(ChannelPreparation prepare) { m_prepare = std::move(prepare); }
    void setLogoPrefetch(LogoPrefetch prefetch) { m_logos = std::move(prefetch); }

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
    Q_INVOKABLE void stepChannel(int delta);
    /// Whether `stepChannel(delta)` would move to another row (the list's ends stop it).
    bool canStep(int delta) const;
    /// Enter: the current row full screen.
    Q_INVOKABLE void openCurrentChannel();
    /// The full-screen player's zapping: `delta` rows from the channel shown, round the list's ends
    /// (as a remote control's channel keys do); the selection follows at once, the preview once the
    /// keys settle (`zapSettle`). Null when the list holds no other channel.
    CatalogItem zapBy(int delta);
    bool canZap(int delta) const;
    /// A step (list keys or full-screen zapping) waits for the keys to settle.
    bool zapPending() const { return m_zapTimer.isActive(); }
    /// Previews the stepped-to channel now instead of when the keys settle.
    void settleZap();
    int currentRow() const { return m_currentRow; }

    /// The preference that keeps an account's last previewed channel ({"i": stream id, "g": category}).
    static QString lastChannelKey(const QString &username);

    /// The category shown when none was chosen: the first one that is not adult, else "Favoritos".
    QString defaultCategory() const;
    /// The list a category shows without search.
    QList<CatalogItem> channelsOf(const QString &categoryId) const;

Q_SIGNALS:
    void scopeChanged();
    void screenChanged();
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
    void previewCurrentRow();
    void startZapTimer();
    void stopZapTimer();
    QCoro::Task<void> load(bool force);
    QCoro::Task<void> runBatch(QString categoryId);
    void startBatch(const QString &categoryId);
    void startLogoPrefetch();
    void rebuildList();
    void updateSelectedCategory();
    void lockChanged();
    void setCommitted(const QString &id);
    qint64 nowMs() const;
    void setCurrentRow(int row);
    void rememberLastChannel(const CatalogItem &channel);
    /// The last channel's category and stream id when that category can be shown now.
    std::optional<std::pair<QString, QString>> lastChannel() const;
    /// The previewed channel's row in the list shown, or -1.
    int previewedRow() const;

    QPointer<AppScope> m_scope;
    QPointer<QQuickItem> m_screen;
    bool m_active = false;
    Catalog m_catalog;
    QString m_loadError;
    bool m_loading = false;
    QString m_searchText;
    QString m_committed;
    QString m_pending;
    bool m_searching = false;
    int m_generation = 0;
    int m_loadGeneration = 0;
    LiveCategoryModel *m_categories;
    LiveChannelModel *m_channels;
    ChannelPreviewController *m_preview;

    std::chrono::milliseconds m_logoWait = defaultLogoWait;
    std::chrono::milliseconds m_doubleClickWindow = defaultDoubleClickWindow;
    std::function<qint64()> m_now;
    CategoryGate m_gate;
    ChannelPreparation m_prepare;
    LogoPrefetch m_logos;
    // The last channel click, for the double click rule.
    QString m_lastClickKey;
    qint64 m_lastClickMs = -1;
    int m_currentRow = -1;
    // The collapsed lists of the categories seen so far: a large category is collapsed once, not on
    // every use (list, batch, logos).
    mutable QHash<QString, QList<CatalogItem>> m_collapsed;
    QTimer m_zapTimer;
};
