#pragma once

#include "catalog/Catalog.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class PreferencesStore;
class QQmlEngine;
class QJSEngine;

/// The user's favourite channels, movies and series, in the order they were marked, kept with a copy
/// of their catalog data under the preference "favoritos" (shared by every account on the machine).
///
/// Screens listen to `changed` and redraw hearts and favourite lists; every change is visible before
/// it is written. Stored records that cannot be read are skipped, said on the console and kept in the
/// stored list. UI thread only.
class FavouritesStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Increases on every change (load included), so bindings that read it re-evaluate.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY changed)

public:
    /// The pseudo-category under which the live TV, movies and series screens list the favourites.
    /// Never stored: a category remembered in the preferences is always one of the provider's.
    static constexpr QStringView categoryId = u"@favoritos";

    /// The process-wide store (created empty on first use).
    static FavouritesStore &instance();
    static FavouritesStore *create(QQmlEngine *, QJSEngine *);

    /// A store over `preferences` (nullptr: the process-wide preferences at each use). Not default
    /// constructible on purpose: QML would then make a second store of its own instead of calling
    /// create().
    explicit FavouritesStore(PreferencesStore *preferences, QObject *parent = nullptr);

    /// Reads the stored list once; later calls do nothing. Tells the listeners when done.
    QCoro::Task<void> load();
    /// The same, synchronously.
    void loadNow();
    bool isLoaded() const { return m_loaded; }

    bool isFavourite(const CatalogItem &item) const { return m_items.contains(item.key()); }
    Q_INVOKABLE bool isFavouriteKey(const QString &key) const { return m_items.contains(key); }

    /// Adds the item as the newest favourite, or removes it; tells the listeners, then saves.
    /// The stored copy is the item as given (a merged channel entry keeps its cleaned name).
    void toggle(const CatalogItem &item);

    /// Favourites of one kind, most recently marked first.
    QList<CatalogItem> favouritesOf(CatalogKind kind) const;
    /// Every favourite key, oldest first.
    QStringList keys() const { return m_order; }

    int revision() const { return m_revision; }

    /// The stored value of "favoritos" read leniently: the records before a syntax error are read; a
    /// record that cannot be read (not an object, a mistyped "i", "n", "t", "g" or "a") is skipped and,
    /// when `unreadable` is given, added to it in compact JSON; a "c", "e" or "r" that is not a text
    /// counts as absent.
    static QList<CatalogItem> decodeStored(const QByteArray &utf8, QList<QByteArray> *unreadable = nullptr);

    /// The preference key.
    static constexpr QStringView preferenceKey = u"favoritos";

Q_SIGNALS:
    void changed();

private:
    PreferencesStore &preferences() const;
    void notify();
    void save();

    PreferencesStore *m_preferences;
    QStringList m_order;              // favourite keys, oldest first
    QHash<QString, CatalogItem> m_items;
    /// Stored records this version cannot read, written back as they were (ahead of the others), so
    /// a toggle does not cost them.
    QList<QByteArray> m_unreadable;
    bool m_loaded = false;
    int m_revision = 0;
};
