#pragma once

#include "catalog/Catalog.h"

#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PreferencesStore;
class QQmlEngine;
class QJSEngine;
class QQuickItem;

/// Adult content behind a four-digit PIN. A category is adult when its name matches one of ten
/// patterns; while the lock is closed those categories are hidden from lists and choosing one asks
/// for the PIN. The open state is never stored; the PIN in force is kept only as a salted digest
/// under "pin_adulto" (digits stored by older versions are still read). One per process, UI thread.
class ParentalLock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE(<QQuickItem>)
    Q_PROPERTY(bool unlocked READ isUnlocked NOTIFY changed)
    Q_PROPERTY(int changeCount READ changeCount NOTIFY changed)
    Q_PROPERTY(bool defaultPin READ isDefaultPin NOTIFY pinChanged)

public:
    enum class MessageKind { Success, Error };
    Q_ENUM(MessageKind)

    struct Outcome
    {
        QString message;
        MessageKind kind = MessageKind::Error;
        bool succeeded() const { return kind == MessageKind::Success; }
    };

    static constexpr QStringView preferencesKey = u"pin_adulto";

    static ParentalLock &instance();
    static ParentalLock *create(QQmlEngine *, QJSEngine *);

    /// Any of the ten adult patterns matches somewhere in the name (as the provider sent it).
    Q_INVOKABLE static bool isAdultName(const QString &name);

    bool isUnlocked() const { return m_unlocked; }
    int changeCount() const { return m_changeCount; }

    /// False while unlocked; otherwise whether the category is adult in that catalog.
    bool isHiddenCategory(const Catalog &catalog, const QString &categoryId) const;
    /// The items whose category is not hidden (the list itself while unlocked or without adult categories).
    QList<CatalogItem> filterHidden(const Catalog &catalog, const QList<CatalogItem> &items) const;

    Q_INVOKABLE void unlock();
    Q_INVOKABLE void relock();

    /// Shows the PIN dialog on the dialog layer of the design canvas that holds `context`; answers the
    /// entered PIN once it was correct, none when the dialog was closed any other way or could not be
    /// shown (no context).
    static QCoro::Task<std::optional<QString>> requestPin(QQuickItem *context);

    /// Run by a category list before it switches to a chosen category (`alreadySelected`: it is the one
    /// shown now). An adult category asks for the PIN unless it is the open one already shown, and a
    /// correct PIN opens the lock; any other category closes an open lock. True when the screen may
    /// switch; false when no correct PIN was given or `screen` went away during the wait, and then the
    /// selection stays as it was.
    QCoro::Task<bool> chooseCategory(QQuickItem *screen, QString categoryName, bool alreadySelected);
    /// chooseCategory for QML: calls `select` (no arguments) once the screen may switch; never when it
    /// may not.
    Q_INVOKABLE void chooseCategory(QQuickItem *screen, const QString &categoryName, bool alreadySelected,
                                    const QJSValue &select);

    Q_INVOKABLE bool isPinCorrect(const QString &entry) const;
    bool isDefaultPin() const;

    /// Takes the value start-up read from "pin_adulto": the trimmed text when not blank. A value no PIN
    /// could match (neither a digest record nor four digits) leaves the default in force.
    void loadPin(const QString &stored);
    Outcome changePin(const QString &current, const QString &newPin, const QString &confirm, PreferencesStore &store);
    Outcome resetPin(const QString &current, PreferencesStore &store);
    /// For QML: the operations above on the process's preferences, answering {message, success}.
    Q_INVOKABLE QVariantMap changePin(const QString &current, const QString &newPin, const QString &confirm);
    Q_INVOKABLE QVariantMap resetPin(const QString &current);

    /// The stored form of the PIN in force (digest record, or digits read in clear; empty: default).
    QString storedPinForm() const { return m_stored; }
    /// Back to the state of a fresh start (tests).
    void resetForTests();

    /// A salted digest record for `pin` ("pbkdf2-sha256$<rounds>$<salt>$<digest>", Base64 parts).
    static QString digestRecord(const QString &pin);
    static bool matchesRecord(const QString &entry, const QString &record);

Q_SIGNALS:
    void changed();
    void pinChanged();

private:
    ParentalLock() = default;
    void setStored(const QString &stored);
    /// A fresh digest of `pin` in force and stored; leaving adult content closed.
    /// False when it could not be saved: the old PIN then stays.
    bool takePin(const QString &pin, PreferencesStore &store);

    bool m_unlocked = false;
    int m_changeCount = 0;
    QString m_stored; // empty: the configured default is in force
    mutable std::optional<bool> m_isDefaultCache;
};
