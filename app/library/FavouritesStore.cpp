/*
 * Keeps the favourites in memory as items by key plus a separate list of keys for their order, and
 * writes the whole list to the preferences after a change. loadNow fills both from the stored JSON
 * once, and toggle calls it before changing anything. Records that cannot be decoded are held as
 * raw JSON and written back with each save. m_items and m_order must hold the same keys, so a
 * change to one needs the matching change to the other.
 */
#include "library/FavouritesStore.h"

#include "catalog/CatalogItemJson.h"
#include "base/JsonText.h"
#include "base/LeadingElements.h"
#include "base/Logging.h"
#include "storage/PreferencesStore.h"

#include <QQmlEngine>

#include <algorithm>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

FavouritesStore &FavouritesStore::instance()
{
    // Allocated and never deleted, so no destructor runs while the program's statics are torn
    // down.
    static FavouritesStore *store = new FavouritesStore(nullptr);
    return *store;
}

FavouritesStore *FavouritesStore::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would take ownership and could delete an object that C++ code
    // still uses.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

FavouritesStore::FavouritesStore(PreferencesStore *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

PreferencesStore &FavouritesStore::preferences() const
{
    // Resolved at each use, so constructing a store does not yet touch the shared preferences.
    return m_preferences ? *m_preferences : PreferencesStore::instance();
}

QList<CatalogItem> FavouritesStore::decodeStored(const QByteArray &utf8, QList<QByteArray> *unreadable)
{
    QList<CatalogItem> items;
    for (const json &element : LeadingElements::ofArray(utf8)) {
        std::optional<CatalogItem> item = CatalogItemJson::fromJson(element, CatalogItemJson::OtherTypes::AsNone);
        // One odd record (a kind from a later version, a mistyped member) must not cost the others.
        if (!item) {
            // With a null pointer, unreadable records are simply left out of the result.
            if (unreadable)
                unreadable->append(JsonText::compact(element));
            continue;
        }
        items.append(std::move(*item));
    }
    return items;
}

QCoro::Task<void> FavouritesStore::load()
{
    // Nothing is awaited, so the list is already loaded when the call returns.
    loadNow();
    co_return;
}

void FavouritesStore::loadNow()
{
    if (m_loaded)
        return;
    // Set before reading and whatever the outcome, so the preferences are read at most once.
    m_loaded = true;
    if (const auto stored = preferences().readText(preferenceKey.toString())) {
        const QList<CatalogItem> items = decodeStored(stored->toUtf8(), &m_unreadable);
        if (!m_unreadable.isEmpty())
            qCWarning(lcFavourites).noquote() << u"skipped %1 unreadable stored favourites; they are kept as stored"_s.arg(m_unreadable.size());
        for (const CatalogItem &item : items) {
            const QString key = item.key();
            // Must be tested before the insert below, after which the key would be found every
            // time.
            if (!m_items.contains(key))
                m_order.append(key);
            m_items.insert(key, item); // a later duplicate replaces the value, keeps the position
        }
    }
    // Sent even when nothing was stored, so listeners learn that loading is over.
    notify();
}

void FavouritesStore::toggle(const CatalogItem &item)
{
    if (item.isNull())
        return;
    // Saving before the stored list was read would overwrite it with this one change.
    loadNow();
    const QString key = item.key();
    // remove tells whether the key was there, which decides between removing and adding. A title
    // added again goes to the end of the order.
    if (m_items.remove(key)) {
        m_order.removeOne(key);
    } else {
        m_items.insert(key, item);
        m_order.append(key);
    }
    notify();
    save();
}

QList<CatalogItem> FavouritesStore::favouritesOf(CatalogKind kind) const
{
    QList<CatalogItem> items;
    // m_order runs from oldest to newest, so the backward walk lists the last added first: A, B, C
    // of one kind come out as C, B, A.
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it) {
        const CatalogItem &item = m_items[*it];
        if (item.kind() == kind)
            items.append(item);
    }
    return items;
}

void FavouritesStore::notify()
{
    // Raised before the signal, so a slot reading the revision sees the new number.
    ++m_revision;
    Q_EMIT changed();
}

void FavouritesStore::save()
{
    json list = json::array();
    // These go in front of the readable ones: a stored A, ?, B is written as ?, A, B, which leaves
    // the order of the favourites themselves unchanged.
    for (const QByteArray &raw : std::as_const(m_unreadable)) {
        json element = JsonText::parse(raw);
        if (!element.is_discarded())
            list.push_back(std::move(element));
    }
    for (const QString &key : std::as_const(m_order))
        list.push_back(CatalogItemJson::toJson(m_items[key]));
    preferences().writeText(preferenceKey.toString(), QString::fromUtf8(JsonText::compact(list)));
}
